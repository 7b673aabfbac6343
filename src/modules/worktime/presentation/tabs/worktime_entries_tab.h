#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QFrame>
#include <QList>
#include <QPointer>
#include <QSet>

#include "core/time/app_clock.h"
#include "modules/worktime/presentation/tabs/overview_tab_base.h"
#include "modules/worktime/state/entries/selected_entries.h"

class QLabel;
class QToolButton;
class QVBoxLayout;

namespace orv {

class DateNavigatorBase;
class EntriesViewToggle;
class HourEntryActions;
class MobileFloatingActionButton;
class MobileHourEntryCard;
class MobileWeekDaySection;
class HourContextMenuDataSource;
class SelectedWorktimeEntryDate;
class SuperDataGrid;
class TimerMonitorCard;
class WeekEntryTile;
class WorkingInputLiveContent;
class WorktimeEntryViewMode;

// One day of the week row: weekday (or "Heute"), date and total in the
// header with an add button, then a tile per entry.
class WeekDayCard : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 240;

    WeekDayCard(const QString& title, const QString& date, const QString& total,
                const QList<WeekEntryTile*>& tiles, QWidget* parent = nullptr);

    QString titleText() const;
    QString dateText() const;
    QString totalText() const;
    QToolButton* addButton() const { return m_add; }
    QList<WeekEntryTile*> tiles() const { return m_tiles; }

private:
    QLabel* m_title;
    QLabel* m_date;
    QLabel* m_total;
    QToolButton* m_add;
    QList<WeekEntryTile*> m_tiles;
};

// The capture section on the desktop: the day's or week's worked time
// against its target (on today the live capture instead, for users who
// may see it), then the day's entries in a grid or the week's days as a
// row of cards. Entries open in a dialog for editing; deleting is confirmed
// first and offered only to users who may write working time.
//
// On a phone (the scope's device type) the same values show as a day/week
// toggle over the day's entry cards with floating add and timer buttons,
// or over the week's days as sections that open; entries and the live
// capture open as full pages pushed over the tab.
class WorktimeEntriesTab : public OverviewTabBase {
    Q_OBJECT

public:
    // clock: where "today" comes from (null: the process-wide clock).
    explicit WorktimeEntriesTab(AppScope& scope, QWidget* parent = nullptr, const AppClock* clock = nullptr);
    ~WorktimeEntriesTab() override;

    // What tests look at; null while not shown.
    QWidget* header() const { return m_header; }
    WorkingInputLiveContent* liveContent() const;
    TimerMonitorCard* monitorCard() const;
    SuperDataGrid* dayGrid() const { return m_grid; }
    QList<WeekDayCard*> dayCards() const { return m_cards; }
    // Whether the user may delete entries (write level in working time).
    bool mayDelete() const;

    // The phone's arrangement; null or empty while not shown.
    bool isMobile() const { return m_mobile; }
    EntriesViewToggle* viewToggle() const { return m_toggle; }
    DateNavigatorBase* navigator() const { return m_navigator; }
    QList<MobileHourEntryCard*> entryCards() const { return m_entryCards; }
    QWidget* noHoursText() const { return m_noHours; }
    MobileFloatingActionButton* addHourButton() const { return m_addHour; }
    MobileFloatingActionButton* timerButton() const { return m_timer; }
    QList<MobileWeekDaySection*> daySections() const { return m_sections; }

    // The "KW " caption of the week's Monday, in the given language.
    static QString weekCaption(const QDateTime& date, const AppLocalizations& l10n);

private:
    void bindTenant(std::optional<int> tenant) override;
    void rebuild() override;
    // Drops the pointers into the shown content before another body
    // replaces it.
    void forgetContent();
    void scheduleRebuild();
    void updateHeader();
    QWidget* buildDayView();
    QWidget* buildWeekView();
    WeekDayCard* buildDayCard(const QDateTime& date, const QList<HourModel>& entries, double total);
    void updateToggle();
    QWidget* buildMobileDayView();
    QWidget* buildMobileWeekView();
    // The day's entry cards, or the no-hours text.
    QWidget* buildHoursList(const QList<HourModel>& entries);
    // The delete request of a tile or card: locked entries get their notice.
    std::function<void(const HourModel&, bool editable)> removeHandler();
    void openPage(int hourDataId, const QDateTime& date);
    bool isEditable(const HourModel& entry) const;
    QDateTime now() const;

    void openEdit(const HourModel& entry);
    void openAdd(const QDateTime& date);
    void openInput(const QString& title, int hourDataId, const QDateTime& date);
    void deleteEntry(int hourDataId);
    void secondaryTap(int rowIndex, QPointF globalPos);

    const AppClock* m_clock;
    Watch<SelectedWorktimeEntryDate> m_date;
    Watch<WorktimeEntryViewMode> m_mode;
    Watch<HourEntryListView> m_dayHours;
    Watch<AvailableWorkDaysView> m_workDays;
    Watch<WeekDayHelpersView> m_helpers;
    Watch<WorktimeEntryTotalsView> m_dayTotals;
    Watch<WorktimeEntryTotalsView> m_weekTotals;
    Watch<HourEntryActions> m_actions;
    // Receives the changes of the bound tenant's other holders.
    std::unique_ptr<QObject> m_links;
    bool m_rebuildPending = false;
    // The failed load of the booked hours shows in place of the content.
    bool m_hoursFailureShown = false;

    QPointer<QWidget> m_content;
    QVBoxLayout* m_contentColumn = nullptr;
    QWidget* m_header = nullptr;
    bool m_headerLive = false;
    QWidget* m_view = nullptr;
    SuperDataGrid* m_grid = nullptr;
    QList<HourModel> m_gridEntries;
    std::shared_ptr<HourContextMenuDataSource> m_menu;
    QList<WeekDayCard*> m_cards;

    EntriesViewToggle* m_toggle = nullptr;
    DateNavigatorBase* m_navigator = nullptr;
    QList<MobileHourEntryCard*> m_entryCards;
    QWidget* m_noHours = nullptr;
    MobileFloatingActionButton* m_addHour = nullptr;
    MobileFloatingActionButton* m_timer = nullptr;
    QList<MobileWeekDaySection*> m_sections;
    // The week's days the user opened, kept across rebuilds.
    QSet<QDate> m_expandedDays;
};

} // namespace orv
