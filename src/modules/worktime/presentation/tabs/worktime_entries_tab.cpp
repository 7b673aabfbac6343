/*
 * Shows a tenant's booked hours as a day or a week, in one layout for wide screens and one for the
 * phone. Binding a tenant subscribes to the state holders; their change signals are gathered into
 * one queued rebuild, which reads the current state again and swaps the view, while the content
 * frame and, where possible, the header or mode toggle stay. Input runs the other way: the phone's
 * navigator and toggle write to the state holders, entries open in a dialog or on a page of their
 * own, and deletes go to the tenant's hour actions. Without a bound tenant a rebuild ends at the
 * loading state, and widget pointers into the view are replaced with each newly built view.
 */
#include "modules/worktime/presentation/tabs/worktime_entries_tab.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "core/components/widgets/mobile_floating_action_button.h"
#include "core/l10n/app_localizations.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/worktime/models/rules/worktime_service.h"
#include "modules/worktime/presentation/links/worktime_page_links.h"
#include "modules/worktime/presentation/tabs/hour_entry_tiles.h"
#include "modules/worktime/presentation/tabs/overview_texts.h"
#include "modules/worktime/presentation/tabs/tab_watch.h"
#include "modules/worktime/presentation/tabs/worktime_entries_mobile.h"
#include "modules/worktime/presentation/widgets/date_navigators.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/presentation/work_input_live/timer_monitor_card.h"
#include "modules/worktime/presentation/work_input_live/working_input_live_content.h"
#include "modules/worktime/services/saving/hour_entry_actions.h"
#include "modules/worktime/state/hours.h"
#include "modules/worktime/state/navigation/selected_worktime_entry_date.h"
#include "modules/worktime/state/navigation/worktime_entry_view_mode.h"
#include "modules/worktime/state/worktime_authorizations.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "shared/controls/context_menu/widgets/super_context_menu_controller.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "shared/dialogs/widgets/app_dialog.h"

