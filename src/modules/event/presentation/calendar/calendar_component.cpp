/*
 * Draws a calendar in day, week, work week, month or schedule view and turns mouse input into
 * controller changes and callbacks. The controller holds display date, selected date and view; its
 * change signal leads to onControllerChanged, which lays out again, so navigation only has to set
 * the controller. relayout fills the layout of the current view, and painting, hit testing and
 * tooltips read that same layout. Layouts count from below the header bar and leave out the
 * scroll, so code that crosses into widget coordinates adds top() and, outside the month,
 * subtracts m_scroll.
 */
#include "modules/event/presentation/calendar/calendar_component.h"

#include <algorithm>

#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QRegularExpression>
#include <QStyleHints>
#include <QToolButton>
#include <QToolTip>
#include <QWheelEvent>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/services/calendar/calendar_texts.h"
#include "shared/controls/calendar/widgets/date_picker_dialogs.h"

namespace orv {
namespace {

const QColor kGridLine(0xDD, 0xDD, 0xDD);
const QColor kNonWorkingDay(0xF0, 0xF0, 0xF0);
const QColor kOutsideMonth(0xF5, 0xF5, 0xF5);
const QColor kSelection(0x1E, 0x90, 0xFF);
const QColor kHeaderText(0x44, 0x44, 0x44);
const QColor kFadedText(0xAA, 0xAA, 0xAA);
const QColor kNowLine(0xE5, 0x39, 0x35);

QColor qColor(Argb c) {
    return QColor(argbRed(c), argbGreen(c), argbBlue(c), argbAlpha(c));
}

QString formatDay(QDate day, const QString& pattern, const QLocale& locale) {
    return locale.toString(day, calendarFormatPattern(pattern));
}

// The plain drawing of an appointment area: its colour, a darker edge and
// the subject in black or white, whichever reads better.
void drawDefaultArea(QPainter& painter, const CalendarAppointmentDetails& area, Argb color) {
    const QColor fill = qColor(color);
    painter.fillRect(area.bounds, fill);
    painter.setPen(fill.darker(130));
    // A one-pixel outline reaches past the right and bottom of its rectangle, so both are drawn in
    // by one to keep the edge inside the area.
    painter.drawRect(area.bounds.adjusted(0, 0, -1, -1));
    if (area.appointments.isEmpty())
        return;
    painter.setPen(fill.lightnessF() > 0.55 ? Qt::black : Qt::white);
    painter.drawText(area.bounds.adjusted(3, 1, -3, -1), Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine,
                     area.appointments.first().name);
}

} // namespace

CalendarComponent::CalendarComponent(CalendarController* controller,
                                     std::shared_ptr<const CalendarDataSource> dataSource,
                                     CalendarComponentSettings settings, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_dataSource(std::move(dataSource)),
      m_settings(std::move(settings)), m_view(m_settings.initialView) {
    m_holdTimer.setSingleShot(true);
    m_holdTimer.setInterval(QGuiApplication::styleHints()->mousePressAndHoldInterval());
    connect(&m_holdTimer, &QTimer::timeout, this, [this] {
        // Set even when the press hit nothing or no handler exists, so that mouseReleaseEvent
        // takes the release as the end of a long press and not as a tap.
        m_longPressFired = true;
        if (const auto details = hitTest(m_pressPosition); details && m_settings.onLongPress)
            m_settings.onLongPress(*details);
    });

    // The controller's values win; what it lacks the calendar gives it.
    const QDateTime now = AppTime::now(AppClock::orCurrent(m_settings.clock));
    if (const auto view = m_controller->view())
        m_view = *view;
    // From here on the controller has a display date, which the selection default below
    // dereferences. The change signal is connected only after these setters, so they do not run
    // onControllerChanged before the first layout.
    m_controller->setDisplayDate(m_controller->displayDate().value_or(now));
    if (!m_controller->view())
        m_controller->setView(m_view);
    if (!m_controller->selectedDate())
        m_controller->setSelectedDate(m_settings.initialSelectedDate.value_or(*m_controller->displayDate()));
    if (m_settings.onSelectionChanged)
        m_settings.onSelectionChanged(m_controller->selectedDate());

    connect(m_controller, &CalendarController::propertyChanged, this,
            &CalendarComponent::onControllerChanged);
    // Hands the controller the steps forward and back and the hit test. They capture this widget,
    // so the destructor has to uninstall them.
    m_controller->install(this, {[this] { step(1); }, [this] { step(-1); },
                                 [this](QPointF position) { return hitTest(position); }});
    if (m_settings.headerHeight > 0)
        buildHeader();
    relayout();
    // Must follow relayout: the first layout finds new days and sets the scroll to 0. Only the
    // lower end is limited here; the upper limit is applied with the next wheel turn.
    m_scroll = std::max(0.0, m_settings.initialScrollOffset);
}

void CalendarComponent::buildHeader() {
    m_header = new QWidget(this);
    m_header->setObjectName(QStringLiteral("calendar-header"));
    m_header->setGeometry(0, 0, width(), int(top()));
    auto* row = new QHBoxLayout(m_header);
    row->setContentsMargins(8, 0, 8, 0);
    row->setSpacing(4);
    // Icon-only buttons: the name shows as tooltip and is what a screen
    // reader says, in the language of the moment.
    using Text = QString (*)(const AppLocalizations&);
    const auto button = [this](const char* name, const char* icon, Text text, std::function<void()> pressed) {
        auto* b = new QToolButton(m_header);
        b->setObjectName(QString::fromLatin1(name));
        b->setAutoRaise(true);
        b->setIcon(materialIcon(QString::fromLatin1(icon), 20, kHeaderText));
        b->setIconSize(QSize(20, 20));
        bindUi(b, [b, text] {
            const QString label = text(BuildContextX::l10n(b));
            b->setToolTip(label);
            b->setAccessibleName(label);
        });
        connect(b, &QToolButton::clicked, this, std::move(pressed));
        return b;
    };
    if (m_settings.showNavigationArrow) {
        row->addWidget(
            button("calendar-previous", "chevron_left", &CalendarTexts::previous, [this] { step(-1); }));
        row->addWidget(button("calendar-next", "chevron_right", &CalendarTexts::next, [this] { step(1); }));
    }
    auto* title = new QLabel(m_header);
    title->setObjectName(QStringLiteral("calendar-header-title"));
    QFont font = title->font();
    font.setPointSize(14);
    title->setFont(font);
    row->addWidget(title, 1);
    if (m_settings.showDatePickerButton)
        row->addWidget(
            button("calendar-date-picker", "date_range", &CalendarTexts::pickDate, [this] { pickDate(); }));
    if (m_settings.showTodayButton)
        row->addWidget(button("calendar-today", "today", &CalendarTexts::today, [this] {
            // Moves only the display date; the selected day stays, unlike in pickDate, which sets
            // both.
            m_controller->setDisplayDate(AppTime::now(AppClock::orCurrent(m_settings.clock)));
        }));
    m_header->show();
}

void CalendarComponent::updateHeader() {
    if (!m_header)
        return;
    m_header->setGeometry(0, 0, width(), int(top()));
    // Finds the arrows by the object names given in buildHeader, so a rename there has to be made
    // here too. They show in the month view alone; with showNavigationArrow off the search finds
    // none and nothing happens.
    for (QToolButton* arrow : m_header->findChildren<QToolButton*>(
             QRegularExpression(QStringLiteral("^calendar-(previous|next)$"))))
        arrow->setVisible(m_view == CalendarViewKind::month);
    if (auto* title = m_header->findChild<QLabel*>(QStringLiteral("calendar-header-title")))
        title->setText(formatDay(displayDay(), m_settings.headerDateFormat, m_settings.locale));
}

void CalendarComponent::pickDate() {
    DatePickerOptions options;
    options.initial = displayDay();
    options.clock = m_settings.clock;
    showDatePickerDialog(this, options, [this](std::optional<QDateTime> picked) {
        if (!picked || !m_controller)
            return;
        m_controller->setSelectedDate(*picked);
        m_controller->setDisplayDate(*picked);
        // A change of selection in the controller only redraws the calendar, so the code that
        // changes it has to tell the handler itself. mouseReleaseEvent does the same.
        if (m_settings.onSelectionChanged)
            m_settings.onSelectionChanged(*picked);
    });
}

// Gives the line in widget coordinates, or a null line when the indicator is off, the view has no
// hours or today is not among the shown days; paintTimeGrid checks for that.
QLineF CalendarComponent::currentTimeLine() const {
    if (!m_settings.showCurrentTimeIndicator || m_view == CalendarViewKind::month ||
        m_view == CalendarViewKind::schedule)
        return {};
    const QDateTime now = AppTime::inAppZone(AppTime::now(AppClock::orCurrent(m_settings.clock)));
    const int d = int(m_timeGrid.days.indexOf(now.date()));
    if (d < 0)
        return {};
    // The grid counts from below the bar and knows no scroll: at 09:30, minute 570, a grid y of
    // 700 with a top of 40 and a scroll of 200 gives 540.
    const double y = m_timeGrid.yOfMinute(now.time().hour() * 60 + now.time().minute()) + top() - m_scroll;
    return QLineF(m_timeGrid.xOfDay(d), y, m_timeGrid.xOfDay(d) + m_timeGrid.dayWidth, y);
}

QList<std::pair<QRectF, int>> CalendarComponent::weekNumbers() const {
    QList<std::pair<QRectF, int>> out;
    if (!m_settings.showWeekNumber)
        return out;
    if (m_view == CalendarViewKind::month) {
        // One number for each full row of seven: 42 cells give six, at 0, 7, 14 and so on to 35.
        // Each is the ISO week of the row's first day.
        for (int i = 0; i + 6 < m_month.days.size(); i += 7) {
            const QRectF cell = m_month.cellRect(i);
            out.append({QRectF(cell.x() + 2, cell.bottom() - 14 + top(), cell.width() - 4, 12),
                        m_month.days[i].weekNumber()});
        }
    } else if (m_view != CalendarViewKind::schedule && !m_timeGrid.days.isEmpty()) {
        // In the day header row, which stays while the hours scroll.
        out.append({QRectF(0, top(), m_timeGrid.settings.timeRulerWidth, m_timeGrid.settings.headerHeight),
                    m_timeGrid.days.first().weekNumber()});
    }
    return out;
}

CalendarComponent::~CalendarComponent() {
    if (m_controller)
        m_controller->uninstall(this);
}

CalendarViewKind CalendarComponent::view() const {
    return m_view;
}

QList<QDateTime> CalendarComponent::visibleDates() const {
    QList<QDateTime> dates;
    dates.reserve(m_days.size());
    for (QDate d : m_days)
        dates.append(dateAt(d, 0));
    return dates;
}

QDate CalendarComponent::displayDay() const {
    return AppDate::calendarDate((m_controller ? m_controller->displayDate() : std::nullopt)
                                     .value_or(AppTime::now(AppClock::orCurrent(m_settings.clock))));
}

// minute counts from midnight: 570 gives 09:30, 0 the start of the day.
QDateTime CalendarComponent::dateAt(QDate day, int minute) const {
    return AppTime::dateTime(day.year(), day.month(), day.day(), minute / 60, minute % 60);
}

void CalendarComponent::onControllerChanged(CalendarController::Property property) {
    // A new selection changes no visible day, so it needs no report and, outside the month with
    // its agenda, no new layout.
    if (property == CalendarController::Property::selectedDate) {
        // The day list below the month follows the selection.
        if (m_view == CalendarViewKind::month && m_settings.month.showAgenda)
            relayout();
        update();
        return;
    }
    if (property == CalendarController::Property::view && m_controller->view())
        m_view = *m_controller->view();
    relayout();
    // While hidden nothing is reported; showEvent makes up for it.
    if (isVisible())
        reportVisibleDates();
}

void CalendarComponent::step(int direction) {
    // Sets the controller only; the new layout and the report follow from its change signal.
    // direction is 1 for forward and -1 for back.
    m_controller->setDisplayDate(dateAt(movedDisplayDate(m_view, displayDay(), direction), 0));
}

void CalendarComponent::relayout() {
    const QList<QDate> days = visibleDays(m_view, displayDay(), m_settings.firstDayOfWeek);
    // Other days start at the top, while a resize or another change that leaves the days alone
    // keeps the scroll position.
    if (days != m_days)
        m_scroll = 0;
    m_days = days;
    // first() and last() need a non-empty list, so visibleDays has to give at least one day.
    const QList<CalendarEntry>& entries = m_dataSource->entriesForDays(m_days.first(), m_days.last());
    // Fills only the layout of the current view; the others keep what they last held, so code that
    // reads a layout has to check m_view first.
    switch (m_view) {
    case CalendarViewKind::day:
    case CalendarViewKind::week:
    case CalendarViewKind::workWeek:
        m_timeGrid = layoutTimeGrid(m_days, entries, m_settings.timeSlots, width());
        break;
    case CalendarViewKind::month:
        // The month is fitted to the height below the bar, at least 0, where the other views get
        // only a width and can be scrolled. An invalid date stands for no selection.
        m_month = layoutMonth(m_days, displayDay(), entries, m_settings.month,
                              QSizeF(width(), std::max(0.0, height() - top())),
                              m_controller && m_controller->selectedDate()
                                  ? AppDate::calendarDate(*m_controller->selectedDate())
                                  : QDate());
        break;
    case CalendarViewKind::schedule:
        m_schedule = layoutSchedule(m_days, entries, m_settings.schedule, width());
        break;
    }
    updateHeader();
    update();
}

void CalendarComponent::reportVisibleDates() {
    if (m_days == m_reportedDays)
        return;
    // Kept before the call: a handler that leads back here with the same days then ends at the
    // check above instead of reporting again.
    m_reportedDays = m_days;
    if (m_settings.onViewChanged)
        m_settings.onViewChanged(visibleDates());
}

CalendarTapDetails CalendarComponent::detailsOf(const HitResult& hit) const {
    CalendarTapDetails details{dateAt(hit.day, hit.minute), hit.element, {}};
    for (const CalendarEntry& e : hit.entries)
        details.appointments.append(m_dataSource->convertEntry(e.sourceIndex, e));
    return details;
}

std::optional<CalendarTapDetails> CalendarComponent::hitTest(QPointF at) const {
    if (at.y() < top())
        return std::nullopt;
    const QPointF position(at.x(), at.y() - top());
    // With a top of 40, a scroll of 200 and a day header row of 60, a click at y 300 is looked up
    // at 460, while one at 70 falls in the row, where scrollAt gives 0, and stays at 30.
    const QPointF p(position.x(), position.y() + scrollAt(position.y()));
    std::optional<HitResult> hit;
    switch (m_view) {
    case CalendarViewKind::day:
    case CalendarViewKind::week:
    case CalendarViewKind::workWeek:
        hit = hitTimeGrid(m_timeGrid, p);
        break;
    case CalendarViewKind::month:
        hit = hitMonth(m_month, position);
        break;
    case CalendarViewKind::schedule:
        hit = hitSchedule(m_schedule, p);
        break;
    }
    if (!hit)
        return std::nullopt;
    return detailsOf(*hit);
}

// The bounds are in layout coordinates, which suits the translated painter in drawArea;
// appointmentAreas has to move them itself.
CalendarAppointmentDetails CalendarComponent::areaOf(const PlacedEntry& placed) const {
    return {dateAt(placed.day, 0),
            placed.rect,
            {m_dataSource->convertEntry(placed.entry.sourceIndex, placed.entry)}};
}

QList<CalendarAppointmentDetails> CalendarComponent::appointmentAreas() const {
    QList<CalendarAppointmentDetails> areas;
    // From layout to widget coordinates. Areas scrolled out of sight are listed too, so a caller
    // cannot take each one for visible.
    const QPointF offset(0, top() - m_scroll);
    auto add = [&](const PlacedEntry& p) {
        CalendarAppointmentDetails area = areaOf(p);
        area.bounds.translate(offset);
        areas.append(area);
    };
    switch (m_view) {
    case CalendarViewKind::day:
    case CalendarViewKind::week:
    case CalendarViewKind::workWeek:
        std::for_each(m_timeGrid.allDay.begin(), m_timeGrid.allDay.end(), add);
        std::for_each(m_timeGrid.timed.begin(), m_timeGrid.timed.end(), add);
        break;
    case CalendarViewKind::month:
        // Dots are left out, so an appointment shown only as a dot has no area here. The month
        // does not scroll, hence the shift by top() alone.
        for (const QList<PlacedEntry>* list : {&m_month.bars, &m_month.agendaRows})
            for (const PlacedEntry& p : *list) {
                CalendarAppointmentDetails area = areaOf(p);
                area.bounds.translate(0, top());
                areas.append(area);
            }
        break;
    case CalendarViewKind::schedule:
        for (const ScheduleRow& row : m_schedule.rows)
            if (row.entry)
                add({*row.entry, row.date, row.rect});
        break;
    }
    return areas;
}

void CalendarComponent::drawArea(QPainter& painter, const PlacedEntry& placed) const {
    const CalendarAppointmentDetails area = areaOf(placed);
    if (m_settings.appointmentBuilder) {
        // The builder comes from the settings and may change pen, font, clip or transform;
        // restoring keeps that from the entries drawn next.
        painter.save();
        m_settings.appointmentBuilder(painter, area);
        painter.restore();
    } else {
        drawDefaultArea(painter, area, placed.entry.color);
    }
}

void CalendarComponent::paintTimeGrid(QPainter& painter) const {
    const TimeGridLayout& g = m_timeGrid;
    const TimeSlotSettings& s = g.settings;
    const double right = g.xOfDay(int(g.days.size()));
    for (int d = 0; d < g.days.size(); ++d) {
        const double x = g.xOfDay(d);
        if (s.nonWorkingDays.contains(g.days[d].dayOfWeek()))
            painter.fillRect(QRectF(x, s.headerHeight, g.dayWidth, g.height - s.headerHeight),
                             kNonWorkingDay);
        painter.setPen(kGridLine);
        painter.drawLine(QPointF(x, s.headerHeight), QPointF(x, g.height));
    }
    // A slot of 0 or less would keep the loop below from ending, and 0 would also be a divisor
    // further down.
    const int slot = std::max(1, s.slotMinutes);
    // The end hour gets a line but no label: from 8 to 18 with 30-minute slots that is 21 lines,
    // from minute 480 to 1080, and ten labels, 8 to 17.
    for (int minute = s.startHour * 60; minute <= s.endHour * 60; minute += slot) {
        const double y = g.yOfMinute(minute);
        painter.setPen(kGridLine);
        painter.drawLine(QPointF(s.timeRulerWidth, y), QPointF(right, y));
        if (minute % 60 == 0 && minute < s.endHour * 60) {
            painter.setPen(kHeaderText);
            painter.drawText(QRectF(0, y, s.timeRulerWidth - 6, 16), Qt::AlignRight | Qt::AlignTop,
                             QTime(minute / 60, 0).toString(s.timeFormat));
        }
    }
    if (const auto selected = m_controller ? m_controller->selectedDate() : std::nullopt) {
        const QDate day = AppDate::calendarDate(*selected);
        const int d = int(g.days.indexOf(day));
        if (d >= 0) {
            const QTime t = AppTime::inAppZone(*selected).time();
            // Integer division rounds down to the slot's start: 09:50 is minute 590, and with
            // 30-minute slots 590 / 30 * 30 gives 570, so the frame stands at 09:30.
            const int minute = (t.hour() * 60 + t.minute()) / slot * slot;
            painter.setPen(QPen(kSelection, 2));
            painter.drawRect(
                QRectF(g.xOfDay(d) + 1, g.yOfMinute(minute) + 1, g.dayWidth - 2, s.slotHeight - 2));
        }
    }
    for (const PlacedEntry& p : g.allDay)
        drawArea(painter, p);
    for (const PlacedEntry& p : g.timed)
        drawArea(painter, p);
    // In widget coordinates; the painter stands at the grid's top.
    painter.save();
    // Takes back the shift of paintEvent, top() minus m_scroll, because currentTimeLine already
    // includes both. Drawn last, the line stays above the appointments.
    painter.translate(0, m_scroll - top());
    if (const QLineF now = currentTimeLine(); !now.isNull()) {
        painter.setPen(QPen(kNowLine, 2));
        painter.drawLine(now);
        painter.setBrush(kNowLine);
        painter.drawEllipse(now.p1(), 4, 4);
    }
    painter.restore();
}

void CalendarComponent::paintTimeGridHeader(QPainter& painter) const {
    const TimeGridLayout& g = m_timeGrid;
    const TimeSlotSettings& s = g.settings;
    for (int d = 0; d < g.days.size(); ++d) {
        const double x = g.xOfDay(d);
        painter.setPen(kHeaderText);
        painter.drawText(QRectF(x, 2, g.dayWidth, s.headerHeight / 2 - 2), Qt::AlignCenter,
                         formatDay(g.days[d], s.weekdayFormat, m_settings.locale));
        painter.drawText(QRectF(x, s.headerHeight / 2, g.dayWidth, s.headerHeight / 2 - 2), Qt::AlignCenter,
                         formatDay(g.days[d], s.dayFormat, m_settings.locale));
        painter.setPen(kGridLine);
        painter.drawLine(QPointF(x, 0), QPointF(x, s.headerHeight));
    }
    painter.setPen(kGridLine);
    painter.drawLine(QPointF(0, s.headerHeight), QPointF(g.xOfDay(int(g.days.size())), s.headerHeight));
    // Widget coordinates; the painter stands at the grid's top.
    painter.save();
    // weekNumbers already adds top(), so the painter's own shift is taken back, else the numbers
    // would stand too low by the height of the bar.
    painter.translate(0, -top());
    for (const auto& [rect, week] : weekNumbers()) {
        painter.setPen(kFadedText);
        painter.drawText(rect, Qt::AlignCenter, QString::number(week));
    }
    painter.restore();
}

void CalendarComponent::paintMonth(QPainter& painter, const QRectF& exposed) const {
    // What a cell or an appointment paints may reach a pixel beyond it.
    const auto shown = [&exposed](const QRectF& r) { return r.adjusted(-2, -2, 2, 2).intersects(exposed); };
    const MonthLayout& m = m_month;
    for (int c = 0; c < 7 && c < m.days.size(); ++c) {
        painter.setPen(kHeaderText);
        painter.drawText(QRectF(c * m.cellWidth, 0, m.cellWidth, m.settings.headerHeight), Qt::AlignCenter,
                         formatDay(m.days[c], m.settings.weekdayFormat, m_settings.locale));
    }
    const QList<QDateTime> visible = visibleDates();
    for (int i = 0; i < m.days.size(); ++i) {
        const QDate day = m.days[i];
        const QRectF cell = m.cellRect(i);
        if (!shown(cell))
            continue;
        const bool outside = day.month() != m.month.month() || day.year() != m.month.year();
        // A builder paints the whole cell, so the background, grid line and day number below are
        // skipped; selection, bars and dots still go on top of it.
        if (m_settings.monthCellBuilder) {
            CalendarMonthCellDetails details{dateAt(day, 0), cell, {}, visible};
            for (const CalendarEntry& e : m.entriesPerDay[i])
                details.appointments.append(m_dataSource->convertEntry(e.sourceIndex, e));
            painter.save();
            m_settings.monthCellBuilder(painter, details);
            painter.restore();
            continue;
        }
        if (outside)
            painter.fillRect(cell, kOutsideMonth);
        painter.setPen(kGridLine);
        painter.drawRect(cell);
        if (outside && !m.settings.showNeighbouringMonths)
            continue;
        painter.setPen(outside ? kFadedText : kHeaderText);
        painter.drawText(QRectF(cell.x() + 4, cell.y(), cell.width() - 8, m.settings.dayNumberHeight),
                         Qt::AlignLeft | Qt::AlignVCenter, QString::number(day.day()));
    }
    // After all cells, since a neighbour's fill or grid line would otherwise cover the frame; the
    // inset keeps the two-pixel pen within the cell.
    if (const auto selected = m_controller ? m_controller->selectedDate() : std::nullopt) {
        if (const int i = int(m.days.indexOf(AppDate::calendarDate(*selected))); i >= 0) {
            painter.setPen(QPen(kSelection, 2));
            painter.drawRect(m.cellRect(i).adjusted(1, 1, -1, -1));
        }
    }
    // Bars outside the exposed part are skipped, which spares converting their entries and calling
    // the builder on small repaints.
    for (const PlacedEntry& p : m.bars)
        if (shown(p.rect))
            drawArea(painter, p);
    painter.setPen(Qt::NoPen);
    for (const PlacedEntry& p : m.dots) {
        // A white appointment would vanish on the white cell.
        const QColor color = qColor(p.entry.color);
        painter.setBrush(color.lightnessF() > 0.85 ? kFadedText : color);
        painter.drawEllipse(p.rect);
    }
    if (m.agenda.isValid()) {
        painter.setPen(kGridLine);
        painter.drawLine(m.agenda.topLeft(), m.agenda.topRight());
        for (const PlacedEntry& p : m.agendaRows)
            drawArea(painter, p);
    }
    painter.save();
    painter.translate(0, -top());
    painter.setPen(kFadedText);
    for (const auto& [rect, week] : weekNumbers())
        painter.drawText(rect, Qt::AlignLeft | Qt::AlignBottom, QString::number(week));
    painter.restore();
}

void CalendarComponent::paintSchedule(QPainter& painter) const {
    const ScheduleSettings& s = m_schedule.settings;
    for (const ScheduleRow& row : m_schedule.rows) {
        switch (row.kind) {
        case ScheduleRow::Kind::monthHeader: {
            QFont font = painter.font();
            font.setPointSize(20);
            painter.save();
            painter.setFont(font);
            painter.setPen(kHeaderText);
            painter.drawText(row.rect.adjusted(16, 0, -16, -12), Qt::AlignLeft | Qt::AlignBottom,
                             formatDay(row.date, s.monthHeaderFormat, m_settings.locale));
            painter.restore();
            break;
        }
        case ScheduleRow::Kind::weekHeader:
            painter.setPen(kFadedText);
            // A week beginning on 4 March reads from the 4th to the 10th: six days on, both ends
            // included.
            painter.drawText(row.rect.adjusted(s.dayHeaderWidth, 0, 0, 0), Qt::AlignLeft | Qt::AlignVCenter,
                             m_settings.locale.toString(row.date, QStringLiteral("d MMM")) +
                                 QStringLiteral(" – ") +
                                 m_settings.locale.toString(row.date.addDays(6), QStringLiteral("d MMM")));
            break;
        case ScheduleRow::Kind::item:
            if (row.firstOfDay) {
                // Two lines where the day's rows are high enough, else one.
                const QRectF& label = row.dayLabel;
                const QFontMetricsF metrics(painter.font());
                const QString weekday = formatDay(row.date, s.dayHeaderFormat, m_settings.locale);
                const QString day = QString::number(row.date.day());
                // With a line height of 16 the label needs 32 for weekday above number; at 30 both
                // share one line.
                const QString text = label.height() >= 2 * metrics.height()
                                         ? weekday + QLatin1Char('\n') + day
                                         : weekday + QLatin1Char(' ') + day;
                painter.save();
                painter.setClipRect(label);
                painter.setPen(qColor(s.textColor));
                painter.drawText(label, Qt::AlignCenter, text);
                painter.restore();
            }
            // An item row has to carry an entry, as it is dereferenced here. The inset leaves a
            // gap: two touching rows of 40 are drawn 38 high with 2 pixels between them.
            drawArea(painter, {*row.entry, row.date, row.rect.adjusted(0, 1, -4, -1)});
            break;
        }
    }
}

bool CalendarComponent::event(QEvent* event) {
    if (event->type() == QEvent::ToolTip) {
        showToolTip(*static_cast<QHelpEvent*>(event));
        return true;
    }
    return QWidget::event(event);
}

void CalendarComponent::showToolTip(const QHelpEvent& help) {
    const std::optional<CalendarTapDetails> hit = hitTest(help.pos());
    if (m_settings.appointmentToolTip && hit && hit->element == CalendarElement::appointment &&
        !hit->appointments.isEmpty()) {
        // A hit says which appointment is meant but not where it is drawn. Since one appointment
        // can have several areas and areas can overlap, the loop looks for the one with both this
        // id and the pointer.
        const int id = hit->appointments.first().id;
        for (const CalendarAppointmentDetails& area : appointmentAreas()) {
            if (!area.bounds.contains(help.pos()) || area.appointments.isEmpty() ||
                area.appointments.first().id != id)
                continue;
            const QString text = m_settings.appointmentToolTip(area);
            if (text.isEmpty())
                break;
            // Gone once the pointer leaves the area.
            QToolTip::showText(help.globalPos(), text, this, area.bounds.toAlignedRect());
            return;
        }
    }
    QToolTip::hideText();
}

void CalendarComponent::paintEvent(QPaintEvent* event) {
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    // Below the calendar's own bar.
    painter.setClipRect(QRectF(0, top(), width(), height() - top()));
    painter.translate(0, top());
    if (m_view == CalendarViewKind::month) {
        // The exposed part in layout coordinates: with a top of 40, a strip from y 100 is tested
        // against the cells from 60.
        paintMonth(painter, QRectF(event->rect()).translated(0, -top()));
        return;
    }
    if (m_view == CalendarViewKind::schedule) {
        painter.translate(0, -m_scroll);
        paintSchedule(painter);
        return;
    }
    // The hours scroll under the day header row, which stays.
    const double header = m_timeGrid.settings.headerHeight;
    painter.save();
    // Clip before shifting: the clip has to stay fixed on screen while the content moves under it.
    painter.setClipRect(QRectF(0, header, width(), height() - top() - header), Qt::IntersectClip);
    painter.translate(0, -m_scroll);
    paintTimeGrid(painter);
    painter.restore();
    painter.setClipRect(QRectF(0, 0, width(), header), Qt::IntersectClip);
    painter.fillRect(QRectF(0, 0, width(), header), Qt::white);
    paintTimeGridHeader(painter);
}

// y counts from below the bar. Painting and hit testing must agree on the fixed parts: the day
// header row and the month have no scroll.
double CalendarComponent::scrollAt(double y) const {
    const bool timeGrid = m_view != CalendarViewKind::month && m_view != CalendarViewKind::schedule;
    if (timeGrid && y < m_timeGrid.settings.headerHeight)
        return 0;
    return m_view == CalendarViewKind::month ? 0 : m_scroll;
}

void CalendarComponent::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    relayout();
}

void CalendarComponent::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Forgets the last report so that each showing reports its days, even the same as before.
    m_reportedDays.clear();
    reportVisibleDates();
}

