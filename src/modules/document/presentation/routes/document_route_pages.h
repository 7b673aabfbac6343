#pragma once

#include <functional>

#include "core/navigation/route.h"

class QObject;
class QWidget;

namespace orv {

class AppScope;

// The page of "documents_detail": the document the location names, with
// the record the navigating screen passed along when there is one. Each
// document id gets a page of its own.
QWidget* buildDocumentDetailPage(AppScope& scope, const RouteMatch& match, QWidget* parent);

// The documents tab's routes with their pages, its frame (inside it from
// 900 px on, and at "/documents" always) and its activation step.
void addDocumentRoutes(AppScope& scope);

// The narrow layouts' full pages of a folder, pushed over the tab: the
// shares of a root folder of the tenant, the rights of a folder (for the
// signed-in user). closed runs once the page is gone, while context lives.
void pushDocumentFolderSharesPage(AppScope& scope, QObject* context, int tenantId, int rootFolderId,
                                  const QString& rootFolderName, std::function<void()> closed);
void pushDocumentFolderRightsPage(AppScope& scope, QObject* context, int folderId,
                                  std::function<void()> closed);

} // namespace orv