namespace orv {

namespace {

constexpr int kMenuWidth = 220;
// Shared by the header, the day grid and the phone's cards, so that their side edges line up.
constexpr int kSidePadding = 16;

QString captionOfDay(const AppLocalizations& l) {
    return l.pick(u"Arbeitszeit", u"Working hours", u"Temps de travail", u"Ore lavorative");
}

// "3.11.": day and month without leading zeros.
QString shortNumericDate(const QDateTime& date) {
    // The calendar day is taken in the app's zone: a moment shortly before midnight in UTC can
    // already belong to the next day there.
    const QDate d = AppTime::inAppZone(date).date();
    return QStringLiteral("%1.%2.").arg(d.day()).arg(d.month());
}

} // namespace

// The tiles arrive without a parent; adding them to the layout makes them children of the card,
// which then deletes them. m_tiles just lists them and owns nothing.
WeekDayCard::WeekDayCard(const QString& title, const QString& date, const QString& total,
                         const QList<WeekEntryTile*>& tiles, QWidget* parent)
    : QFrame(parent), m_tiles(tiles) {
    using namespace OverviewLook;
    const ColorScheme& c = BuildContextX::colors(this);
    setObjectName(QStringLiteral("weekDayCard"));
    setFixedWidth(kWidth);
    // The selector names this object, so the border does not spread to the labels and tiles
    // inside, which a bare rule would also style. HexArgb keeps the colour's alpha.
    setStyleSheet(QStringLiteral("#weekDayCard { border: 1px solid %1; border-radius: 12px; }")
                      .arg(toQColor(c.outlineVariant).name(QColor::HexArgb)));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(12, 10, 12, 12);
    column->setSpacing(8);
    auto* head = new QHBoxLayout;
    head->setSpacing(8);
    const TextStyle titleStyle = sized(this, 15, 600, toQColor(c.onSurface));
    m_title = styledLabel(title, titleStyle, this);
    m_date = styledLabel(date, sized(this, 13, 400, toQColor(c.onSurfaceVariant)), this);
    m_total = styledLabel(total, titleStyle, this);
    m_add = new QToolButton(this);
    m_add->setAutoRaise(true);
    m_add->setIcon(materialIcon(MaterialIcons::add, 20, toQColor(c.primary)));
    m_add->setIconSize(QSize(20, 20));
    m_add->setCursor(Qt::PointingHandCursor);
    head->addWidget(m_title);
    head->addWidget(m_date);
    head->addWidget(m_total);
    head->addStretch(1);
    head->addWidget(m_add);
    column->addLayout(head);
    for (WeekEntryTile* tile : tiles)
        column->addWidget(tile);
    // Takes up the spare height, so that a card with few tiles keeps them at the top.
    column->addStretch(1);
}

QString WeekDayCard::titleText() const {
    return m_title->text();
}

QString WeekDayCard::dateText() const {
    return m_date->text();
}

QString WeekDayCard::totalText() const {
    return m_total->text();
}

WorktimeEntriesTab::WorktimeEntriesTab(AppScope& scope, QWidget* parent, const AppClock* clock)
    : OverviewTabBase(scope, parent, &OverviewTexts::hoursLoadFailed), m_clock(clock) {
    // Called in the constructor body, when the members of this class already exist, because
    // following can lead to work on them.
    follow();
}

WorktimeEntriesTab::~WorktimeEntriesTab() = default;

// The date is moved to the start of its week before the number is taken, so that the days of one
// week share a number even when the week crosses New Year.
QString WorktimeEntriesTab::weekCaption(const QDateTime& date, const AppLocalizations& l) {
    return l.pick(u"KW ", u"CW ", u"Sem. ", u"Sett. ") +
           QString::number(AppDate::getWeekInYear(AppDate::startOfWeek(date)));
}

// m_header holds one of two widget types and m_headerLive tells which. The unchecked cast is valid
// because updateHeader() sets both together; change one without the other and it reads the wrong
// type.
WorkingInputLiveContent* WorktimeEntriesTab::liveContent() const {
    return m_headerLive ? static_cast<WorkingInputLiveContent*>(m_header) : nullptr;
}

// Null both when there is no header and when the header is the live block.
TimerMonitorCard* WorktimeEntriesTab::monitorCard() const {
    return m_header && !m_headerLive ? static_cast<TimerMonitorCard*>(m_header) : nullptr;
}

QDateTime WorktimeEntriesTab::now() const {
    return AppTime::now(AppClock::orCurrent(m_clock));
}

// Needs a permission level of 2 or more. The tenant is tested first, so an unbound tab answers
// false instead of dereferencing an empty optional.
bool WorktimeEntriesTab::mayDelete() const {
    return m_boundTenant && m_scope.read(actionPermissionsManagerProvider)
                                    .checkPermission(ModuleKeys::worktime, *m_boundTenant) >= 2;
}

// Needs a bound tenant, since the optional is dereferenced unchecked. The answer rests on the
// entry's date and the configuration alone; approval is a separate lock that callers test
// themselves.
bool WorktimeEntriesTab::isEditable(const HourModel& entry) const {
    const std::optional<WorktimeConfigModel> config =
        m_scope.read(worktimeConfigProvider, *m_boundTenant).state();
    return WorktimeService(m_clock).checkIsHourEditable(entry.date.dateTime(), config);
}

// Moves the subscriptions to another tenant, or drops them when there is none, and then rebuilds
// at once. The lambda goes to each watch, so that changes of the date, mode, hours or totals end
// in the same queued rebuild.
void WorktimeEntriesTab::bindTenant(std::optional<int> tenant) {
    const auto changed = [this] { scheduleRebuild(); };
    rewatch(m_date, m_scope, selectedWorktimeEntryDateProvider, tenant, this, changed);
    rewatch(m_mode, m_scope, worktimeEntryViewModeProvider, tenant, this, changed);
    rewatch(m_dayHours, m_scope, hoursForSelectedDayProvider, tenant, this, changed);
    rewatch(m_workDays, m_scope, availableWorkDaysProvider, tenant, this, changed);
    rewatch(m_helpers, m_scope, weekDayHelpersProvider, tenant, this, changed);
    rewatch(m_dayTotals, m_scope, selectedDayEntryTotalsProvider, tenant, this, changed);
    rewatch(m_weekTotals, m_scope, selectedWeekEntryTotalsProvider, tenant, this, changed);
    // Cleared before the tenant is tested: without a tenant it stays empty, which deleteEntry()
    // takes as its sign to do nothing.
    m_actions.reset();
    // This object is the context of the connections below. Replacing it destroys the former one,
    // and Qt then drops the connections made with it, so holders of the previous tenant no longer
    // cause rebuilds.
    m_links = std::make_unique<QObject>();
    if (tenant) {
        m_actions = m_scope.watch(hourEntryActionsProvider, *tenant);
        // These states are not kept as members, because the builders read them afresh. Their
        // changes still matter here: they decide the target hours, which entries are locked, who
        // may delete and whether the timer is offered.
        const QList<const StateHolder*> others{
            &m_scope.read(worktimeAuthorizationsProvider, *tenant),
            &m_scope.read(requiredHoursProvider, *tenant),
            &m_scope.read(worktimeConfigProvider, *tenant),
            &m_scope.read(actionPermissionsManagerProvider),
        };
        for (const StateHolder* holder : others)
            connect(holder, &StateHolder::changed, m_links.get(), changed);
        // The day and the week follow the hours through their views; from
        // the list itself only whether its load failed.
        const Hours* hours = &m_scope.read(hoursProvider, *tenant);
        // Compares with the failure state last drawn. If a load fails while entries are shown,
        // false meets true and a rebuild is queued; a further change that leaves the state failed
        // queues nothing from here.
        connect(hours, &StateHolder::changed, m_links.get(), [this, hours] {
            if (hours->loadFailed() != m_hoursFailureShown)
                scheduleRebuild();
        });
    }
    // A new tenant starts on a fresh body.
    m_content = nullptr;
    // Runs directly instead of being queued, so the former tenant's entries do not wait for the
    // event loop to go. With m_content null, rebuild() also resets the header, toggle and view
    // pointers before it makes a new frame.
    rebuild();
}

// A zero timer fires when control returns to the event loop. If a new date changes the date, the
// day's hours and the day's totals in turn, the first signal sets the flag, the other two return
// early, and one rebuild sees all three.
void WorktimeEntriesTab::scheduleRebuild() {
    // A new date changes several views at once: show them together.
    if (m_rebuildPending)
        return;
    m_rebuildPending = true;
    // The flag is tested again because bindTenant() may have rebuilt in the meantime, which leaves
    // this shot nothing to do. Having the tab as context cancels the shot when the tab is
    // destroyed.
    QTimer::singleShot(0, this, [this] {
        if (m_rebuildPending)
            rebuild();
    });
}

// Ends in one of three states: loading, a load failure, or content. The flag is cleared first, so
// a change arriving during the build queues another rebuild instead of being lost.
void WorktimeEntriesTab::rebuild() {
    m_rebuildPending = false;
    if (!m_boundTenant || !m_date) {
        forgetContent();
        return showLoading();
    }
    // Without the booked hours the day, the week and their totals would
    // show nothing booked: the failure takes their place until they load.
    const Hours& hours = m_scope.read(hoursProvider, *m_boundTenant);
    // Stored before the branch, so that the connection in bindTenant() compares against what this
    // rebuild shows, in the failed and in the good case alike.
    m_hoursFailureShown = hours.loadFailed();
    if (m_hoursFailureShown) {
        // The error takes the content's place, so the pointers into it must go. The next rebuild
        // after a successful load then finds m_content null and starts on a new frame.
        forgetContent();
        return showError(Failure{QString(), 0, hours.loadFailure()});
    }
    // The frame outlives ordinary rebuilds. That lets the live header or the toggle remain the
    // same widget while the view below it is exchanged.
    if (!m_content) {
        forgetContent();
        m_content = new QWidget;
        m_contentColumn = new QVBoxLayout(m_content);
        m_contentColumn->setContentsMargins(0, 0, 0, 0);
        m_contentColumn->setSpacing(0);
        showContent(m_content);
    }
    // These point into the view about to be replaced. They are cleared before building because
    // each builder sets just those of its own layout and mode, and the lists are appended to, so
    // old cards would otherwise remain in them.
    m_grid = nullptr;
    m_cards.clear();
    m_navigator = nullptr;
    m_entryCards.clear();
    m_noHours = nullptr;
    m_addHour = nullptr;
    m_timer = nullptr;
    m_sections.clear();
    const bool dayMode = m_mode->state() == WorktimeEntryViewModeType::day;
    QWidget* view = nullptr;
    if (m_mobile) {
        updateToggle();
        view = dayMode ? buildMobileDayView() : buildMobileWeekView();
    } else {
        updateHeader();
        view = dayMode ? buildDayView() : buildWeekView();
    }
    // The new view is already built at this point. The old one is hidden at once, since a widget
    // taken out of a layout stays visible at its old place until it is deleted.
    if (m_view) {
        m_contentColumn->removeWidget(m_view);
        m_view->hide();
        // Later: the change may come from a signal of the old view.
        m_view->deleteLater();
    }
    m_view = view;
    // The stretch gives the view the remaining height, while the header or toggle above keeps its
    // own.
    m_contentColumn->addWidget(m_view, 1);
}

// Resets pointers and deletes no widget. m_headerLive has to fall together with m_header: left
// true, it would make updateHeader() return early in a new frame, which would then have no live
// block. A null m_toggle likewise makes updateToggle() create one for the new column.
void WorktimeEntriesTab::forgetContent() {
    m_content = nullptr;
    m_header = nullptr;
    m_headerLive = false;
    m_view = nullptr;
    m_grid = nullptr;
    m_cards.clear();
    m_toggle = nullptr;
}

void WorktimeEntriesTab::updateHeader() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const int tenant = *m_boundTenant;
    const QDateTime date = m_date->state();
    const bool dayMode = m_mode->state() == WorktimeEntryViewModeType::day;
    // Three conditions must hold for the live block: day mode, a start/stop right other than none,
    // and today as the selected day. Yesterday gets the monitor card even with the right, and so
    // does today without it.
    const bool live = dayMode &&
                      m_scope.read(worktimeAuthorizationsProvider, tenant).state().startStop !=
                          WorktimeAuthorizationLevel::none &&
                      AppDate::isSameDay(date, now());
    // Keeping the widget saves what it currently holds across rebuilds. The monitor card, in
    // contrast, receives its numbers in the constructor and is therefore made anew each time.
    if (live && m_headerLive)
        return; // the live block follows its own values
    QWidget* header = nullptr;
    if (live) {
        header = new WorkingInputLiveContent(m_scope, nullptr, m_clock);
    } else {
        const RequiredHours& required = m_scope.read(requiredHoursProvider, tenant);
        AppDuration worked{0};
        // Stays 0 when the selected day has no required-hours record.
        double target = 0.0;
        QString caption;
        if (dayMode) {
            worked = m_dayTotals->state().workDuration;
            if (const std::optional<RequiredHoursModel> record = required.getByDate(date))
                target = record->effectiveRequiredHours();
            caption = captionOfDay(l);
        } else {
            // The week compares its booked total with the sum of the required hours of the records
            // in that week, starting from the same week start as the caption.
            worked = m_weekTotals->state().workDuration;
            target = RequiredHoursModels::totalEffectiveRequiredHours(
                required.getForWeek(AppDate::startOfWeek(date)));
            caption = weekCaption(date, l);
        }
        // Required hours come as a decimal number, such as 7.5, and worked time as a duration, so
        // the target is converted to match.
        header = new TimerMonitorCard(worked, AppTime::doubleHoursToDuration(target), caption);
    }
    auto* frame = header;
    frame->setContentsMargins(kSidePadding, 12, kSidePadding, 12);
    if (m_header) {
        m_contentColumn->removeWidget(m_header);
        m_header->hide();
        m_header->deleteLater();
    }
    m_header = frame;
    m_headerLive = live;
    // Index 0 places the header above the view, including the previous one, which is still in the
    // column at this moment.
    m_contentColumn->insertWidget(0, frame);
}

