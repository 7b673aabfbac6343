/*
 * Shows a tenant's appointments in a stack of three pages: progress, failure text, or a view
 * wrapper with the calendar inside. Changes of the controller, its view or the appointments lead
 * to rebuild(), which replaces the wrapper and lets it call buildCalendar() for the calendar and
 * its handlers. The calendar reports its visible dates back; onViewChanged() stores them and
 * rebuilds once more, until a report brings nothing new. Scroll offset, data source and tile
 * images are members so that they survive these replacements. Selections travel on to the command
 * bar as posted work.
 */
#include "modules/event/presentation/calendar_area/event_calendar_widget.h"

#include <QLabel>
#include <QMouseEvent>
#include <QProgressBar>
#include <QStackedLayout>

#include "core/l10n/app_localizations.h"
#include "core/l10n/date_skeletons.h"
#include "core/scope/app_scope.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/build_context.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "core/utils/callback.h"
#include "modules/event/presentation/calendar/appointment_tile_images.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "modules/event/presentation/calendar/event_appointment_tile.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "modules/event/state/events_main_notifier.h"

namespace orv {

namespace {

// An empty optional equals none of the kinds, so a controller without a view counts as no time
// grid.
bool isTimeGrid(std::optional<CalendarViewKind> view) {
    return view == CalendarViewKind::day || view == CalendarViewKind::week ||
           view == CalendarViewKind::workWeek;
}

QWidget* centred(QWidget* child, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* layout = new QVBoxLayout(box);
    layout->addStretch();
    layout->addWidget(child, 0, Qt::AlignCenter);
    layout->addStretch();
    return box;
}

} // namespace

EventCalendarWidget::EventCalendarWidget(AppScope& scope, int tenantId, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenantId(tenantId),
      m_holder(scope.read(calendarControllerProvider, tenantId)),
      m_main(scope.read(eventsMainProvider, tenantId)),
      m_tileImages(std::make_shared<AppointmentTileImages>()),
      m_visible(std::make_shared<const std::map<CalendarViewKind, QList<QDateTime>>>()),
      m_viewToken(std::make_shared<int>()) {
    m_stack = new QStackedLayout(this);
    auto* busy = new QProgressBar;
    // A range from 0 to 0 makes Qt show a busy indicator instead of a percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(160);
    m_progress = centred(busy, this);
    m_failure = new QLabel(this);
    static_cast<QLabel*>(m_failure)->setAlignment(Qt::AlignCenter);
    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_failure);
    connect(&m_holder, &StateHolder::changed, this, [this] {
        // Must come before rebuild(), which reads the controller and m_view set here.
        attachController();
        rebuild();
    });
    connect(&m_main, &StateHolder::changed, this, [this] {
        // A change that leaves the appointments as the calendar shows them
        // (the push of a change the save's answer brought already) keeps it.
        const auto& state = m_main.state();
        // Keeping the content needs all of these: with the progress or failure page in front,
        // equal appointments must still lead to a rebuild that brings the calendar forward.
        if (m_content && m_stack->currentWidget() == m_content && m_source && state.hasValue() &&
            state.value().appointments == m_source->appointments())
            return;
        rebuild();
    });
    attachController();
    rebuild();
}

EventCalendarWidget::~EventCalendarWidget() = default;

// Moves the widget to the holder's present controller. The old one is disconnected first, so its
// later view changes no longer reach this widget. A controller without a view counts as month,
// here and in the handler, so a change from none to month causes no rebuild.
void EventCalendarWidget::attachController() {
    if (m_controller)
        m_controller->disconnect(this);
    m_controller = m_holder.controller();
    m_view = m_controller->view().value_or(CalendarViewKind::month);
    m_viewToken = std::make_shared<int>();
    connect(m_controller, &CalendarController::propertyChanged, this,
            [this](CalendarController::Property property) {
                if (property != CalendarController::Property::view)
                    return;
                const CalendarViewKind view = m_controller->view().value_or(CalendarViewKind::month);
                if (view == m_view)
                    return;
                // View and token are renewed before rebuild(), so the new calendar's reports carry
                // the new token and those still posted from the old one are dropped.
                m_view = view;
                m_viewToken = std::make_shared<int>();
                rebuild();
            });
}

bool EventCalendarWidget::isMobile() const {
    return !isDesktopLayout(m_scope.read(deviceTypeProvider));
}

// buildCalendar() asks this twice, for the double tap handler and for the event filter that feeds
// it; both need the same answer, as neither works alone.
bool EventCalendarWidget::doubleTapsHandled() const {
    return !isMobile() || m_view == CalendarViewKind::month;
}

// Replaces whatever is shown by a page matching the present state. The old content leaves the
// stack first; without a value the method ends at the failure or progress page. Otherwise it works
// out the dates, rescues the scroll offset, renews the data source if needed and creates the
// wrapper, in that order, because the wrapper and its calendar take these as input.
void EventCalendarWidget::rebuild() {
    const auto& state = m_main.state();
    if (m_content) {
        // Its destruction sends events; by then it is no calendar any more.
        if (m_calendar)
            m_calendar->removeEventFilter(this);
        m_stack->removeWidget(m_content);
        // A calendar may be inside one of its own handlers.
        m_content->hide();
        m_content->deleteLater();
    }
    if (!state.hasValue()) {
        if (state.hasError()) {
            static_cast<QLabel*>(m_failure)->setText(BuildContextX::l10n(this).eventsLoadFailed());
            m_stack->setCurrentWidget(m_failure);
        } else {
            m_stack->setCurrentWidget(m_progress);
        }
        return;
    }
    const CalendarViewKind view = m_view;
    const QDateTime display =
        m_controller->displayDate() ? AppTime::fromWallClock(*m_controller->displayDate()) : AppTime::now();
    // The anchor is the first day the view should show. For 12 March 2025 with weeks starting on
    // Monday, day gives the 12th, week gives the 10th, and month goes to 1 March, a Saturday, and
    // back to 24 February.
    QDateTime anchor = AppDate::dateOnly(display);
    if (view == CalendarViewKind::month)
        anchor = AppDate::startOfWeek(AppTime::dateTime(anchor.date().year(), anchor.date().month(), 1));
    else if (view != CalendarViewKind::day)
        anchor = AppDate::startOfWeek(anchor);
    QList<QDateTime> dates;
    const auto stored = m_visible->find(view);
    // Dates the calendar reported itself win over computed ones while they start on the anchor;
    // after a move to another period the first days differ and the list is computed anew.
    if (stored != m_visible->end() && !stored->second.isEmpty() &&
        stored->second.first().date() == anchor.date()) {
        dates = stored->second;
    } else {
        // Six full weeks for a month: from 24 February the 42 days run to 6 April.
        const int count = view == CalendarViewKind::month ? 42 : view == CalendarViewKind::day ? 1 : 7;
        for (int i = 0; i < count; ++i)
            dates.append(AppDate::addDays(anchor, i));
    }
    m_keptScroll = 0;
    // The replaced calendar can still be read here, since deleteLater() only defers its end and
    // m_calendar changes when buildCalendar() runs. Another view or another first day starts at
    // offset 0.
    if (m_calendar && m_calendar->view() == view && !m_calendar->visibleDates().isEmpty() &&
        m_calendar->visibleDates().first().date() == dates.first().date())
        m_keptScroll = m_calendar->scrollOffset();
    // Kept while the appointments stay as they are: its day index walks the
    // whole history, and moving a period or switching the view changes
    // nothing in it.
    if (!m_source || m_source->appointments() != state.value().appointments)
        m_source = std::make_shared<const ExtendedAppointmentDataSource>(state.value().appointments);
    const CalendarBuilder builder = [this](const EventCalendarViewSettings& s) { return buildCalendar(s); };
    QWidget* content = nullptr;
    const bool mobile = isMobile();
    if (view == CalendarViewKind::schedule)
        content = new EventAgendaView(builder, 1.0, mobile);
    else if (view == CalendarViewKind::month)
        content = new EventMonthView(
            dates, m_source, m_controller, [this](const QDateTime& d) { openNewAppointment(d); }, builder,
            1.0, nullptr, mobile);
    else
        content = new EventTimeGridView(view, dates, m_source, builder, 1.0, mobile);
    m_content = content;
    m_stack->addWidget(content);
    m_stack->setCurrentWidget(content);
}

// Called through the builder given to the view wrappers, with the settings of the wrapper's view.
// Leaves the new calendar in m_calendar, where the event filter and the next rebuild look for it.
QWidget* EventCalendarWidget::buildCalendar(const EventCalendarViewSettings& viewSettings) {
    CalendarComponentSettings settings;
    settings.initialView = CalendarViewKind::month;
    settings.firstDayOfWeek = 1;
    settings.locale = BuildContextX::l10n(this).locale();
    // Falls back from the selected date to the displayed one and then to now, so the calendar
    // starts with some day selected.
    settings.initialSelectedDate = m_controller->selectedDate()  ? m_controller->selectedDate()
                                   : m_controller->displayDate() ? m_controller->displayDate()
                                                                 : std::optional<QDateTime>(AppTime::now());
    // Order matters: the wrapper's settings can replace the defaults above, while the assignments
    // below have the last word.
    viewSettings.applyTo(settings);
    settings.initialScrollOffset = m_keptScroll;
    const bool mobile = isMobile();
    if (mobile) {
        // The narrow layouts have no command bar above the calendar: the
        // calendar's own bar moves and picks dates.
        const QString pattern = dateSkeletonPattern(DateSkeleton::yMMMM, settings.locale);
        settings.headerDateFormat = pattern.isEmpty() ? QStringLiteral("MMMM y") : pattern;
        settings.headerHeight = kMobileHeaderHeight;
        settings.allowViewNavigation = true;
        settings.showCurrentTimeIndicator = true;
        settings.showDatePickerButton = true;
        settings.showTodayButton = true;
        settings.showWeekNumber = true;
        settings.showNavigationArrow = m_view == CalendarViewKind::month;
    }
    // The paint callback captures a guarded pointer and a shared reference to the images instead
    // of this widget. Once the controller is gone it paints as for the month view.
    QPointer<CalendarController> controller = m_controller;
    settings.appointmentBuilder = [controller, mobile, images = m_tileImages](
                                      QPainter& painter, const CalendarAppointmentDetails& details) {
        images->paint(painter, details,
                      controller ? controller->view().value_or(CalendarViewKind::month)
                                 : CalendarViewKind::month,
                      1.0, mobile);
    };
    settings.appointmentToolTip = [this](const CalendarAppointmentDetails& details) {
        return details.appointments.isEmpty() ? QString()
                                              : EventAppointmentTile::toolTipText(
                                                    details.appointments.first(), BuildContextX::l10n(this));
    };
    settings.onTap = [this](const CalendarTapDetails& details) {
        if (details.element == CalendarElement::appointment && !details.appointments.isEmpty())
            openAppointment(details.appointments.first());
    };
    // Held presses do nothing in the month view; elsewhere openFreeSlot() decides whether the spot
    // is free.
    settings.onLongPress = [this](const CalendarTapDetails& details) {
        if (m_controller && m_controller->view() != CalendarViewKind::month)
            openFreeSlot(details);
    };
    if (doubleTapsHandled()) {
        settings.onDoubleTap = [this](const CalendarTapDetails&) {
            // Taking the hit out and clearing it in one step keeps a later double tap from opening
            // a spot that was hit earlier.
            const auto pending = std::exchange(m_pendingDoubleTap, std::nullopt);
            if (pending && m_controller && m_controller->view())
                if (*m_controller->view() != CalendarViewKind::schedule)
                    openFreeSlot(*pending);
        };
    }
    settings.onSelectionChanged = [this](const std::optional<QDateTime>& date) { onSelectionChanged(date); };
    // Captured by value, because m_view may have moved on by the time this calendar reports.
    const CalendarViewKind buildView = m_view;
    settings.onViewChanged = [this, buildView](const QList<QDateTime>& dates) {
        onViewChanged(buildView, dates);
    };
    auto* calendar = new CalendarComponent(m_controller, m_source, std::move(settings));
    if (doubleTapsHandled())
        calendar->installEventFilter(this);
    m_calendar = calendar;
    return calendar;
}

// Watches without consuming: the result comes from the base class, so the calendar still gets its
// own double click. The hit is stored here and used by the onDoubleTap handler; leaving the
// calendar discards it.
bool EventCalendarWidget::eventFilter(QObject* watched, QEvent* event) {
    // The pointer-down of a double tap: what lies there is what it opens.
    if (watched == m_calendar && m_controller) {
        if (event->type() == QEvent::MouseButtonDblClick)
            m_pendingDoubleTap = m_controller->hitTest(static_cast<QMouseEvent*>(event)->position());
        else if (event->type() == QEvent::Leave)
            m_pendingDoubleTap.reset();
    }
    return QWidget::eventFilter(watched, event);
}

void EventCalendarWidget::openAppointment(const AppointmentModel& appointment) {
    openAppointmentEditor(m_scope, this, {.appointmentId = appointment.id});
}

void EventCalendarWidget::openFreeSlot(const CalendarTapDetails& details) {
    if (details.element != CalendarElement::calendarCell || !details.date.isValid())
        return;
    // A month cell stands for a whole day and takes a new appointment even when it has some; in
    // the other views an occupied spot is refused.
    if (m_controller->view() != CalendarViewKind::month && !details.appointments.isEmpty())
        return;
    openNewAppointment(details.date);
}

void EventCalendarWidget::openNewAppointment(const QDateTime& date) {
    const QDateTime start = AppTime::fromWallClock(date);
    // In the day and week grids a new appointment lasts an hour, so 10:00 ends at 11:00. In the
    // month and schedule views the end equals the start.
    const QDateTime end = isTimeGrid(m_controller->view()) ? start.addSecs(3600) : start;
    openAppointmentEditor(m_scope, this, {.appointmentId = 0, .startDate = start, .endDate = end});
}

void EventCalendarWidget::onSelectionChanged(const std::optional<QDateTime>& selected) {
    if (!selected || !m_main.state().hasValue())
        return;
    const QDateTime date = AppTime::fromWallClock(*selected);
    // Read now and carried along, so that the posted work uses the view in which the day was
    // selected even if it changes meanwhile.
    const std::optional<CalendarViewKind> view = m_controller->view();
    postToUi(this, [this, date, view] {
        EventsCommandBarController* bar =
            m_scope.read(eventsCommandBarControllerProvider, m_tenantId).controller();
        showPickerDate(m_scope, *bar, date, view);
        const auto action = bar->getActionByKey(EventContentCommandKey::calendarDatePicker);
        if (action && action->onDatePicked)
            action->onDatePicked(date);
    });
}

// Takes a calendar's report of its visible dates. Storing it needs a rebuild, and the rebuilt
// calendar may report again; the comparison of first and last date ends that circle when the same
// range comes back.
void EventCalendarWidget::onViewChanged(CalendarViewKind buildView, const QList<QDateTime>& reported) {
    if (reported.isEmpty())
        return;
    const CalendarViewKind view = m_controller && m_controller->view() ? *m_controller->view() : buildView;
    // A weak reference, so that waiting work does not keep an outdated token alive.
    std::weak_ptr<int> token = m_viewToken;
    QList<QDateTime> dates;
    for (const QDateTime& d : reported)
        dates.append(AppTime::fromWallClock(d));
    postToUi(this, [this, view, token, dates] {
        // The view alone is not enough: after week, day and week again it matches, but the token
        // has been replaced twice, so the first week's report is dropped.
        if (m_view != view || token.expired() || token.lock() != m_viewToken)
            return;
        const auto stored = m_visible->find(view);
        if (stored != m_visible->end() && !stored->second.isEmpty() &&
            stored->second.first() == dates.first() && stored->second.last() == dates.last())
            return;
        // The map is const once published, so a copy is changed and swapped in. A reference from
        // visibleDates() should not be kept across this point, as the old map may end here.
        auto next = std::make_shared<std::map<CalendarViewKind, QList<QDateTime>>>(*m_visible);
        (*next)[view] = dates;
        m_visible = std::move(next);
        rebuild();
    });
}

} // namespace orv
