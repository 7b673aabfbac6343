/*
 * Fills the working-time tab's entry in the module registry with its routes and frames. The
 * section pages are added first, then the full pages, then one frame for desktop and one for
 * mobile. What is stored are builders, so no page exists until one is called.
 */
#include "modules/worktime/worktime_routes.h"

#include "core/navigation/module_registry.h"
#include "core/scope/app_scope.h"
#include "modules/worktime/presentation/shell/worktime_pages.h"
#include "modules/worktime/presentation/shell/worktime_shell.h"
#include "modules/worktime/presentation/tabs/worktime_absence_tab.h"
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"
#include "modules/worktime/presentation/tabs/worktime_holiday_tab.h"
#include "modules/worktime/presentation/tabs/worktime_work_tab.h"

namespace orv {

namespace {

// Works for a Page that can be constructed from the scope and a parent widget. The route match is
// ignored, so these pages take no path parameters.
template <class Page> ModuleRoutes::PageBuilder pageOf(AppScope& scope) {
    return [&scope](const RouteMatch&, QWidget* parent) -> QWidget* { return new Page(scope, parent); };
}

} // namespace

void worktimeRoutes(AppScope& scope) {
    // A reference into the registry: with a copy, the routes added below would be lost.
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::worktime);
    const auto add = [&routes](const QString& path, const char* name, ModuleRoutes::PageBuilder page) {
        routes.add(path, QString::fromLatin1(name), std::move(page));
    };
    add(worktimePath(), kWorktimeRoute, pageOf<WorktimeEntriesTab>(scope));
    // The actions path shows the same page type as the tab's own path, but under a route name of
    // its own.
    add(worktimeActionsPath(), kWorktimeActionsRoute, pageOf<WorktimeEntriesTab>(scope));
    add(worktimeWorkPath(), kWorktimeWorkRoute, pageOf<WorkTimeWorkTab>(scope));
    add(worktimeHolidayPath(), kWorktimeHolidayRoute, pageOf<WorktimeHolidayTab>(scope));
    add(worktimeAbsencePath(), kWorktimeAbsenceRoute, pageOf<WorktimeAbsenceTab>(scope));
    WorktimePages::addRoutes(scope, routes);
    routes.setDesktopFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) -> QWidget* {
        return new WorktimeShellFrame(scope, tab, child, parent);
    });
    // Same frame class as on the desktop; the arrangement argument is the difference.
    routes.setMobileFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) -> QWidget* {
        return new WorktimeShellFrame(scope, tab, child, parent, WorktimeShellFrame::Arrangement::mobile);
    });
}

} // namespace orv
