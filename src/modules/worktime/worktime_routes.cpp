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

template <class Page> ModuleRoutes::PageBuilder pageOf(AppScope& scope) {
    return [&scope](const RouteMatch&, QWidget* parent) -> QWidget* { return new Page(scope, parent); };
}

} // namespace

void worktimeRoutes(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::worktime);
    const auto add = [&routes](const char* path, const char* name, ModuleRoutes::PageBuilder page) {
        routes.add(QString::fromLatin1(path), QString::fromLatin1(name), std::move(page));
    };
    add(kWorktimePath, kWorktimeRoute, pageOf<WorktimeEntriesTab>(scope));
    add(kWorktimeActionsPath, kWorktimeActionsRoute, pageOf<WorktimeEntriesTab>(scope));
    add(kWorktimeWorkPath, kWorktimeWorkRoute, pageOf<WorkTimeWorkTab>(scope));
    add(kWorktimeHolidayPath, kWorktimeHolidayRoute, pageOf<WorktimeHolidayTab>(scope));
    add(kWorktimeAbsencePath, kWorktimeAbsenceRoute, pageOf<WorktimeAbsenceTab>(scope));
    WorktimePages::addRoutes(scope, routes);
    routes.setDesktopFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) -> QWidget* {
        return new WorktimeShellFrame(scope, tab, child, parent);
    });
    routes.setMobileFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) -> QWidget* {
        return new WorktimeShellFrame(scope, tab, child, parent, WorktimeShellFrame::Arrangement::mobile);
    });
}

} // namespace orv
