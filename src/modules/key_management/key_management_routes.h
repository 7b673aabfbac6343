#pragma once

#include <QtGlobal>

class QObject;

namespace orv {

class AppScope;

inline constexpr char kKeyManagementPath[] = "/key-management";
inline constexpr char kKeyManagementRoute[] = "key_management";
inline constexpr char kKeyDistributionPath[] = "/key-management/distribution/:id";
inline constexpr char kKeyDistributionRoute[] = "key_management_detail";

// Pushes the page of a distribution over the current one; it answers
// nothing. Does nothing before the router is made.
void pushKeyDistributionPage(AppScope& scope, qint64 distributionId, QObject* context);
// Shows the module's root page, leaving pushed pages behind.
void goToKeyManagementRoot(AppScope& scope);

} // namespace orv
