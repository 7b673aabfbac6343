/*
 * Connects the documents tab's routes with the widgets that show them, and offers functions that
 * open a folder's full pages. The pushing functions write ids and names as text into path and
 * query, and the page builders read them back from the route match. Builders run when a route is
 * shown, so layout and identity are looked up then and not at registration. They hold the scope by
 * reference, which therefore has to outlive the registered routes.
 */
#include "modules/document/presentation/routes/document_route_pages.h"

#include "core/navigation/module_registry.h"
#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "core/theme/device_type.h"
#include "modules/document/document_routes.h"
#include "modules/document/presentation/preview/document_preview_content.h"
#include "modules/document/presentation/preview/documents_main.h"
#include "modules/document/presentation/result_list/document_result_view.h"
#include "modules/document/presentation/rights_dialogs/folder_pages_mobile.h"
#include "modules/document/presentation/shell/documents_shell.h"

namespace orv {

namespace {

// Writing and reading a location go through the same constants; a key changed on one side only
// would make the builders see an empty value, which toInt turns into 0.
const QString kId = QStringLiteral("id");
const QString kTenant = QStringLiteral("tenantId");
const QString kName = QStringLiteral("name");

// Takes the page of route away when it is the one on top.
void popPage(AppScope& scope, const char* route) {
    // Comparing the route name keeps a late close request from removing a different page that has
    // since come on top. With no navigator or no current page nothing happens.
    Navigator* navigator = navigatorOf(scope);
    if (navigator && navigator->current() && navigator->current()->route.name == QLatin1String(route))
        navigator->pop();
}

// Without a navigator nothing can be pushed, so closed runs at once and the caller is not left
// waiting for it. The value a page returns on closing is ignored.
void pushPage(AppScope& scope, QObject* context, const char* route, const QMap<QString, QString>& params,
              const QMap<QString, QString>& query, std::function<void()> closed) {
    Navigator* navigator = navigatorOf(scope);
    if (!navigator) {
        if (closed)
            closed();
        return;
    }
    navigator->pushNamed(QString::fromLatin1(route), params, query, context,
                         [closed = std::move(closed)](const QVariant&) {
                             if (closed)
                                 closed();
                         });
}

// The shares page takes its tenant from the query and its folder from the path. The rights page
// has only the folder in its location and takes the identity from the scope when it is built.
void addFolderPages(AppScope& scope, ModuleRoutes& routes) {
    routes.addFullPage(documentsFolderSharesPath(), QString::fromLatin1(kDocumentsFolderSharesRoute),
                       [&scope](const RouteMatch& match, QWidget* parent) -> QWidget* {
                           return createTenantSharedPageMobile(
                               scope, match.query.value(kTenant).toInt(), match.params.value(kId).toInt(),
                               match.query.value(kName),
                               [&scope] { popPage(scope, kDocumentsFolderSharesRoute); }, parent);
                       });
    routes.addFullPage(documentsFolderRightsPath(), QString::fromLatin1(kDocumentsFolderRightsRoute),
                       [&scope](const RouteMatch& match, QWidget* parent) -> QWidget* {
                           return new DocumentFolderRightsPageMobile(
                               scope, match.params.value(kId).toInt(), folderRightsIdentityOf(scope),
                               [&scope] { popPage(scope, kDocumentsFolderRightsRoute); }, parent);
                       });
}

} // namespace

QWidget* buildDocumentDetailPage(AppScope& scope, const RouteMatch& match, QWidget* parent) {
    const DocumentRouteTarget target = documentRouteTarget(match.params);
    std::optional<DocumentModel> document;
    // A location opened without a record, or with an extra of another type, leaves document empty;
    // the page then has only the id, extension and content type from the path.
    if (match.extra.canConvert<DocumentModel>())
        document = match.extra.value<DocumentModel>();
    auto* page =
        new DocumentsMain(scope, {target.documentId, target.extension, target.contentType, document}, parent);
    // The name uses the path's id text as it stands, so id 42 gives "documentPage_42".
    page->setObjectName(QStringLiteral("documentPage_") + match.params.value(QStringLiteral("id")));
    return page;
}

void addDocumentRoutes(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::documents);
    routes.setShellRule(ModuleShellRule::wideOrOwnPath);
    routes.add(documentsResultPath(), QString::fromLatin1(kDocumentsResultRoute),
               [&scope](const RouteMatch&, QWidget* parent) -> QWidget* {
                   // Narrow layouts have no list beside the page: the list is the page.
                   if (!isDesktopLayout(scope.read(deviceTypeProvider)))
                       return new DocumentResultView(scope, parent);
                   // On desktop this page is only a marker: buildDocumentsShellFrame recognises
                   // its type and gives the frame no document page.
                   return new DocumentsResultRoutePage(parent);
               });
    routes.add(documentsDetailPath(), QString::fromLatin1(kDocumentsDetailRoute),
               [&scope](const RouteMatch& match, QWidget* parent) {
                   return buildDocumentDetailPage(scope, match, parent);
               });
    addFolderPages(scope, routes);
    routes.setDesktopFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) {
        return buildDocumentsShellFrame(scope, parent, tab, child);
    });
    routes.setOnActivated(&activateDocumentsTab);
}

void pushDocumentFolderSharesPage(AppScope& scope, QObject* context, int tenantId, int rootFolderId,
                                  const QString& rootFolderName, std::function<void()> closed) {
    // Tenant 3 and folder 12 travel as tenantId "3" in the query and id "12" in the path, and the
    // page builder turns both back into ints.
    pushPage(scope, context, kDocumentsFolderSharesRoute, {{kId, QString::number(rootFolderId)}},
             {{kTenant, QString::number(tenantId)}, {kName, rootFolderName}}, std::move(closed));
}

void pushDocumentFolderRightsPage(AppScope& scope, QObject* context, int folderId,
                                  std::function<void()> closed) {
    pushPage(scope, context, kDocumentsFolderRightsRoute, {{kId, QString::number(folderId)}}, {},
             std::move(closed));
}

} // namespace orv