QWidget* WorktimeEntriesTab::buildDayView() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const HoursDataSource source(m_dayHours->state());
    // The rows given to the grid below come from the same source. Clicks are resolved by position
    // in this list, so its order must match the rows.
    m_gridEntries = source.entries();
    // Whether the menu may delete is fixed here. A change of the permissions queues a rebuild,
    // which makes a new menu with the current right.
    m_menu = std::make_shared<HourContextMenuDataSource>([this](const HourModel& entry) { openEdit(entry); },
                                                         [this](const HourModel& entry) {
                                                             // The id is copied because the answer to the
                                                             // question can come after the entry behind the
                                                             // reference has gone.
                                                             const int id = entry.id;
                                                             confirmHourDelete(
                                                                 this, [this, id] { deleteEntry(id); });
                                                         },
                                                         mayDelete());

    auto* view = new QWidget;
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(kSidePadding, 0, kSidePadding, kSidePadding);
    m_grid = new SuperDataGrid(view);
    GridOptions options;
    options.lines = GridLines::all;
    options.selection = GridSelection::none;
    // Without sorting, the displayed order stays that of m_gridEntries.
    options.sortable = false;
    options.header.weight = 700;
    options.heightMode = GridHeightMode::fill;
    m_grid->setOptions(options);
    m_grid->setColumns(HoursDataSource::columns(l));
    m_grid->setRows(source.rows());
    connect(m_grid, &SuperDataGrid::secondaryTapped, this,
            [this](const GridTap& tap) { secondaryTap(tap.rowIndex, tap.globalPos); });
    // A double click opens the entry as the menu's edit does; a locked one
    // shows read-only, as from a tile of the week.
    connect(m_grid, &QAbstractItemView::doubleClicked, this, [this](const QModelIndex& index) {
        // Translates the clicked view row into a row of the data. A missing grid gives -1, which
        // the range check below turns away.
        const int row = m_grid ? m_grid->gridModel()->sourceRow(index.row()) : -1;
        if (row >= 0 && row < m_gridEntries.size())
            openEdit(HourModel(m_gridEntries[row]));
    });
    column->addWidget(m_grid);
    return view;
}

