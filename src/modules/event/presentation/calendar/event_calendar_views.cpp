/*
 * Wraps a calendar component, made by a builder callback, in the frame each view needs: a week
 * rail or heading, a size that fits the appointments, and for the month its own click handling.
 * The time grid and the month fetch the visible entries on a resize, measure them, and make a new
 * component only when a setting derived from the measurement changes; otherwise the existing one
 * stays. The desktop month also maps mouse positions back to cells, using the geometry its layout
 * pass has set. The agenda builds its component once, since its row height depends on the text
 * scale alone.
 */
#include "modules/event/presentation/calendar/event_calendar_views.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/presentation/calendar/event_calendar_week_label.h"
#include "modules/event/presentation/calendar/event_month_cell.h"

namespace orv {
namespace {

constexpr int kRailWidth = 28;
constexpr int kHeaderHeight = 40; // beside the calendar's weekday header

// The last instant of a date's day.
QDateTime endOfDay(const QDateTime& date) {
    // Steps to the next day's start and back one millisecond, so the range asked of the data
    // source ends inside the date's own day.
    return AppDate::addDays(AppDate::dateOnly(date), 1).addMSecs(-1);
}

// The floor of 18 holds up to a text scale of 1.25; above that the line grows with the text.
double oneLine(double textScale) {
    return std::max(18.0, 14.4 * textScale);
}

// A column with the week heading on top, for the narrow layouts.
QVBoxLayout* headedColumn(QWidget* view, const QList<QDateTime>& dates) {
    auto* column = new QVBoxLayout(view);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    column->addWidget(new EventCalendarWeekHeading(dates, view));
    return column;
}

} // namespace

// Both arrangements end in relayout(), which adds the component to the layout of m_calendarBox, so
// the box and its layout must exist before that call. The first component is therefore made here,
// and later resizes may replace it.
EventTimeGridView::EventTimeGridView(CalendarViewKind view, QList<QDateTime> visibleDates,
                                     std::shared_ptr<const ExtendedAppointmentDataSource> dataSource,
                                     CalendarBuilder builder, double textScale, bool mobile, QWidget* parent)
    : QWidget(parent), m_view(view), m_dates(std::move(visibleDates)), m_dataSource(std::move(dataSource)),
      m_builder(std::move(builder)), m_scale(textScale), m_mobile(mobile) {
    if (m_mobile) {
        QVBoxLayout* column = headedColumn(this, m_dates);
        m_calendarBox = new QWidget(this);
        auto* box = new QVBoxLayout(m_calendarBox);
        box->setContentsMargins(0, 0, 0, 0);
        column->addWidget(m_calendarBox, 1);
        relayout();
        return;
    }
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* rail = new QWidget(this);
    rail->setObjectName(QStringLiteral("time-grid-week-rail"));
    rail->setFixedWidth(kRailWidth);
    auto* railColumn = new QVBoxLayout(rail);
    railColumn->setContentsMargins(0, 0, 0, 0);
    railColumn->setSpacing(0);
    // Starts the week label below the weekday header, level with the top of the grid.
    railColumn->addSpacing(kHeaderHeight);
    if (!m_dates.isEmpty())
        railColumn->addWidget(
            new EventCalendarWeekLabel(m_dates.first(), m_dates.last(), std::nullopt, rail));
    row->addWidget(rail);
    m_calendarBox = new QWidget(this);
    auto* box = new QVBoxLayout(m_calendarBox);
    box->setContentsMargins(0, 0, 0, 0);
    row->addWidget(m_calendarBox, 1);
    relayout();
}

void EventTimeGridView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

// Measures the entries for the present width and replaces the component only if the hour height
// came out different. Without dates or a data source nothing is built.
void EventTimeGridView::relayout() {
    if (m_dates.isEmpty() || !m_dataSource)
        return;
    const QList<CalendarEntry> entries =
        m_dataSource->visibleAppointments(m_dates.first(), endOfDay(m_dates.last()));
    // Overlapping entries share a day's column, so a tile's width is the day's width divided by
    // the highest overlap. In a desktop week 798 wide with two at once: (798 - 28 - 70) / 14 = 50,
    // and texts are then measured at the least width of 40.
    const int concurrent = EventCalendarLayout::concurrentCount(entries);
    const int days = m_view == CalendarViewKind::day ? 1 : m_view == CalendarViewKind::workWeek ? 5 : 7;
    const double calendarWidth = m_mobile ? width() : width() - kRailWidth;
    // Read before m_measured is overwritten, since the comparison below needs the height the
    // present component was made with.
    const double before = m_measured.hourHeight;
    m_measured = EventCalendarLayout::measure(entries, layoutDirection(), m_scale, m_dates,
                                              (calendarWidth - 70) / (days * concurrent));
    if (m_calendar && before == m_measured.hourHeight)
        return;
    EventCalendarViewSettings settings;
    settings.timeSlots = EventCalendarViewSettings::defaultTimeSlots(m_measured.hourHeight);
    // Deleting the widget also takes it out of the box's layout and clears the QPointer, so
    // without a builder m_calendar stays null.
    delete m_calendar;
    m_calendar = m_builder ? m_builder(settings) : nullptr;
    if (m_calendar)
        m_calendarBox->layout()->addWidget(m_calendar);
    // Below the heading, at least 100 high.
    if (m_mobile)
        m_calendarBox->setMinimumHeight(std::max(100, height() - EventCalendarWeekHeading::kHeight));
}

// Only sets up the containers. The component is made by the first relayout(), which the event
// filter runs when the watched widget gets its size; the filter must therefore be installed on the
// box or on the scroll area's viewport.
EventMonthView::EventMonthView(QList<QDateTime> visibleDates,
                               std::shared_ptr<const ExtendedAppointmentDataSource> dataSource,
                               CalendarController* controller,
                               std::function<void(const QDateTime&)> newAppointment, CalendarBuilder builder,
                               double textScale, const AppClock* clock, bool mobile, QWidget* parent)
    : QWidget(parent), m_visible(std::move(visibleDates)), m_dataSource(std::move(dataSource)),
      m_controller(controller), m_newAppointment(std::move(newAppointment)), m_builder(std::move(builder)),
      m_scale(textScale), m_clock(clock), m_mobile(mobile) {
    if (m_mobile) {
        QVBoxLayout* column = headedColumn(this, m_visible);
        m_mobileBox = new QWidget(this);
        m_mobileBox->setObjectName(QStringLiteral("month-viewport"));
        m_mobileBox->installEventFilter(this);
        column->addWidget(m_mobileBox, 1);
        return;
    }
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    m_scroll = new QScrollArea(this);
    m_scroll->setFrameShape(QFrame::NoFrame);
    m_scroll->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // Keeping the bar always visible makes the viewport's width independent of the content's
    // height. relayout() changes that height in answer to a viewport resize and would otherwise be
    // able to trigger itself.
    m_scroll->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOn);
    m_viewport = new QWidget;
    m_viewport->setObjectName(QStringLiteral("month-viewport"));
    m_rail = new QWidget(m_viewport);
    m_rail->setObjectName(QStringLiteral("month-week-rail"));
    m_clip = new QWidget(m_viewport); // cuts off the component's rows below the month
    m_scroll->setWidget(m_viewport);
    // Sized by the space inside the scroll area (the scrollbar stays).
    m_scroll->viewport()->installEventFilter(this);
    column->addWidget(m_scroll);
}

