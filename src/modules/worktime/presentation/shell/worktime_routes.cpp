/*
 * Sets up the module's routes under literal paths and names: the section pages first, then the
 * full pages through WorktimePages, then a frame for desktop and one for mobile. On navigation a
 * builder makes the section page, and the frame takes it as its child. The stored builders refer
 * to the scope, which must live as long as they do.
 */
#include "modules/worktime/presentation/shell/worktime_routes.h"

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

// Turns a page type into a builder that makes a new instance per call and ignores the route match.
template <class Page> ModuleRoutes::PageBuilder pageOf(AppScope& scope) {
    return [&scope](const RouteMatch&, QWidget* parent) -> QWidget* { return new Page(scope, parent); };
}

} // namespace

void worktimeRoutes(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::worktime);
    // Shares its page type with the actions path, but under a name of its own: the drawer tells
    // sections apart by route name.
    routes.add(QStringLiteral("/worktime"), QStringLiteral("worktime"), pageOf<WorktimeEntriesTab>(scope));
    routes.add(QStringLiteral("/worktime/actions"), QStringLiteral("worktime_actions"),
               pageOf<WorktimeEntriesTab>(scope));
    routes.add(QStringLiteral("/worktime/work"), QStringLiteral("worktime_work"),
               pageOf<WorkTimeWorkTab>(scope));
    routes.add(QStringLiteral("/worktime/holiday"), QStringLiteral("worktime_holiday"),
               pageOf<WorktimeHolidayTab>(scope));
    routes.add(QStringLiteral("/worktime/absence"), QStringLiteral("worktime_absence"),
               pageOf<WorktimeAbsenceTab>(scope));
    WorktimePages::addRoutes(scope, routes);
    routes.setDesktopFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) -> QWidget* {
        return new WorktimeShellFrame(scope, tab, child, parent);
    });
    // Names the mobile arrangement, in which the frame fills its own tabs instead of showing the
    // child.
    routes.setMobileFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) -> QWidget* {
        return new WorktimeShellFrame(scope, tab, child, parent, WorktimeShellFrame::Arrangement::mobile);
    });
}

} // namespace orv