// The tap counts rows from 1: row 3 means the entry at index 2, while row 0 becomes -1 and is
// ignored. The grid is tested before isEditable(), which relies on a bound tenant.
void WorktimeEntriesTab::secondaryTap(int rowIndex, QPointF globalPos) {
    const int index = rowIndex - 1;
    if (index < 0 || index >= m_gridEntries.size() || !m_grid)
        return;
    const HourModel& entry = m_gridEntries[index];
    // Locked entries have no menu.
    if (entry.approval || !isEditable(entry))
        return;
    const SuperContextMenuController<HourContextAction, HourModel> controller{m_menu, qreal(kMenuWidth)};
    controller.open(m_grid, entry, globalPos);
}

// The available work days decide which cards appear, not the bookings. A day without a helper
// still gets a card, with no tiles and a total of 0.0, so that an entry can be added to it.
QWidget* WorktimeEntriesTab::buildWeekView() {
    const WeekDayHelperMap& helpers = m_helpers->state();
    QList<QWidget*> cards;
    for (const RequiredHoursModel& record : m_workDays->state()) {
        // The helpers are looked up by Qt's weekday number, 1 for Monday to 7 for Sunday. It is
        // taken in the app's zone, since another zone could move the record to the neighbouring
        // day.
        const int weekday = AppTime::inAppZone(record.date.dateTime()).date().dayOfWeek();
        const std::optional<WeekDayHelper> helper = helpers.value(weekday);
        WeekDayCard* card = buildDayCard(record.date.dateTime(), helper ? helper->hours : QList<HourModel>{},
                                         helper ? helper->totalWorkHours : 0.0);
        m_cards.append(card);
        cards.append(card);
    }
    auto* strip = new HorizontalScrollStrip(cards);
    auto* content = new QWidget;
    QVBoxLayout* column = nullptr;
    QScrollArea* area = scrolling(content, &column);
    column->addWidget(strip, 0, Qt::AlignTop);
    column->addStretch(1);
    return area;
}