double EventMonthView::line() const {
    return oneLine(m_scale);
}

// Relies on relayout() having checked the dates and the data source. Entries are measured without
// texts, as only the number per day is used here.
void EventMonthView::relayoutMobile() {
    // All six weeks; each cell shows as many dots as its row holds.
    m_rows = 6;
    const QList<CalendarEntry> entries =
        m_dataSource->visibleAppointments(m_visible.first(), endOfDay(m_visible.last()));
    const double width = m_mobileBox->width();
    const EventCalendarLayout measured =
        EventCalendarLayout::measure(entries, layoutDirection(), m_scale, m_visible, (width - 32) / 7, false);
    const double lineHeight = line() + 6;
    m_viewportHeight = std::max(100, m_mobileBox->height());
    // Takes what the busiest day needs or what a row can hold, whichever is more. With a height of
    // 640 and lines of 24, a row is 100 high, (100 - 36) / 24 is 2.67, and so the count is 3.
    const int count =
        std::max(measured.maxAppointmentsPerDay,
                 int(std::ceil(((m_viewportHeight - kHeaderHeight) / m_rows - 36) / lineHeight)));
    if (!m_calendar || count != m_displayCount) {
        m_displayCount = count;
        EventCalendarViewSettings settings;
        settings.month.appointmentsPerCell = count;
        settings.month.display = MonthSettings::Display::indicators;
        settings.month.showAgenda = true;
        settings.month.agendaHeight = 300;
        settings.month.agendaItemHeight = lineHeight;
        delete m_calendar;
        m_calendar = m_builder ? m_builder(settings) : nullptr;
        if (m_calendar) {
            // setParent() hides a widget, so show() must follow it.
            m_calendar->setParent(m_mobileBox);
            m_calendar->show();
        }
    }
    if (m_calendar)
        m_calendar->setGeometry(0, 0, int(width), qCeil(m_viewportHeight));
}

