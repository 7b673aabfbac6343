/*
 * Paints one day of a month grid and turns clicks on it into controller changes. day() converts
 * the cell's date to app time; the month and today tests, the day number and the click handlers
 * build on it. hiddenText() decides whether there is a label and hiddenLabelRect() places it, for
 * both paintCell() and click(), so what is drawn and what reacts stay together. The selection
 * lives in the controller, not in the cell.
 */
#include "modules/event/presentation/calendar/event_month_cell.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/services/calendar/calendar_texts.h"

namespace orv {
namespace {

QFont roboto(int pixelSize, QFont::Weight weight, bool italic = false) {
    QFont font(embeddedFamily(QStringLiteral("Roboto")));
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    font.setItalic(italic);
    return font;
}

} // namespace

EventMonthCell::EventMonthCell(CalendarMonthCellDetails details, CalendarController* controller,
                               int displayCount, NewAppointment newAppointment, const AppClock* clock,
                               QWidget* parent)
    : QWidget(parent), m_details(std::move(details)), m_controller(controller), m_displayCount(displayCount),
      m_newAppointment(std::move(newAppointment)), m_clock(clock) {
    loadAppFonts();
    setCursor(Qt::PointingHandCursor);
    bindUi(this, [this] { update(); });
}

QDateTime EventMonthCell::day() const {
    return AppTime::fromWallClock(m_details.date);
}

// Five appointments with a display count of 3 leave 2 hidden; two would give -1, which max turns
// into 0.
int EventMonthCell::hidden() const {
    return std::max(0, int(m_details.appointments.size()) - m_displayCount);
}

bool EventMonthCell::outsideMonth() const {
    if (m_details.visibleDates.isEmpty())
        return false;
    // The middle date stands for the month shown. In a grid of 42 days starting with the week of
    // the 1st, index 21 falls on day 16 to 22, while the first and last entries may belong to the
    // neighbouring months.
    const QDate middle = AppDate::calendarDate(m_details.visibleDates[m_details.visibleDates.size() / 2]);
    const QDate own = AppDate::calendarDate(day());
    return own.year() != middle.year() || own.month() != middle.month();
}

bool EventMonthCell::isToday() const {
    // A given clock decides what today is. It is held as a bare pointer and must outlive the cell.
    return AppDate::isSameDay(m_clock ? AppTime::now(*m_clock) : AppTime::now(), day());
}

QString EventMonthCell::hiddenText(const QWidget* context) const {
    const int n = hidden();
    return n > 0 ? CalendarTexts::hiddenAppointments(BuildContextX::l10n(context ? context : this), n)
                 : QString();
}

QRectF EventMonthCell::hiddenLabelRect(QSizeF cellSize, const QWidget* context) const {
    const QString text = hiddenText(context);
    if (text.isEmpty())
        return {};
    // Measured in the font paintCell() uses for the label. In a cell 100 wide, a text 40 wide gets
    // a box 44 wide from 52 to 96, which leaves 4 at the right edge.
    const double width = QFontMetricsF(roboto(10, QFont::Normal, true)).horizontalAdvance(text) + 4;
    return {cellSize.width() - width - 4, 3, width, 16};
}

void EventMonthCell::click(QPointF position) {
    if (!m_controller)
        return;
    // With nothing hidden the rectangle is empty and contains no point, so the click selects the
    // day.
    if (hiddenLabelRect(size()).contains(position))
        goToDayView();
    else
        m_controller->setSelectedDate(day());
}

void EventMonthCell::doubleClick() {
    if (m_newAppointment)
        m_newAppointment(day());
}

void EventMonthCell::goToDayView() {
    if (!m_controller)
        return;
    // The date goes first: EventCalendarWidget rebuilds on the view change and reads the display
    // date then.
    m_controller->setDisplayDate(day());
    if (m_controller->view() != CalendarViewKind::day)
        m_controller->setView(CalendarViewKind::day);
}

void EventMonthCell::paintCell(QPainter& painter, QRectF rect, const QWidget* context) const {
    const ColorScheme& colors = BuildContextX::colors(context ? context : this);
    const bool dark = colors.brightness == Brightness::dark;
    const bool outside = outsideMonth();
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    if (outside)
        painter.fillRect(rect, toQColor(argbWithOpacity(colors.onSurface, 0.06)));
    painter.setPen(QPen(dark ? QColor(0x61, 0x61, 0x61) : QColor(0xBD, 0xBD, 0xBD), 0.5));
    painter.setBrush(Qt::NoBrush);
    painter.drawRect(rect.adjusted(0.25, 0.25, -0.25, -0.25));

    const QFont number = roboto(12, QFont::Bold);
    painter.setFont(number);
    const QString dayText = QString::number(AppDate::calendarDate(day()).day());
    const QFontMetricsF metrics(number);
    const QRectF textRect(rect.left() + 6, rect.top() + 3, metrics.horizontalAdvance(dayText), 16);
    if (isToday()) {
        QPainterPath pill;
        // Five more on each side than the digits; half the height of 16 gives a radius of 8, which
        // rounds the ends fully.
        const QRectF box = textRect.adjusted(-5, 0, 5, 0);
        pill.addRoundedRect(box, box.height() / 2, box.height() / 2);
        painter.fillPath(pill, toQColor(colors.onSurface));
        painter.setPen(toQColor(colors.surface));
    } else {
        painter.setPen(outside ? toQColor(argbWithOpacity(colors.onSurface, 0.4))
                               : toQColor(colors.onSurface));
    }
    painter.drawText(textRect, Qt::AlignCenter, dayText);

    // hiddenLabelRect() answers in cell coordinates, so the result is moved to where the cell lies
    // on the painter.
    const QRectF label = hiddenLabelRect(rect.size(), context).translated(rect.topLeft());
    if (!label.isEmpty()) {
        painter.setFont(roboto(10, QFont::Normal, true));
        painter.setPen(toQColor(colors.onSurface));
        painter.drawText(label, Qt::AlignRight | Qt::AlignVCenter, hiddenText(context));
    }
    painter.restore();
}

void EventMonthCell::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    paintCell(painter, rect());
}

void EventMonthCell::mouseReleaseEvent(QMouseEvent* event) {
    // A release outside the cell cancels the click. Qt ends a double click with a release too, so
    // click() also runs after doubleClick().
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        click(event->position());
}

void EventMonthCell::mouseDoubleClickEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton)
        doubleClick();
}

} // namespace orv