WeekDayCard* WorktimeEntriesTab::buildDayCard(const QDateTime& date, const QList<HourModel>& entries,
                                              double total) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const bool mayDeleteEntries = mayDelete();
    // One pair of handlers serves all tiles of the card; each call passes the entry concerned.
    const WeekEntryTile::Handlers handlers{[this](const HourModel& entry) { openEdit(entry); },
                                           removeHandler()};
    QList<WeekEntryTile*> tiles;
    for (const HourModel& entry : entries)
        tiles.append(new WeekEntryTile(entry, isEditable(entry), mayDeleteEntries, handlers));
    const QString title = AppDate::isSameDay(date, now()) ? WorktimeDateTexts::today(l)
                                                          : WorktimeDateTexts::shortWeekday(date, l);
    auto* card =
        new WeekDayCard(title, shortNumericDate(date), AppTime::doubleHoursToFormatted(total), tiles);
    // The date is captured by value, because the reference passed in need not last until the
    // button is clicked.
    connect(card->addButton(), &QToolButton::clicked, this, [this, date] { openAdd(date); });
    return card;
}

// Gives the week tiles and the phone cards the same delete behaviour. The returned function copies
// the entry's id for the deferred delete, as the entry may no longer exist when the user answers.
std::function<void(const HourModel&, bool)> WorktimeEntriesTab::removeHandler() {
    AppMessageBus* messages = &m_scope.read(appMessageBusProvider);
    return [this, messages](const HourModel& entry, bool editable) {
        const int id = entry.id;
        handleHourDelete(this, *messages, editable, entry, [this, id] { deleteEntry(id); });
    };
}

