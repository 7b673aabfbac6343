/*
 * Registers the documents module's pages, its desktop frame and its activation hook with the
 * module registry. The page builders are only stored here; they run later with the matched route
 * and read what they need from the scope at that time.
 */
#include "modules/document/routes/ui/document_route_pages.h"

#include "core/navigation/device_type.h"
#include "core/navigation/module_registry.h"
#include "core/scope/app_scope.h"
#include "modules/document/preview/ui/document_preview_content.h"
#include "modules/document/preview/ui/documents_main.h"
#include "modules/document/result_list/ui/document_result_view.h"
#include "modules/document/routes/document_routes.h"
#include "modules/document/shell/ui/documents_shell.h"

namespace orv {

QWidget* buildDocumentDetailPage(AppScope& scope, const RouteMatch& match, QWidget* parent) {
    const DocumentRouteTarget target = documentRouteTarget(match.params);
    std::optional<DocumentModel> document;
    // extra may carry the whole model. Otherwise document stays empty and the page gets only what
    // was read from the route parameters.
    if (match.extra.canConvert<DocumentModel>())
        document = match.extra.value<DocumentModel>();
    auto* page =
        new DocumentsMain(scope, {target.documentId, target.extension, target.contentType, document}, parent);
    // An id of 42 gives the name documentPage_42.
    page->setObjectName(QStringLiteral("documentPage_") + match.params.value(QStringLiteral("id")));
    return page;
}

// The stored lambdas hold scope by reference, so it must outlive the registered routes.
void addDocumentRoutes(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::documents);
    routes.setShellRule(ModuleShellRule::wideOrOwnPath);
    // The device type is read at each build, not at registration. The return type is spelled out
    // because the two branches return different pointer types, from which a lambda cannot deduce
    // one.
    routes.add(QString::fromLatin1(kDocumentsResultPath), QString::fromLatin1(kDocumentsResultRoute),
               [&scope](const RouteMatch&, QWidget* parent) -> QWidget* {
                   // Narrow layouts have no list beside the page: the list is the page.
                   if (!isDesktopLayout(scope.read(deviceTypeProvider)))
                       return new DocumentResultView(scope, parent);
                   return new DocumentsResultRoutePage(parent);
               });
    routes.add(QString::fromLatin1(kDocumentsDetailPath), QString::fromLatin1(kDocumentsDetailRoute),
               [&scope](const RouteMatch& match, QWidget* parent) {
                   return buildDocumentDetailPage(scope, match, parent);
               });
    routes.setDesktopFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) {
        return buildDocumentsShellFrame(scope, parent, tab, child);
    });
    routes.setOnActivated(&activateDocumentsTab);
}

} // namespace orv
