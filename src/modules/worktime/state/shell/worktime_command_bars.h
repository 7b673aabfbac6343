#pragma once

#include <memory>
#include <optional>

#include <QDateTime>
#include <QList>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"
#include "modules/worktime/models/worktime_tree_node_type.h"
#include "modules/worktime/state/navigation/worktime_entry_view_mode.h"
#include "shared/controls/command_bar/command_bar_controller_holder.h"
#include "shared/controls/command_bar/super_command_bar_controller.h"

namespace orv {

class AppLocalizations;
class AppLocalizationsHolder;
class SelectedAbsenceYear;
class SelectedHolidayYear;
class SelectedWorkOverviewYear;
class SelectedWorktimeEntryDate;
class WorktimeTreeUi;

enum class WorktimeDrawerCommandKey { addHour };

enum class WorktimeMainCommandKey {
    dayToday,
    dayPrevious,
    dayNext,
    dayLabel,
    currentWeek,
    previousWeek,
    nextWeek,
    weekLabel,
    toggleDayWeek,
    previousYear,
    nextYear,
    yearLabel,
    addHoliday,
    addAbsence,
};

using WorktimeDrawerCommandBarController = SuperCommandBarController<WorktimeDrawerCommandKey>;
using WorktimeMainCommandBarController = SuperCommandBarController<WorktimeMainCommandKey>;

// Whether the user may add working-time entries in the tenant: only with
// write permission for the module. The server decides in the end.
bool canAddWorktimeEntries(AppScope& scope, int tenantId);

// What the capture actions show and do.
struct WorktimeCaptureInputs {
    QDateTime date;
    WorktimeEntryViewModeType mode = WorktimeEntryViewModeType::day;
    std::function<void()> today;
    std::function<void()> previous; // a day or a week back, by mode
    std::function<void()> next;
    std::function<void(WorktimeEntryViewModeType)> setMode;
};

// The drawer bar's action.
QList<SuperCommandbarAction> worktimeDrawerCommandBarActions(const AppLocalizations& l10n, bool canAdd);
// The main bar's actions for the capture section: the day or the week
// navigation and the day/week switch.
QList<SuperCommandbarAction> worktimeCaptureActions(const AppLocalizations& l10n,
                                                    const WorktimeCaptureInputs& inputs);
// "Zurück", "Vor" and "Jahr " with the year.
QList<SuperCommandbarAction> worktimeYearActions(const AppLocalizations& l10n, int year,
                                                 std::function<void()> onNext,
                                                 std::function<void()> onPrevious);
// The day text ("Mittwoch, 5. März 2025") and the week text ("3.3.2025 -
// 9.3.2025") of the capture section.
QString worktimeBarDayText(const QDateTime& date, const AppLocalizations& l10n);
QString worktimeBarWeekText(const QDateTime& date, const AppLocalizations& l10n);

// The controller of a working-time bar for one tenant, made anew whenever
// what its actions show changes: the old one is disposed and changed()
// follows, so that the bar and the add actions move to the new one.
class WorktimeCommandBarHolder : public CommandBarControllerHolder {
public:
    int tenantId() const { return m_tenantId; }

protected:
    WorktimeCommandBarHolder(AppScope& scope, int tenantId);

    // Rebuilds later, once however many inputs changed now.
    void scheduleRecreate();
    void languageChanged() override { scheduleRecreate(); }

    AppScope& m_scope;
    int m_tenantId;

private:
    bool m_pending = false;
};

class WorktimeDrawerCommandBarHolder : public WorktimeCommandBarHolder {
public:
    WorktimeDrawerCommandBarHolder(AppScope& scope, int tenantId);
    WorktimeDrawerCommandBarController* controller() const {
        return static_cast<WorktimeDrawerCommandBarController*>(controllerBase());
    }

private:
    SuperCommandBarControllerBase* create() override;
};

// Follows the section chosen in the drawer and what that section shows:
// the entry date and view mode, or the selected year. It holds the entry
// date and view mode in every section, so that they last as long as the
// tenant's bar.
class WorktimeMainCommandBarHolder : public WorktimeCommandBarHolder {
public:
    WorktimeMainCommandBarHolder(AppScope& scope, int tenantId);
    ~WorktimeMainCommandBarHolder() override;

    WorktimeMainCommandBarController* controller() const {
        return static_cast<WorktimeMainCommandBarController*>(controllerBase());
    }
    std::optional<WorktimeTreeNodeType> section() const;

private:
    SuperCommandBarControllerBase* create() override;
    template <class T, class Family> void follow(Watch<T>& watch, const Family& family, bool wanted);

    Watch<WorktimeTreeUi> m_tree;
    Watch<SelectedWorktimeEntryDate> m_date;
    Watch<WorktimeEntryViewMode> m_mode;
    Watch<SelectedWorkOverviewYear> m_workYear;
    Watch<SelectedHolidayYear> m_holidayYear;
    Watch<SelectedAbsenceYear> m_absenceYear;
};

// Keyed by tenant id; each goes when nothing watches it any more.
extern const Family<WorktimeDrawerCommandBarHolder, int> worktimeDrawerCommandBarControllerProvider;
extern const Family<WorktimeMainCommandBarHolder, int> worktimeMainCommandBarControllerProvider;

} // namespace orv
