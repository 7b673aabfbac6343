#pragma once

#include <QString>
#include <QtGlobal>

#include "core/navigation/app_tab.h"

class QObject;

namespace orv {

class AppScope;

// The module's root at the tab's own path and a distribution's page below it.
inline QString keyManagementPath() {
    return tabById(AppTabId::keyManagement).path;
}
inline constexpr char kKeyManagementRoute[] = "key_management";
inline QString keyDistributionPath() {
    return keyManagementPath() + QStringLiteral("/distribution/:id");
}
inline constexpr char kKeyDistributionRoute[] = "key_management_detail";

// The module's routes in its tab's branch, the root and a distribution's
// page, both showing the main view inside the module's workspace (the
// tab's drawer, bars and result list). The distribution's id is not read:
// the page shows what the state holds as selected. The narrow layouts get
// the module's own frame (KeyManagementMobileShell).
void keyManagementRoutes(AppScope& scope);

// Pushes the page of a distribution over the current one; it answers
// nothing. Does nothing before the router is made.
void pushKeyDistributionPage(AppScope& scope, qint64 distributionId, QObject* context);
// Shows the module's root page, leaving pushed pages behind.
void goToKeyManagementRoot(AppScope& scope);

} // namespace orv
