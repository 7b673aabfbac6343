/*
 * Builds the actions of the working-time command bars and the holders that keep a bar's controller
 * up to date. Free functions turn plain inputs into action lists; the holders gather those inputs
 * from the scope and put the actions into a new controller. Any followed change, such as language,
 * permission, section, date or year, only schedules a rebuild, which then reads all inputs afresh.
 * A button in the main bar changes a navigation holder, whose change in turn leads to the next
 * controller.
 */
#include "modules/worktime/state/shell/worktime_command_bars.h"

#include <QTimer>

#include "core/l10n/app_locale.h"
#include "core/l10n/app_localizations.h"
#include "core/l10n/date_skeletons.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/worktime/state/navigation/selected_worktime_entry_date.h"
#include "modules/worktime/state/navigation/selected_years.h"
#include "modules/worktime/state/shell/worktime_tree_ui.h"

namespace orv {

namespace {

using M = WorktimeMainCommandKey;

// Actions with the same group id belong together in the bar; the today and add buttons carry none.
const QString kNavGroup = QStringLiteral("nav_group");
const QString kYearGroup = QStringLiteral("year_group");

QString back(const AppLocalizations& l) {
    return l.pick(u"Zurück", u"Back", u"Retour", u"Indietro");
}

QString forward(const AppLocalizations& l) {
    return l.pick(u"Vor", u"Forward", u"Suivant", u"Avanti");
}

// The group decides the look. A grouped button is an arrow: icon only, weight 200, and it may move
// to the overflow. One without a group shows its text, has weight 400 and never overflows.
SuperCommandbarAction navButton(M key, std::optional<QString> group, const QString& label, const char* icon,
                                int order, std::function<void()> pressed, bool visible) {
    const bool arrow = group.has_value();
    return {.key = key,
            .groupId = std::move(group),
            .icon = QString::fromLatin1(icon),
            .label = label,
            .onPressed = std::move(pressed),
            .showTextOnCommandbar = !arrow,
            .priority = arrow ? CommandBarPriority::sometimesOverflow : CommandBarPriority::neverOverflow,
            .weight = arrow ? 200.0 : 400.0,
            .order = order,
            .isVisible = visible};
}

// Has no onPressed: it only displays a date or year between the controls.
SuperCommandbarAction textAction(M key, const QString& group, const QString& label, int order, bool visible) {
    return {.key = key,
            .groupId = group,
            .icon = QStringLiteral("help"),
            .label = label,
            .type = CommandBarActionType::text,
            .priority = CommandBarPriority::sometimesOverflow,
            .weight = 200,
            .order = order,
            .isVisible = visible};
}

// Order 0 lies before the year actions, which use 1 to 3. Without permission the action is
// disabled, not left out.
SuperCommandbarAction addAction(M key, const QString& label, const char* icon, bool enabled) {
    return {.key = key,
            .icon = QString::fromLatin1(icon),
            .label = label,
            .order = 0,
            .isEnabled = enabled,
            .isPrimary = true};
}

} // namespace

// Reads the permission once and does not subscribe; the bar holders listen to the permissions
// manager themselves and ask again on each rebuild.
bool canAddWorktimeEntries(AppScope& scope, int tenantId) {
    return scope.read(actionPermissionsManagerProvider).checkPermission(ModuleKeys::worktime, tenantId) >= 2;
}

// The date is taken after the change to the application zone; otherwise an instant near midnight
// could show the neighbouring day.
QString worktimeBarDayText(const QDateTime& date, const AppLocalizations& l) {
    return formatDateSkeleton(AppTime::inAppZone(date).date(), DateSkeleton::yMMMMEEEEd, l.locale());
}

QString worktimeBarWeekText(const QDateTime& date, const AppLocalizations& l) {
    const auto [monday, sunday] = AppDate::getMondayAndSunday(date);
    return formatDateSkeleton(AppTime::inAppZone(monday).date(), DateSkeleton::yMd, l.locale()) +
           QStringLiteral(" - ") +
           formatDateSkeleton(AppTime::inAppZone(sunday).date(), DateSkeleton::yMd, l.locale());
}

QList<SuperCommandbarAction> worktimeDrawerCommandBarActions(const AppLocalizations& l, bool canAdd) {
    return {{.key = WorktimeDrawerCommandKey::addHour,
             .icon = QStringLiteral("timer"),
             .label = l.pick(u"Stundeneintrag hinzufügen", u"Add hour entry", u"Ajouter une saisie d'heures",
                             u"Aggiungi registrazione ore"),
             .order = 1,
             .isEnabled = canAdd,
             .isPrimary = true,
             .canCollapseToIcon = true}};
}

// The same today, previous and next callbacks serve both modes, so the caller must already have
// bound them to day or week steps that fit in.mode.
QList<SuperCommandbarAction> worktimeCaptureActions(const AppLocalizations& l,
                                                    const WorktimeCaptureInputs& in) {
    const bool day = in.mode == WorktimeEntryViewModeType::day;
    // The dropdown ids are 0 for day and 1 for week; the selected id and the change handler below
    // must agree on them.
    SuperCommandbarAction toggle{
        .key = M::toggleDayWeek,
        .groupId = kNavGroup,
        .icon = QStringLiteral("help"),
        .label = l.pick(u"Ansicht", u"View", u"Vue", u"Vista"),
        .type = CommandBarActionType::dropdown,
        .alignment = CommandBarSectionAlignment::center,
        .priority = CommandBarPriority::sometimesOverflow,
        .weight = 200,
        .order = 4,
        .dropdownItems = {{0, l.pick(u"Tag", u"Day", u"Jour", u"Giorno"), {}},
                          {1, l.pick(u"Woche", u"Week", u"Semaine", u"Settimana"), {}}},
        .dropdownSelectedId = day ? 0 : 1,
        .onDropdownChanged =
            [setMode = in.setMode](std::optional<int> id) {
                // An empty setMode makes the switch do nothing. A missing id counts as 0 and so
                // selects the day. The function is copied into the handler because the inputs are
                // only borrowed for this call.
                if (setMode)
                    setMode(id.value_or(0) == 1 ? WorktimeEntryViewModeType::week
                                                : WorktimeEntryViewModeType::day);
            },
    };
    // The keys differ between day and week although the places are the same: orders 0 to 3 here
    // and in the week list, then the switch with 4.
    QList<SuperCommandbarAction> dayActions{
        navButton(M::dayToday, std::nullopt, l.pick(u"Heute", u"Today", u"Aujourd'hui", u"Oggi"), "today", 0,
                  in.today, day),
        navButton(M::dayPrevious, kNavGroup, back(l), "chevron_left", 1, in.previous, day),
        navButton(M::dayNext, kNavGroup, forward(l), "chevron_right", 2, in.next, day),
        textAction(M::dayLabel, kNavGroup, worktimeBarDayText(in.date, l), 3, day),
    };
    QList<SuperCommandbarAction> weekActions{
        navButton(M::currentWeek, std::nullopt,
                  l.pick(u"Aktuelle Woche", u"Current week", u"Semaine en cours", u"Settimana corrente"),
                  "today", 0, in.today, !day),
        navButton(M::previousWeek, kNavGroup, back(l), "chevron_left", 1, in.previous, !day),
        navButton(M::nextWeek, kNavGroup, forward(l), "chevron_right", 2, in.next, !day),
        textAction(M::weekLabel, kNavGroup, worktimeBarWeekText(in.date, l), 3, !day),
    };
    // Only the shown mode's: the bar lays itself out once every listed
    // action has been measured, which a hidden one never is.
    return (day ? dayActions : weekActions) << toggle;
}

// onNext comes before onPrevious, the reverse of the buttons' order. Both have the same type, so
// the compiler does not notice a swap.
QList<SuperCommandbarAction> worktimeYearActions(const AppLocalizations& l, int year,
                                                 std::function<void()> onNext,
                                                 std::function<void()> onPrevious) {
    return {
        navButton(M::previousYear, kYearGroup, back(l), "chevron_left", 1, std::move(onPrevious), true),
        navButton(M::nextYear, kYearGroup, forward(l), "chevron_right", 2, std::move(onNext), true),
        textAction(M::yearLabel, kYearGroup,
                   l.pick(u"Jahr ", u"Year ", u"Année ", u"Anno ") + QString::number(year), 3, true),
    };
}

// Does not build a controller yet: create() is virtual and a derived class's version cannot run
// from this constructor. Each derived constructor therefore calls rebuild() itself, once its
// members are ready.
WorktimeCommandBarHolder::WorktimeCommandBarHolder(AppScope& scope, int tenantId)
    : CommandBarControllerHolder(scope.read(appLocalizationsProvider)), m_scope(scope), m_tenantId(tenantId) {
    connect(&scope.read(actionPermissionsManagerProvider), &StateHolder::changed, this,
            [this] { scheduleRecreate(); });
}

// The wait matters beyond saving work: a press on a bar button may itself cause the change, and
// its callback belongs to the controller that the rebuild disposes. Three changes in one go lead
// to one rebuild, since the second and third find m_pending set.
void WorktimeCommandBarHolder::scheduleRecreate() {
    if (m_pending)
        return;
    m_pending = true;
    // A zero timer fires from the event loop, after the current call chain has ended. With this as
    // context it does not fire once the holder is gone.
    QTimer::singleShot(0, this, [this] {
        // Cleared before the rebuild, so that a change during it schedules another one instead of
        // being lost.
        m_pending = false;
        rebuild();
    });
}

WorktimeDrawerCommandBarHolder::WorktimeDrawerCommandBarHolder(AppScope& scope, int tenantId)
    : WorktimeCommandBarHolder(scope, tenantId) {
    // Called here and not in the base, where create() would not yet reach this class.
    rebuild();
}

SuperCommandBarControllerBase* WorktimeDrawerCommandBarHolder::create() {
    auto* controller = new WorktimeDrawerCommandBarController();
    controller->setActions(
        worktimeDrawerCommandBarActions(l10n(), canAddWorktimeEntries(m_scope, m_tenantId)));
    return controller;
}

// The tree is watched in the initialiser list because the rebuild() at the end already asks it for
// the section. The other watches start empty and are filled by create().
WorktimeMainCommandBarHolder::WorktimeMainCommandBarHolder(AppScope& scope, int tenantId)
    : WorktimeCommandBarHolder(scope, tenantId), m_tree(scope.watch(worktimeTreeUiProvider, tenantId)) {
    connect(m_tree.get(), &StateHolder::changed, this, [this] { scheduleRecreate(); });
    rebuild();
}

// Defined here because the header only forward-declares several of the watched types, and
// releasing a watch may need them complete.
WorktimeMainCommandBarHolder::~WorktimeMainCommandBarHolder() = default;

// Empty while the tree has no selected type; create() then falls back to the capture section.
std::optional<WorktimeTreeNodeType> WorktimeMainCommandBarHolder::section() const {
    return m_tree->state().selectedType;
}

// Brings one watch in line with wanted, and can be called on each rebuild: if the watch already
// fits, nothing happens, so no second connection to the same holder arises.
template <class T, class Family>
void WorktimeMainCommandBarHolder::follow(Watch<T>& watch, const Family& family, bool wanted) {
    if (wanted == bool(watch))
        return;
    if (!wanted) {
        // Disconnected by hand, because the holder may live on through another watcher and would
        // otherwise still trigger rebuilds here.
        QObject::disconnect(watch.get(), nullptr, this, nullptr);
        watch.reset();
        return;
    }
    watch = m_scope.watch(family, m_tenantId);
    connect(watch.get(), &StateHolder::changed, this, [this] { scheduleRecreate(); });
}

// First adjusts the watches to the section, then reads from them. That order is required: the
// switch below dereferences the watches that follow() has just filled.
SuperCommandBarControllerBase* WorktimeMainCommandBarHolder::create() {
    const AppLocalizations& l = l10n();
    const WorktimeTreeNodeType section = this->section().value_or(WorktimeTreeNodeType::input);
    // The capture section's date and view stay in every section: the add
    // actions of the year sections book on that date, and coming back to
    // the capture finds the day and view as they were left.
    follow(m_date, selectedWorktimeEntryDateProvider, true);
    follow(m_mode, worktimeEntryViewModeProvider, true);
    // At most one of the three year watches is held at a time. Leaving a section releases its
    // year, which is forgotten if nothing else watches it.
    follow(m_workYear, selectedWorkOverviewYearProvider, section == WorktimeTreeNodeType::work);
    follow(m_holidayYear, selectedHolidayYearProvider, section == WorktimeTreeNodeType::holiday);
    follow(m_absenceYear, selectedAbsenceYearProvider, section == WorktimeTreeNodeType::absence);

    const bool canAdd = canAddWorktimeEntries(m_scope, m_tenantId);
    // The year actions over a year holder, after the section's add action.
    const auto yearActions = [&l](auto& holder, const std::optional<QDateTime>& shown,
                                  std::optional<SuperCommandbarAction> add) {
        // The callbacks keep only this plain pointer; what holds the year holder is the watch
        // member, not the action.
        auto* h = holder.get();
        QList<SuperCommandbarAction> out;
        if (add)
            out.append(*add);
        // Without a shown date the current year stands in. The year is read in the application
        // zone, so 31 December 2024 23:30 UTC shows 2025 in a zone one hour ahead.
        return out + worktimeYearActions(
                         l, AppTime::inAppZone(shown.value_or(AppTime::now())).date().year(),
                         [h] { h->nextYear(); }, [h] { h->previousYear(); });
    };
    QList<SuperCommandbarAction> actions;
    switch (section) {
    case WorktimeTreeNodeType::input: {
        SelectedWorktimeEntryDate* date = m_date.get();
        WorktimeEntryViewMode* mode = m_mode.get();
        // The arrow callbacks keep this copy of the mode. It cannot go stale for long, since a
        // change of mode schedules a new controller with new callbacks.
        const bool day = mode->state() == WorktimeEntryViewModeType::day;
        actions = worktimeCaptureActions(
            l, {.date = date->state(),
                .mode = mode->state(),
                .today = [date] { date->goToToday(); },
                .previous = [date, day] { day ? date->previousDay() : date->previousWeek(); },
                .next = [date, day] { day ? date->nextDay() : date->nextWeek(); },
                .setMode = [mode](WorktimeEntryViewModeType type) { mode->set(type); }});
        break;
    }
    // The work section has no add action, so its bar holds just the two arrows and the year.
    case WorktimeTreeNodeType::work:
        actions = yearActions(m_workYear, m_workYear->state(), std::nullopt);
        break;
    case WorktimeTreeNodeType::holiday:
        // The holiday year's state may lack a value, unlike the other two; the bar then shows the
        // current year until a change brings one.
        actions =
            yearActions(m_holidayYear, m_holidayYear->state().valueOrNull(),
                        addAction(M::addHoliday,
                                  l.pick(u"Ferieneintrag hinzufügen", u"Add holiday entry",
                                         u"Ajouter une saisie de vacances", u"Aggiungi registrazione ferie"),
                                  "beach_access", canAdd));
        break;
    case WorktimeTreeNodeType::absence:
        actions =
            yearActions(m_absenceYear, m_absenceYear->state(),
                        addAction(M::addAbsence,
                                  l.pick(u"Absenzeneintrag hinzufügen", u"Add absence entry",
                                         u"Ajouter une saisie d'absence", u"Aggiungi registrazione assenza"),
                                  "sick", canAdd));
        break;
    }
    // A new controller on each call: actions are never changed in an existing one, so labels and
    // callbacks come from the same reading of the state.
    auto* controller = new WorktimeMainCommandBarController();
    controller->setActions(std::move(actions));
    return controller;
}

const Family<WorktimeDrawerCommandBarHolder, int> worktimeDrawerCommandBarControllerProvider{
    QStringLiteral("worktimeDrawerCommandBarControllerProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<WorktimeDrawerCommandBarHolder>(scope, tenantId);
    }};

// The holder gets the scope itself, not ready-made watches, because it takes and releases year
// holders as the section changes.
const Family<WorktimeMainCommandBarHolder, int> worktimeMainCommandBarControllerProvider{
    QStringLiteral("worktimeMainCommandBarControllerProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<WorktimeMainCommandBarHolder>(scope, tenantId);
    }};

} // namespace orv