void CalendarComponent::wheelEvent(QWheelEvent* event) {
    double contentHeight = 0;
    if (m_view == CalendarViewKind::schedule)
        contentHeight = m_schedule.height;
    else if (m_view != CalendarViewKind::month)
        contentHeight = m_timeGrid.height;
    // Content of 1500 in a widget 840 high with a top of 40 can scroll by 700. Content that fits
    // gives 0, and so does the month, whose content height stays 0 here.
    const double limit = std::max(0.0, contentHeight - (height() - top()));
    // A common wheel notch is 120 and moves 60 pixels; a positive delta goes towards the top.
    m_scroll = std::clamp(m_scroll - event->angleDelta().y() / 2.0, 0.0, limit);
    update();
    // Taken even when nothing moved, so a parent does not scroll in its place.
    event->accept();
}

void CalendarComponent::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mousePressEvent(event);
    m_pressed = true;
    m_longPressFired = false;
    m_pressPosition = event->position().toPoint();
    m_holdTimer.start();
}

void CalendarComponent::mouseMoveEvent(QMouseEvent* event) {
    // Moving as far as a drag only cancels the long press; m_pressed stays, so the release is
    // still handled as a tap at the place where it happens.
    if (m_pressed && (event->position().toPoint() - m_pressPosition).manhattanLength() >=
                         QGuiApplication::styleHints()->startDragDistance())
        m_holdTimer.stop();
}

