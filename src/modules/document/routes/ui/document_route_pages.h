#pragma once

#include "core/navigation/route.h"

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

} // namespace orv
