#include "modules/document/document_registration.h"

#include "core/live/global_event_dispatcher.h"
#include "core/scope/app_scope.h"
#include "core/shell/shell_views.h"
#include "core/startup/module_bootstrap.h"
#include "modules/document/actions/ui/document_platform.h"
#include "modules/document/drawer/ui/document_drawer.h"
#include "modules/document/drawer/ui/document_drawer_command_bar.h"
#include "modules/document/live/document_event_dispatcher.h"
#include "modules/document/result_list/document_row_removal.h"
#include "modules/document/startup/document_app.h"

namespace orv {

// The screens and routes come later; until then the module's tab shows
// placeholders. Its start-up, its pushed changes, the file opener, folder
// launcher and save dialog of the document operations and how they reach
// the result list work already.
void registerDocumentsModule(AppScope& scope) {
    installDocumentPlatform(scope);
    installDocumentRowRemoval(scope);
    scope.read(moduleBootstrapsProvider).set(BootstrapModule::documents, &DocumentApp::bootstrap);
    scope.read(globalEventDispatcherProvider)
        .registerDispatcher(GlobalEventDispatcher::Module::documents, [&scope]() -> ModuleEventDispatcher* {
            return &scope.read(documentEventDispatcherProvider);
        });
    scope.read(shellViewsProvider)
        .setModuleView(ModuleViewKind::documentDrawer, [&scope](const ModuleView&, QWidget* parent) {
            return new DocumentDrawer(scope, parent);
        });
    scope.read(shellViewsProvider)
        .setModuleView(ModuleViewKind::documentDrawerCommandBar,
                       [&scope](const ModuleView&, QWidget* parent) {
                           return new DocumentDrawerCommandBar(scope, parent);
                       });
}

} // namespace orv