void WorktimeEntriesTab::updateToggle() {
    // Created once per content frame and afterwards just updated, so a click that changes the mode
    // does not destroy the button it came from.
    if (!m_toggle) {
        m_toggle = new EntriesViewToggle([this](WorktimeEntryViewModeType mode) {
            // The tab can lose its tenant, and with it the mode holder, while the toggle still
            // exists.
            if (m_mode)
                m_mode->set(mode);
        });
        m_contentColumn->insertWidget(0, m_toggle);
    }
    // Taken from the state rather than from the click, so a mode set elsewhere is shown too.
    m_toggle->setMode(m_mode->state());
}

QWidget* WorktimeEntriesTab::buildMobileDayView() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const int tenant = *m_boundTenant;
    const QDateTime selected = m_date->state();
    // The navigator's callbacks keep this plain pointer, so they must not be used after m_date has
    // changed its holder. bindTenant() rebuilds right after switching it.
    SelectedWorktimeEntryDate* date = m_date.get();
    m_navigator = new DayDateNavigatorWidget(
        selected, [date] { date->previousDay(); }, [date] { date->nextDay(); }, [date] { date->goToToday(); },
        nullptr, m_clock);

    auto* list = new QWidget;
    auto* column = new QVBoxLayout(list);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(m_navigator);
    QWidget* hours = buildHoursList(m_dayHours->state());
    // For an empty day buildHoursList() returns the very widget it stores in m_noHours, and that
    // text needs no scrolling. With entries m_noHours is still null from rebuild(), so the
    // comparison fails and the cards get a scroll area.
    if (hours != m_noHours) {
        auto* area = new QScrollArea;
        area->setFrameShape(QFrame::NoFrame);
        area->setWidgetResizable(true);
        area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
        area->setWidget(hours);
        hours = area;
    }
    column->addWidget(hours, 1);

    // A new entry goes on the day's required-hours record when there is one.
    const std::optional<RequiredHoursModel> record =
        m_scope.read(requiredHoursProvider, tenant).getByDate(selected);
    const QDateTime addDate = record ? record->date.dateTime() : selected;
    // The id 0 stands for a new entry; existing ones are opened with their own id.
    m_addHour =
        new MobileFloatingActionButton([this, addDate] { openPage(0, addDate); },
                                       MobileEntryTexts::addHourEntry(l), QStringLiteral("fab_add_hour"));
    QList<QWidget*> buttons{m_addHour};
    const WorktimeAuthorizationLevel level =
        m_scope.read(worktimeAuthorizationsProvider, tenant).state().startStop;
    // With no start/stop right the timer button is left out; with a right below write it is shown
    // but disabled. Unlike the live header, it does not depend on today being selected.
    if (level != WorktimeAuthorizationLevel::none) {
        m_timer =
            new MobileFloatingActionButton([this] { WorktimePages::openLive(m_scope, this); },
                                           MobileEntryTexts::startTimer(l), QStringLiteral("fab_tracking"));
        m_timer->setIconName(QStringLiteral("timer"));
        m_timer->setEnabled(level == WorktimeAuthorizationLevel::write);
        buttons.append(m_timer);
    }
    return new FloatingButtonsHost(list, buttons);
}