// Computes rows, then height, then the count per cell, and only then places the widgets; each step
// uses the result of the one before. A resize that leaves the count alone just moves and sizes the
// existing component.
void EventMonthView::relayout() {
    if (m_visible.isEmpty() || !m_dataSource)
        return;
    if (m_mobile) {
        relayoutMobile();
        return;
    }
    const int available = m_scroll->viewport()->width();
    // The visible dates may begin in the month before, so the date in the middle tells which month
    // is shown.
    const QDate middle = AppDate::calendarDate(m_visible[m_visible.size() / 2]);
    const QDate lastDay = QDate(middle.year(), middle.month(), 1).addMonths(1).addDays(-1);
    const qint64 span = AppDate::calendarDayDifference(
        AppTime::dateTime(lastDay.year(), lastDay.month(), lastDay.day()), m_visible.first());
    // The week holding the month's last day is the last row. If the view starts two days before a
    // 31-day month, that day lies 32 days after the first, and 32 / 7 + 1 gives 5 rows. The upper
    // bound keeps the rows within the dates supplied.
    m_rows = int(std::clamp<qint64>(span / 7 + 1, 1, m_visible.size() / 7));
    const QList<QDateTime> dates = m_visible.mid(0, m_rows * 7);
    const QList<CalendarEntry> entries =
        m_dataSource->visibleAppointments(dates.first(), endOfDay(dates.last()));
    const double width = available - kRailWidth;
    const EventCalendarLayout measured =
        EventCalendarLayout::measure(entries, layoutDirection(), m_scale, dates, (width - 32) / 7, false);
    const double lineHeight = line() + 6;
    // Fills the space, or grows beyond it and scrolls when the busiest day needs more. Five rows
    // with four entries at 24 each need 5 * (96 + 36) + 40 = 700.
    m_viewportHeight =
        std::max<double>(m_scroll->viewport()->height(),
                         m_rows * (measured.maxAppointmentsPerDay * lineHeight + 36) + kHeaderHeight);
    // Spare height is used for more entries: at 1000 high with five rows, a row has 156 left for
    // entries, which gives 7 even if the busiest day has four.
    const int count =
        std::max(measured.maxAppointmentsPerDay,
                 int(std::ceil(((m_viewportHeight - kHeaderHeight) / m_rows - 36) / lineHeight)));
    const double rowHeight = (m_viewportHeight - kHeaderHeight) / m_rows;

    m_viewport->setFixedSize(available, qCeil(m_viewportHeight));
    m_rail->setGeometry(0, 0, kRailWidth, qCeil(m_viewportHeight));
    m_clip->setGeometry(kRailWidth, 0, int(width), qCeil(m_viewportHeight));
    // Must come after m_rows and m_viewportHeight are set, because the labels' height and position
    // are computed from both.
    rebuildRail(dates);

    if (!m_calendar || count != m_displayCount) {
        m_displayCount = count;
        EventCalendarViewSettings settings;
        settings.month.appointmentsPerCell = count;
        settings.month.headerHeight = kHeaderHeight; // the rail's labels line up with the rows
        // Captures the view itself and reads m_displayCount at each paint. The component hangs
        // below m_clip and so does not outlive the view through normal ownership.
        settings.monthCellBuilder = [this](QPainter& painter, const CalendarMonthCellDetails& details) {
            EventMonthCell(details, m_controller, m_displayCount, {}, m_clock)
                .paintCell(painter, details.bounds, this);
        };
        delete m_calendar;
        m_calendar = m_builder ? m_builder(settings) : nullptr;
        if (m_calendar) {
            m_calendar->setParent(m_clip);
            // Lets eventFilter() see presses before the component does.
            m_calendar->installEventFilter(this);
            m_calendar->show();
        }
    }
    // The component is given the height of six rows even when the month has fewer, so its row
    // height equals the rail's. With rows of 132 it is 832 high inside a clip of 700, which hides
    // the sixth row.
    if (m_calendar)
        m_calendar->setGeometry(0, 0, int(width), qRound(rowHeight * 6 + kHeaderHeight));
}

// Throws the old labels away and makes one per row, reading seven dates for each, so dates must
// hold at least 7 * m_rows entries.
void EventMonthView::rebuildRail(const QList<QDateTime>& dates) {
    qDeleteAll(m_rail->findChildren<EventCalendarWeekLabel*>(Qt::FindDirectChildrenOnly));
    const double rowHeight = (m_viewportHeight - kHeaderHeight) / m_rows;
    for (int i = 0; i < m_rows; ++i) {
        auto* label = new EventCalendarWeekLabel(dates[7 * i], dates[7 * i + 6], rowHeight, m_rail);
        label->move(0, qRound(kHeaderHeight + i * rowHeight));
        label->show();
    }
}

