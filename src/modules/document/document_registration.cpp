/*
 * Enters the documents module into the registries that the scope holds. Views and the push
 * dispatcher are entered as lambdas that run later, so registering builds no widget and does not
 * look up the dispatcher. Those lambdas keep the scope by reference, which means it has to outlive
 * every call made to them.
 */
#include "modules/document/document_registration.h"

#include "core/live/global_event_dispatcher.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/shell/views/shell_views.h"
#include "core/startup/module_bootstrap.h"
#include "modules/document/data/document_search_source.h"
#include "modules/document/document_app.h"
#include "modules/document/document_event_dispatcher.h"
#include "modules/document/presentation/command_bar/documents_main_command_bar.h"
#include "modules/document/presentation/drawer/document_drawer.h"
#include "modules/document/presentation/drawer/document_drawer_command_bar.h"
#include "modules/document/presentation/platform/document_platform.h"
#include "modules/document/presentation/result_list/document_result_view.h"
#include "modules/document/presentation/routes/document_route_pages.h"
#include "modules/document/services/actions/document_row_removal.h"

namespace orv {

// The routes with their pages and frame, the drawer, both command bars and
// the result view of the tab, its start-up and pushed changes, its search
// source, and the file opener, folder launcher and save dialog of the
// document operations.
void registerDocumentsModule(AppScope& scope) {
    installDocumentPlatform(scope);
    installDocumentRowRemoval(scope);
    addDocumentRoutes(scope);
    ShellViews& views = scope.read(shellViewsProvider);
    // Each call of a view factory makes a new widget under the parent it is given; the ModuleView
    // argument goes unused in all four.
    views.setModuleView(
        AppTabId::documents, ModuleViewRole::mainCommandBar,
        [&scope](const ModuleView&, QWidget* parent) { return new DocumentsMainCommandBar(scope, parent); });
    views.setModuleView(
        AppTabId::documents, ModuleViewRole::resultView,
        [&scope](const ModuleView&, QWidget* parent) { return new DocumentResultView(scope, parent); });
    views.setModuleView(
        AppTabId::documents, ModuleViewRole::drawer,
        [&scope](const ModuleView&, QWidget* parent) { return new DocumentDrawer(scope, parent); });
    views.setModuleView(
        AppTabId::documents, ModuleViewRole::drawerCommandBar,
        [&scope](const ModuleView&, QWidget* parent) { return new DocumentDrawerCommandBar(scope, parent); });
    // A plain function pointer is enough, since bootstrap is static and receives the scope and
    // tenant as arguments.
    scope.read(moduleBootstrapsProvider).set(ModuleKeys::documents, &DocumentApp::bootstrap);
    // The lambda looks the dispatcher up in the scope each time it is called. The pointer it
    // returns does not pass ownership: the object is made by documentEventDispatcherProvider and
    // belongs to the scope's side.
    scope.read(globalEventDispatcherProvider)
        .registerDispatcher(DocumentEventDispatcher::kActions, [&scope]() -> ModuleEventDispatcher* {
            return &scope.read(documentEventDispatcherProvider);
        });
    addDocumentSearchSource(scope);
}

} // namespace orv
