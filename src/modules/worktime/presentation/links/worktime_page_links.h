#pragma once

#include <functional>

#include <QDateTime>

class QObject;

namespace orv {

class AppScope;

// Opens the full pages a phone pushes over the working-time tabs (their
// routes: worktime_routes.h). Each pops itself when done.
namespace WorktimePages {

// The query of the input page's location: the tenant and the day.
inline constexpr char kInputTenantKey[] = "tenant";
inline constexpr char kInputDateKey[] = "date";

// Pushes the input page of the entry (0: a new one) on the date, titled
// with the day's label; done hears true after a save, false otherwise.
void openInput(AppScope& scope, QObject* context, int tenantId, int hourDataId, const QDateTime& date,
               std::function<void(bool saved)> done = {});
// Pushes the live capture page.
void openLive(AppScope& scope, QObject* context);

} // namespace WorktimePages

} // namespace orv