// Inverts the six-row geometry set by relayout(). On a component 700 wide and 832 high, the point
// (250, 310) lies in column 2 and row 2, which is date index 16. The header, the clipped rows and
// positions past the last date give no cell, and bounds is written only when a cell is found.
std::optional<CalendarMonthCellDetails> EventMonthView::cellAt(QPointF position, QRectF* bounds) const {
    auto* component = m_calendar.data();
    if (!component)
        return std::nullopt;
    const double cellWidth = component->width() / 7.0;
    const double cellHeight = (component->height() - kHeaderHeight) / 6.0;
    if (cellWidth <= 0 || cellHeight <= 0 || position.y() < kHeaderHeight || position.x() < 0)
        return std::nullopt;
    // A position on the right edge would give column 7, so it is held to the last column.
    const int column = std::min(6, int(position.x() / cellWidth));
    const int row = int((position.y() - kHeaderHeight) / cellHeight);
    if (row >= m_rows || 7 * row + column >= m_visible.size())
        return std::nullopt;
    const QDateTime day = m_visible[7 * row + column];
    *bounds = QRectF(column * cellWidth, kHeaderHeight + row * cellHeight, cellWidth, cellHeight);
    CalendarMonthCellDetails details;
    details.date = day;
    details.bounds = *bounds;
    details.visibleDates = m_visible;
    // The day's entries are fetched afresh and turned back into appointments through their source
    // index.
    for (const CalendarEntry& e : m_dataSource->visibleAppointments(AppDate::dateOnly(day), endOfDay(day)))
        details.appointments.append(m_dataSource->convertEntry(e.sourceIndex, e));
    return details;
}

// Returning true keeps an event from the watched widget; false lets it through. Resizes are always
// passed on after the relayout, and only a click handled here for a month cell is kept.
bool EventMonthView::eventFilter(QObject* watched, QEvent* event) {
    // The component's own month cells take the narrow layouts' taps.
    if (m_mobile) {
        if (watched == m_mobileBox && event->type() == QEvent::Resize)
            relayout();
        return false;
    }
    if (watched == m_scroll->viewport() && event->type() == QEvent::Resize) {
        relayout();
        return false;
    }
    if (watched != m_calendar.data() ||
        (event->type() != QEvent::MouseButtonPress && event->type() != QEvent::MouseButtonDblClick))
        return QWidget::eventFilter(watched, event);
    auto* mouse = static_cast<QMouseEvent*>(event);
    QRectF bounds;
    // Other buttons give no cell, so their presses reach the component untouched.
    const auto details =
        mouse->button() == Qt::LeftButton ? cellAt(mouse->position(), &bounds) : std::nullopt;
    if (!details)
        return false;
    // A short-lived cell that is never shown: it is built with the same details and count as the
    // painted one, so its label rectangle agrees with what is on screen. Unlike the painted cell
    // it gets m_newAppointment, since it has to act on the double click.
    EventMonthCell cell(*details, m_controller, m_displayCount, m_newAppointment, m_clock);
    cell.resize(bounds.size().toSize());
    if (event->type() == QEvent::MouseButtonDblClick) {
        // Only on the cell: a double click on an appointment is the calendar's.
        if (const auto hit = m_controller ? m_controller->hitTest(mouse->position()) : std::nullopt;
            hit && hit->element == CalendarElement::appointment)
            return false;
        cell.doubleClick();
        return true;
    }
    // The label's rectangle is worked out from the cell's size alone, so the position must be made
    // relative to the cell's corner first.
    const QPointF inCell = mouse->position() - bounds.topLeft();
    if (!cell.hiddenLabelRect(bounds.size(), this).contains(inCell))
        return false;
    // Taken at the press, so that the calendar sees no tap of its own.
    cell.goToDayView();
    return true;
}

// Needs no resize handling: the component sits in the layout and its item height does not depend
// on the width. Without a builder the view stays empty.
EventAgendaView::EventAgendaView(CalendarBuilder builder, double textScale, bool mobile, QWidget* parent)
    : QWidget(parent) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    EventCalendarViewSettings settings;
    settings.schedule.itemHeight = itemHeight(textScale, mobile);
    settings.schedule.showEmptyWeeks = true;
    m_calendar = builder ? builder(settings) : nullptr;
    if (m_calendar)
        column->addWidget(m_calendar);
}

// At scale 1 the narrow layouts would need 55.2 + 12 = 67.2 and get the floor of 72; at 1.5 they
// get 94.8. The desktop line is 18 + 6 = 24 at scale 1.
double EventAgendaView::itemHeight(double textScale, bool mobile) {
    if (mobile)
        return std::max(72.0, 55.2 * textScale + 12);
    return oneLine(textScale) + 6;
}

} // namespace orv