// Serves the phone's day view and each day of its week. Besides returning the list it sets
// m_noHours for an empty day or appends to m_entryCards, so a caller building several lists must
// deal with m_noHours itself.
QWidget* WorktimeEntriesTab::buildHoursList(const QList<HourModel>& entries) {
    if (entries.isEmpty()) {
        QWidget* text = OverviewLook::centredText(MobileEntryTexts::noHours(BuildContextX::l10n(this)));
        m_noHours = text;
        return text;
    }
    auto* cards = new QWidget;
    auto* column = new QVBoxLayout(cards);
    column->setContentsMargins(kSidePadding, 8, kSidePadding, 8);
    column->setSpacing(8);
    const MobileHourEntryCard::Handlers handlers{
        [this](const HourModel& entry) { openPage(entry.id, entry.date.dateTime()); },
        [this, remove = removeHandler()](const HourModel& entry, bool editable) {
            // Users who may only read get the notices, but delete nothing.
            if (editable && !entry.approval && !mayDelete())
                return;
            // With permission level 1, a tap on an open entry has already ended above, while one
            // on an approved or otherwise locked entry still arrives here. With level 2 both do.
            remove(entry, editable);
        },
    };
    for (const HourModel& entry : entries) {
        auto* card = new MobileHourEntryCard(entry, isEditable(entry), handlers);
        m_entryCards.append(card);
        column->addWidget(card);
    }
    // Keeps the cards at the top at their own height when the list is taller than they need.
    column->addStretch(1);
    return cards;
}

