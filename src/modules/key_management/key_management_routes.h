#pragma once

#include <QtGlobal>

class QObject;

namespace orv {

class AppScope;

// The module's routes in its tab's branch: "/key-management" and
// "/key-management/distribution/:id", both showing the main view inside the
// module's workspace (the tab's drawer, bars and result list). The id is
// not read: the page shows what the state holds as selected. The narrow
// layouts get the module's own frame (KeyManagementMobileShell).
void keyManagementRoutes(AppScope& scope);

// Pushes the page of a distribution over the current one; it answers
// nothing. Does nothing before the router is made.
void pushKeyDistributionPage(AppScope& scope, qint64 distributionId, QObject* context);
// Shows the module's root page, leaving pushed pages behind.
void goToKeyManagementRoot(AppScope& scope);

} // namespace orv
