/*
 * Registers the module's pages: five section paths that are shown inside a shell frame, and two
 * full pages that stand outside it. Section pages come from one template builder, while the full
 * pages read their route's values themselves and end by popping the navigator with an answer. Both
 * frames wrap the section page the route built. The builders run later, on navigation, and hold
 * the scope by reference, so it must outlive the registered routes.
 */
#include "modules/worktime/presentation/routes/worktime_route_pages.h"

#include <algorithm>

#include "core/navigation/module_registry.h"
#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/build_context.h"
#include "core/time/app_time.h"
#include "modules/worktime/presentation/links/worktime_page_links.h"
#include "modules/worktime/presentation/shell/worktime_shell.h"
#include "modules/worktime/presentation/tabs/worktime_absence_tab.h"
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"
#include "modules/worktime/presentation/tabs/worktime_holiday_tab.h"
#include "modules/worktime/presentation/tabs/worktime_work_tab.h"
#include "modules/worktime/presentation/widgets/date_navigators.h"
#include "modules/worktime/presentation/work_input/worktime_input_page.h"
#include "modules/worktime/presentation/work_input_live/working_input_live_page.h"
#include "modules/worktime/worktime_routes.h"

namespace orv {

namespace {

// Page needs a constructor taking the scope and a parent. Each call makes a new page, and the
// route match is dropped, so a section page cannot depend on path or query values.
template <class Page> ModuleRoutes::PageBuilder pageOf(AppScope& scope) {
    return [&scope](const RouteMatch&, QWidget* parent) -> QWidget* { return new Page(scope, parent); };
}

// Takes the page away when it is the one on top, with the answer.
void popPage(AppScope& scope, const char* route, const QVariant& answer) {
    Navigator* navigator = navigatorOf(scope);
    // The name is compared because a page may report that it is done when another one already lies
    // over it; a plain pop would then take away the wrong page.
    if (navigator && navigator->current() && navigator->current()->route.name == QLatin1String(route))
        navigator->pop(answer);
}

// The full pages a phone pushes, outside the module's shell.
void addFullPages(AppScope& scope, ModuleRoutes& routes) {
    using namespace WorktimePages;
    routes.addFullPage(inputPath(), QString::fromLatin1(kInputRoute),
                       [&scope](const RouteMatch& match, QWidget* parent) -> QWidget* {
                           // Used for two parses in turn: the date is settled before the tenant
                           // overwrites the flag, so further down it speaks for the tenant alone.
                           bool ok = false;
                           const qint64 ms =
                               match.query.value(QString::fromLatin1(kInputDateKey)).toLongLong(&ok);
                           // A missing or unreadable date falls back to now. Without the flag, an
                           // absent value would parse as 0 and be taken for a real time.
                           const QDateTime date =
                               (ok ? AppTime::fromProtoMillis(ms) : std::nullopt).value_or(AppTime::now());
                           const int tenant =
                               match.query.value(QString::fromLatin1(kInputTenantKey)).toInt(&ok);
                           // An unreadable tenant gives way to the active one, or to 0 when there
                           // is none. An id such as "abc" parses to 0 and "-3" is raised to 0, so
                           // the page never gets a negative id.
                           return new WorktimeInputPage(
                               scope, WorktimeDateTexts::dayWithToday(date, BuildContextX::l10n(parent)),
                               ok ? tenant : scope.read(activeTenantIdProvider).state().value_or(0),
                               std::max(0, match.params.value(QStringLiteral("id")).toInt()), date,
                               [&scope](bool saved) { popPage(scope, kInputRoute, saved); }, parent);
                       });
    routes.addFullPage(livePath(), QString::fromLatin1(kLiveRoute),
                       [&scope](const RouteMatch&, QWidget* parent) -> QWidget* {
                           return new WorkingInputLivePage(
                               scope, [&scope] { popPage(scope, kLiveRoute, true); }, parent);
                       });
}

} // namespace

void worktimeRoutes(AppScope& scope) {
    ModuleRoutes& routes = scope.read(moduleRegistryProvider).module(AppTabId::worktime);
    const auto add = [&routes](const QString& path, const char* name, ModuleRoutes::PageBuilder page) {
        routes.add(path, QString::fromLatin1(name), std::move(page));
    };
    // This path and the next build the same page under two route names; the drawer counts both as
    // its input section.
    add(worktimePath(), kWorktimeRoute, pageOf<WorktimeEntriesTab>(scope));
    add(worktimeActionsPath(), kWorktimeActionsRoute, pageOf<WorktimeEntriesTab>(scope));
    add(worktimeWorkPath(), kWorktimeWorkRoute, pageOf<WorkTimeWorkTab>(scope));
    add(worktimeHolidayPath(), kWorktimeHolidayRoute, pageOf<WorktimeHolidayTab>(scope));
    add(worktimeAbsencePath(), kWorktimeAbsenceRoute, pageOf<WorktimeAbsenceTab>(scope));
    addFullPages(scope, routes);
    routes.setDesktopFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) -> QWidget* {
        return new WorktimeShellFrame(scope, tab, child, parent);
    });
    // In this arrangement the frame makes its own four tabs and leaves the route's child unshown.
    routes.setMobileFrame([&scope](QWidget* parent, const AppTabItem& tab, QWidget* child) -> QWidget* {
        return new WorktimeShellFrame(scope, tab, child, parent, WorktimeShellFrame::Arrangement::mobile);
    });
}

} // namespace orv
