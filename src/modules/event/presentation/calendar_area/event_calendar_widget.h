#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QPointer>
#include <QWidget>

#include "modules/event/presentation/calendar/event_calendar_views.h"
#include "modules/event/state/calendar_controller.h"

class QStackedLayout;

namespace orv {

class AppScope;
class AppointmentTileImages;
class CalendarComponent;
class CalendarControllerHolder;
class EventsMainNotifier;

// The calendar area of the events module: the tenant's filtered
// appointments in the view its calendar controller holds. Taps open the
// editor of an appointment, double taps and held presses on a free slot a
// new one; selection and view reports keep the command bar in step.
class EventCalendarWidget : public QWidget {
    Q_OBJECT
public:
    EventCalendarWidget(AppScope& scope, int tenantId, QWidget* parent = nullptr);
    ~EventCalendarWidget() override;

    // The calendar's own bar on the narrow layouts.
    static constexpr double kMobileHeaderHeight = 50;

    CalendarViewKind currentView() const { return m_view; }
    // The dates the calendar last reported per view.
    const std::map<CalendarViewKind, QList<QDateTime>>& visibleDates() const { return *m_visible; }
    // The view wrapper shown; none while loading or after a failure.
    QWidget* content() const { return m_content; }
    CalendarComponent* calendar() const { return m_calendar; }

private:
    void attachController();
    void rebuild();
    QWidget* buildCalendar(const EventCalendarViewSettings& viewSettings);
    void openAppointment(const AppointmentModel& appointment);
    void openFreeSlot(const CalendarTapDetails& details);
    void openNewAppointment(const QDateTime& date);
    void onSelectionChanged(const std::optional<QDateTime>& date);
    void onViewChanged(CalendarViewKind buildView, const QList<QDateTime>& dates);
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool doubleTapsHandled() const;
    // The narrow layouts' arrangement (the scope's device type).
    bool isMobile() const;

    AppScope& m_scope;
    int m_tenantId;
    CalendarControllerHolder& m_holder;
    EventsMainNotifier& m_main;
    QPointer<CalendarController> m_controller;
    CalendarViewKind m_view = CalendarViewKind::month;
    std::optional<CalendarTapDetails> m_pendingDoubleTap;
    std::shared_ptr<const ExtendedAppointmentDataSource> m_source;
    // Kept across the calendar's rebuilds: most tiles come back unchanged.
    std::shared_ptr<AppointmentTileImages> m_tileImages;
    std::shared_ptr<const std::map<CalendarViewKind, QList<QDateTime>>> m_visible;
    // Made anew whenever the view changes; a report carrying an older one
    // came from a calendar of an earlier view.
    std::shared_ptr<int> m_viewToken;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_progress = nullptr;
    QWidget* m_failure = nullptr;
    QPointer<QWidget> m_content;
    QPointer<CalendarComponent> m_calendar;
    // The scroll of the calendar a rebuild replaced, for its successor of
    // the same view and days (a saved appointment must not scroll the week
    // back to midnight).
    double m_keptScroll = 0;
};

} // namespace orv