void CalendarComponent::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton || !m_pressed)
        return QWidget::mouseReleaseEvent(event);
    m_pressed = false;
    m_holdTimer.stop();
    if (m_longPressFired)
        return;
    const auto details = hitTest(event->position());
    if (!details)
        return;
    // Runs before the calendar reacts, so the handler still finds the old view and selection.
    if (m_settings.onTap)
        m_settings.onTap(*details);
    // A day's header in the time grid leads to that day.
    if (details->element == CalendarElement::header && m_settings.allowViewNavigation && m_controller &&
        m_view != CalendarViewKind::month && m_view != CalendarViewKind::schedule) {
        // The date goes first: with the view first, the day view would be laid out and reported
        // for the old display date.
        m_controller->setDisplayDate(details->date);
        m_controller->setView(CalendarViewKind::day);
        return;
    }
    if (details->element == CalendarElement::calendarCell && m_controller) {
        m_controller->setSelectedDate(details->date);
        if (m_settings.onSelectionChanged)
            m_settings.onSelectionChanged(details->date);
    }
}

// Qt sends press, release, double click, release, so onTap has already had the first release when
// onDoubleTap is called. The hold timer is not started here, so holding the second press gives no
// long press.
void CalendarComponent::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return QWidget::mouseDoubleClickEvent(event);
    m_pressed = true;
    m_longPressFired = false;
    m_pressPosition = event->position().toPoint();
    if (const auto details = hitTest(event->position()); details && m_settings.onDoubleTap)
        m_settings.onDoubleTap(*details);
    // The second release of a double click is no tap of its own.
    m_longPressFired = true;
}

} // namespace orv
