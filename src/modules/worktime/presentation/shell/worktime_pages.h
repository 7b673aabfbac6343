#pragma once

#include <functional>

#include <QDateTime>

#include "modules/worktime/worktime_routes.h"

class QObject;

namespace orv {

class AppScope;
class ModuleRoutes;

// The full pages a phone pushes over the working-time tabs: an hour entry
// and the live capture. Each pops itself when done.
namespace WorktimePages {

// Adds both routes as pages outside the module's shell.
void addRoutes(AppScope& scope, ModuleRoutes& routes);

// Pushes the input page of the entry (0: a new one) on the date, titled
// with the day's label; done hears true after a save, false otherwise.
void openInput(AppScope& scope, QObject* context, int tenantId, int hourDataId, const QDateTime& date,
               std::function<void(bool saved)> done = {});
// Pushes the live capture page.
void openLive(AppScope& scope, QObject* context);

} // namespace WorktimePages

} // namespace orv
