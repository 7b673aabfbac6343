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

// Pushes the page of a distribution over the current one; it answers
// nothing. Does nothing before the router is made.
void pushKeyDistributionPage(AppScope& scope, qint64 distributionId, QObject* context);
// Shows the module's root page, leaving pushed pages behind.
void goToKeyManagementRoot(AppScope& scope);

} // namespace orv