QWidget* WorktimeEntriesTab::buildMobileWeekView() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    SelectedWorktimeEntryDate* date = m_date.get();
    m_navigator = new WeekDateNavigatorWidget(
        AppDate::startOfWeek(m_date->state()), [date] { date->previousWeek(); }, [date] { date->nextWeek(); },
        [date] { date->goToToday(); });

    auto* content = new QWidget;
    QVBoxLayout* column = nullptr;
    QScrollArea* area = scrolling(content, &column);
    const WeekDayHelperMap& helpers = m_helpers->state();
    // As in the wide week, the work days set the sections, and a day without a helper shows a zero
    // total and the text for no hours.
    for (const RequiredHoursModel& record : m_workDays->state()) {
        const QDateTime day = record.date.dateTime();
        const QDate calendarDay = AppTime::inAppZone(day).date();
        const std::optional<WeekDayHelper> helper = helpers.value(calendarDay.dayOfWeek());
        auto* section = new MobileWeekDaySection(
            WorktimeDateTexts::dayWithToday(day, l, m_clock), AppDate::isSameDay(day, now()),
            AppTime::doubleHoursToFormatted(helper ? helper->totalWorkHours : 0.0),
            buildHoursList(helper ? helper->hours : QList<HourModel>{}));
        // The sections are new after each rebuild, so the open ones are restored from this set. It
        // is keyed by calendar day, so a day opened in one week does not open the same weekday in
        // another. Restoring comes before connecting, so it cannot write back into the set.
        section->setExpanded(m_expandedDays.contains(calendarDay));
        connect(section, &MobileWeekDaySection::expandedChanged, this, [this, calendarDay](bool expanded) {
            if (expanded)
                m_expandedDays.insert(calendarDay);
            else
                m_expandedDays.remove(calendarDay);
        });
        connect(section->addButton(), &QToolButton::clicked, this, [this, day] { openPage(0, day); });
        m_sections.append(section);
        column->addWidget(section);
    }
    // Only the sections' lists tell which day has no hours.
    m_noHours = nullptr;
    column->addStretch(1);

    auto* view = new QWidget;
    auto* viewColumn = new QVBoxLayout(view);
    viewColumn->setContentsMargins(0, 0, 0, 0);
    viewColumn->setSpacing(0);
    // The navigator sits outside the scroll area and therefore stays in place while the days
    // scroll.
    viewColumn->addWidget(m_navigator);
    viewColumn->addWidget(area, 1);
    return view;
}

void WorktimeEntriesTab::openPage(int hourDataId, const QDateTime& date) {
    if (m_boundTenant)
        WorktimePages::openInput(m_scope, this, *m_boundTenant, hourDataId, date);
}

void WorktimeEntriesTab::openEdit(const HourModel& entry) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    openInput(HourEntryTexts::editTitle(l, WorktimeDateTexts::numericDate(entry.date.dateTime(), l)),
              entry.id, entry.date.dateTime());
}

// Passes 0 as the id, which marks a new entry on the given day.
void WorktimeEntriesTab::openAdd(const QDateTime& date) {
    const AppLocalizations& l = BuildContextX::l10n(this);
    openInput(HourEntryTexts::addTitle(l, WorktimeDateTexts::numericDate(date, l)), 0, date);
}

void WorktimeEntriesTab::openInput(const QString& title, int hourDataId, const QDateTime& date) {
    if (!m_boundTenant)
        return;
    auto* dialog = new AppDialog(this, AppDialog::Params{.title = title});
    // The form's callback holds this guard instead of the bare pointer: QPointer becomes null when
    // the dialog is deleted, so a save that finishes after that closes nothing.
    QPointer<AppDialog> guard(dialog);
    dialog->setBody(new WorktimeInputContent(
        m_scope, *m_boundTenant, hourDataId, date, HourEntryType::work, [guard](bool saved) {
            if (guard)
                guard->done(saved ? AppDialog::Accepted : AppDialog::Rejected);
        }));
    dialog->open();
}

// Asks nothing itself. The menu, the week tiles and the phone cards hand it over as the step to
// run from confirmHourDelete() or handleHourDelete(), so a new caller has to bring its own
// question.
void WorktimeEntriesTab::deleteEntry(int hourDataId) {
    // The tenant may have changed while the question was open.
    if (!m_actions)
        return;
    // The lists follow the server's answer; failures go to the error bus.
    m_actions->deleteHour(hourDataId, this, [](bool) {});
}

} // namespace orv
