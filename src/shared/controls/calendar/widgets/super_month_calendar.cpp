/*
 * Draws a month or year page by hand and turns mouse and keyboard input into choices. What is
 * chosen and which page is shown live in the MonthCalendarModel; the widget adds the keyboard
 * focus day, m_focus. Painting and mouse hits use the same cell rectangles, so what is seen is
 * what is clicked. Mouse and Enter or Space meet in clickOn, which asks the model and emits the
 * matching signal. After a page change the arrow buttons have to be brought up to date with
 * updateArrows.
 */
#include "shared/controls/calendar/widgets/super_month_calendar.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QToolButton>

#include "core/l10n/date_skeletons.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

constexpr int kMargin = 8;
constexpr int kHeaderHeight = 40;
constexpr int kWeekdayHeight = 28;
constexpr int kDayHeight = 36;
constexpr int kCellWidth = 40;
constexpr int kArrowSize = 28;
constexpr int kMonthColumns = 3;

// color is a copy, so the caller's colour keeps its alpha.
QColor withAlpha(QColor color, qreal alpha) {
    color.setAlphaF(float(alpha));
    return color;
}

} // namespace

SuperMonthCalendar::SuperMonthCalendar(Params params, QWidget* parent)
    : QWidget(parent), m_model(params.mode), m_locale(std::move(params.locale)), m_clock(params.clock),
      m_previous(new QToolButton(this)), m_next(new QToolButton(this)) {
    setFocusPolicy(Qt::StrongFocus);
    // Bounds are set before the page is worked out, because the fallback to today is clamped to
    // them.
    m_model.setBounds(params.firstDay, params.lastDay);
    if (params.mode == MonthCalendarMode::range) {
        // Without a valid start the range stays empty, even if an end was given.
        if (params.rangeStart.isValid())
            m_model.selectRange(params.rangeStart, params.rangeEnd);
    } else if (params.selected.isValid()) {
        m_model.select(params.selected);
    }
    QDate page = params.page;
    // The page comes from the explicit page, else from the start or selected day, else from today
    // moved into the bounds. The first two are taken as they are, not clamped. The last step
    // ensures that showPageOf gets a valid day.
    if (!page.isValid())
        page = params.mode == MonthCalendarMode::range ? params.rangeStart : params.selected;
    if (!page.isValid())
        page = m_model.clamp(today());
    m_model.showPageOf(page);
    m_focus = page;

    for (QToolButton* arrow : {m_previous, m_next}) {
        arrow->setAutoRaise(true);
        arrow->setFixedSize(kArrowSize, kArrowSize);
        // The arrows take no focus, so a click on one leaves the keyboard with the calendar.
        arrow->setFocusPolicy(Qt::NoFocus);
    }
    m_previous->setArrowType(Qt::LeftArrow);
    m_next->setArrowType(Qt::RightArrow);
    connect(m_previous, &QToolButton::clicked, this, [this] { movePage(-1); });
    connect(m_next, &QToolButton::clicked, this, [this] { movePage(1); });
    bindUi(this, [this] {
        // This font is the one paintEvent restores for the cells after it has drawn the title in
        // another.
        setFont(toQFont(BuildContextX::textStyle(this, UITextRole::body, UIRegion::dialog)));
        update();
    });
    updateArrows();
}

QLocale SuperMonthCalendar::locale() const {
    return m_locale ? *m_locale : BuildContextX::l10n(this).locale();
}

QDate SuperMonthCalendar::today() const {
    return AppTime::now(AppClock::orCurrent(m_clock)).date();
}

QString SuperMonthCalendar::titleText() const {
    if (m_model.mode() == MonthCalendarMode::months)
        return QString::number(m_model.shownYear());
    // The 1st stands for the whole month; the skeleton formats month and year in the calendar's
    // locale.
    return formatDateSkeleton(QDate(m_model.shownYear(), m_model.shownMonth(), 1), DateSkeleton::yMMMM,
                              locale());
}

QStringList SuperMonthCalendar::weekdayLabels() const {
    const QLocale l = locale();
    QStringList labels;
    // Runs from 1 to 7, the same Monday-first order as the columns that firstShownDay sets up.
    for (int day = Qt::Monday; day <= Qt::Sunday; ++day) {
        QString name = l.standaloneDayName(day, QLocale::ShortFormat);
        // Headers are short names without the abbreviation's dot.
        if (name.endsWith(QLatin1Char('.')))
            name.chop(1);
        labels << name;
    }
    return labels;
}

QRect SuperMonthCalendar::gridRect() const {
    // The months page has no weekday row, so its grid starts at 40 instead of 68.
    const int top = kHeaderHeight + (m_model.mode() == MonthCalendarMode::months ? 0 : kWeekdayHeight);
    return QRect(kMargin, top, width() - 2 * kMargin, height() - top - kMargin);
}

QRect SuperMonthCalendar::dayRect(QDate day) const {
    if (m_model.mode() == MonthCalendarMode::months)
        return {};
    // The index counts days from the page's first cell. On the page of May 2024, which starts on
    // 29 April, the 15th has index 16: column 2, row 2. A day that is not on the page gets an
    // empty rectangle, which contains no point.
    const qint64 index =
        MonthCalendarModel::firstShownDay(m_model.shownYear(), m_model.shownMonth()).daysTo(day);
    if (index < 0 || index >= 42)
        return {};
    const QRect grid = gridRect();
    // Whole-pixel cells: a grid 285 wide gives columns of 40 and leaves 5 pixels free at the
    // right. Rows are capped at kDayHeight, so extra height stays empty below them, while too
    // little height shrinks them.
    const int w = grid.width() / 7;
    const int h = std::min(kDayHeight, grid.height() / 6);
    return QRect(grid.left() + int(index % 7) * w, grid.top() + int(index / 7) * h, w, h);
}

QRect SuperMonthCalendar::monthRect(int month) const {
    if (m_model.mode() != MonthCalendarMode::months || month < 1 || month > 12)
        return {};
    const QRect grid = gridRect();
    const int w = grid.width() / kMonthColumns;
    const int h = grid.height() / 4;
    // Months fill three columns and four rows: August has the zero-based index 7, which is column
    // 1, row 2.
    return QRect(grid.left() + (month - 1) % kMonthColumns * w, grid.top() + (month - 1) / kMonthColumns * h,
                 w, h);
}

QSize SuperMonthCalendar::sizeHint() const {
    // Comes to 296 by 292, where a day cell is exactly 40 by 36. The months page asks for the same
    // size, so its cells are 93 by 61 there.
    return QSize(2 * kMargin + 7 * kCellWidth, kHeaderHeight + kWeekdayHeight + 6 * kDayHeight + kMargin);
}

void SuperMonthCalendar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const int y = (kHeaderHeight - kArrowSize) / 2;
    m_next->move(width() - kMargin - kArrowSize, y);
    // Placed from the right edge, with a gap of 4 between the arrows. At a width of 296 the next
    // arrow sits at 260 and the previous one at 228.
    m_previous->move(width() - kMargin - 2 * kArrowSize - 4, y);
}

void SuperMonthCalendar::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const ColorScheme& colors = BuildContextX::colors(this);
    // Set before anything is drawn, so the title and the whole grid fade together when disabled.
    if (!isEnabled())
        p.setOpacity(0.38);
    QFont title = toQFont(BuildContextX::textStyle(this, UITextRole::title, UIRegion::dialog));
    p.setFont(title);
    p.setPen(toQColor(colors.onSurface));
    // The title ends where the previous arrow begins, so it depends on the position resizeEvent
    // gave that button.
    p.drawText(QRect(kMargin + 4, 0, m_previous->x() - kMargin - 4, kHeaderHeight),
               Qt::AlignLeft | Qt::AlignVCenter, titleText());
    p.setFont(font());
    if (m_model.mode() == MonthCalendarMode::months)
        paintMonths(p);
    else
        paintDays(p);
}

void SuperMonthCalendar::paintDays(QPainter& p) {
    const ColorScheme& colors = BuildContextX::colors(this);
    const QRect grid = gridRect();
    const QStringList weekdays = weekdayLabels();
    const int w = grid.width() / 7;
    p.setPen(toQColor(colors.onSurfaceVariant));
    for (int i = 0; i < 7; ++i)
        p.drawText(QRect(grid.left() + i * w, kHeaderHeight, w, kWeekdayHeight), Qt::AlignCenter,
                   weekdays[i]);

    const QDate now = today();
    const bool range = m_model.mode() == MonthCalendarMode::range;
    for (const QDate& day : MonthCalendarModel::pageDays(m_model.shownYear(), m_model.shownMonth())) {
        const QRect cell = dayRect(day);
        // In a 40 by 36 cell the circle measures 32, so circles in neighbouring rows do not touch.
        const int d = std::min(cell.width(), cell.height()) - 4;
        const QRectF circle(cell.center().x() - d / 2.0 + 0.5, cell.center().y() - d / 2.0 + 0.5, d, d);
        const bool inRange = range && m_model.isInSelectedRange(day);
        // Comparing a day with an empty rangeEnd gives false, so an open range marks just its
        // start.
        const bool end =
            range ? (day == m_model.rangeStart() || day == m_model.rangeEnd()) : day == m_model.selected();
        // No band for an open range or one of a single day: there is nothing to join. The band is
        // filled before the circles, which therefore lie on top of it.
        if (inRange && m_model.rangeEnd() && m_model.rangeStart() != *m_model.rangeEnd()) {
            // The band joins the two ends; it starts and stops at their centres.
            QRectF band(cell.left(), circle.top(), cell.width(), circle.height());
            if (day == m_model.rangeStart())
                band.setLeft(cell.center().x());
            if (day == *m_model.rangeEnd())
                band.setRight(cell.center().x());
            p.fillRect(band, toQColor(colors.primaryContainer));
        }
        QColor text = toQColor(colors.onSurface);
        // The text colour is settled in steps and a later one wins: neighbouring month, then out
        // of bounds, then chosen or today. A chosen day thus stays readable on its filled circle.
        if (day.month() != m_model.shownMonth())
            text = toQColor(colors.onSurfaceVariant);
        if (!m_model.isInBounds(day))
            text = withAlpha(toQColor(colors.onSurface), 0.38);
        if (end) {
            p.setPen(Qt::NoPen);
            p.setBrush(toQColor(colors.primary));
            p.drawEllipse(circle);
            // The chosen mark takes precedence over the outline for today, as the two share one
            // circle.
            text = toQColor(colors.onPrimary);
        } else if (day == now) {
            p.setPen(QPen(toQColor(colors.primary), 1));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle);
            text = toQColor(colors.primary);
        }
        // Drawn one pixel outside the circle, so the focus shows on a chosen day as well.
        if (hasFocus() && day == m_focus) {
            p.setPen(QPen(toQColor(colors.outline), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawEllipse(circle.adjusted(-1, -1, 1, 1));
        }
        // The marks above change the pen, so the text pen is set last.
        p.setPen(text);
        p.drawText(cell, Qt::AlignCenter, QString::number(day.day()));
    }
}

void SuperMonthCalendar::paintMonths(QPainter& p) {
    const ColorScheme& colors = BuildContextX::colors(this);
    const QLocale l = locale();
    const QDate now = today();
    for (int month = 1; month <= 12; ++month) {
        // The pill is 4 pixels smaller on each side than the cell, while clicks count on the whole
        // cell, gaps included.
        const QRect cell = monthRect(month).adjusted(4, 4, -4, -4);
        // The year is compared too, or the chosen month would be marked on the page of another
        // year.
        const bool selected = m_model.selected().isValid() &&
                              m_model.selected().year() == m_model.shownYear() &&
                              m_model.selected().month() == month;
        const bool current = now.year() == m_model.shownYear() && now.month() == month;
        QColor text = m_model.isMonthInBounds(m_model.shownYear(), month)
                          ? toQColor(colors.onSurface)
                          : withAlpha(toQColor(colors.onSurface), 0.38);
        if (selected) {
            p.setPen(Qt::NoPen);
            p.setBrush(toQColor(colors.primary));
            // A radius of half the height gives fully rounded ends.
            p.drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), cell.height() / 2.0,
                              cell.height() / 2.0);
            text = toQColor(colors.onPrimary);
        } else if (current) {
            p.setPen(QPen(toQColor(colors.primary), 1));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(cell).adjusted(0.5, 0.5, -0.5, -0.5), cell.height() / 2.0,
                              cell.height() / 2.0);
        }
        if (hasFocus() && m_focus.year() == m_model.shownYear() && m_focus.month() == month) {
            p.setPen(QPen(toQColor(colors.outline), 1, Qt::DotLine));
            p.setBrush(Qt::NoBrush);
            p.drawRoundedRect(QRectF(cell).adjusted(-1, -1, 1, 1), cell.height() / 2.0, cell.height() / 2.0);
        }
        p.setPen(text);
        p.drawText(cell, Qt::AlignCenter, l.standaloneMonthName(month, QLocale::ShortFormat));
    }
}

void SuperMonthCalendar::mouseReleaseEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton)
        return;
    // Clicks in the header or the margin hit no cell and change nothing.
    const QPoint at = event->position().toPoint();
    if (m_model.mode() == MonthCalendarMode::months) {
        for (int month = 1; month <= 12; ++month) {
            if (monthRect(month).contains(at))
                clickOn(QDate(m_model.shownYear(), month, 1));
        }
        return;
    }
    // The page includes days of the neighbouring months, so these can be chosen too; the page
    // shown stays the same.
    for (const QDate& day : MonthCalendarModel::pageDays(m_model.shownYear(), m_model.shownMonth())) {
        if (dayRect(day).contains(at)) {
            clickOn(day);
            return;
        }
    }
}

void SuperMonthCalendar::clickOn(QDate day) {
    // The model decides and stores the choice. A day it ignores, such as one out of bounds,
    // changes neither the focus nor the display and emits nothing.
    const MonthCalendarModel::Pick pick = m_model.click(day);
    if (pick == MonthCalendarModel::Pick::ignored)
        return;
    m_focus = day;
    update();
    // The signal goes out last, with the model, focus and repaint request already settled: a
    // receiver may read the model, as the period dialog does, or close the dialog, as the day
    // dialog does.
    switch (pick) {
    case MonthCalendarModel::Pick::day:
        emit dayPicked(MonthCalendarModel::midnight(day));
        break;
    case MonthCalendarModel::Pick::rangeStart:
        emit rangeStartPicked(MonthCalendarModel::midnight(day));
        break;
    case MonthCalendarModel::Pick::range:
        // Pick::range means that the click has just set the end, so the dereference holds. The
        // start comes from the model, since day is the end.
        emit rangePicked(MonthCalendarModel::midnight(m_model.rangeStart()),
                         MonthCalendarModel::midnight(*m_model.rangeEnd()));
        break;
    case MonthCalendarModel::Pick::month:
        // Reports the selected month's 1st, as the model stored it.
        emit monthPicked(MonthCalendarModel::midnight(m_model.selected()));
        break;
    case MonthCalendarModel::Pick::ignored:
        break;
    }
}

void SuperMonthCalendar::movePage(int step) {
    // Just the sign of step counts; the model turns a page by one month or one year and stays put
    // at the bounds.
    if (step < 0)
        m_model.previousPage();
    else
        m_model.nextPage();
    updateArrows();
    update();
    emit pageChanged();
}

void SuperMonthCalendar::updateArrows() {
    m_previous->setEnabled(m_model.hasPreviousPage());
    m_next->setEnabled(m_model.hasNextPage());
}

void SuperMonthCalendar::moveFocus(int days) {
    // In months mode the argument counts months. addMonths shortens the day where needed: 31
    // January plus one becomes the last day of February.
    const QDate target =
        m_model.mode() == MonthCalendarMode::months ? m_focus.addMonths(days) : m_focus.addDays(days);
    m_focus = target;
    // A step that leaves the page turns it. In months mode a change of year decides: from
    // November, Down adds 3 months and lands in February on the next year's page.
    if (m_model.mode() == MonthCalendarMode::months
            ? target.year() != m_model.shownYear()
            : target.month() != m_model.shownMonth() || target.year() != m_model.shownYear()) {
        m_model.showPageOf(target);
        updateArrows();
        emit pageChanged();
    }
    update();
}

void SuperMonthCalendar::keyPressEvent(QKeyEvent* event) {
    const bool months = m_model.mode() == MonthCalendarMode::months;
    switch (event->key()) {
    case Qt::Key_Left:
        moveFocus(-1);
        break;
    case Qt::Key_Right:
        moveFocus(1);
        break;
    case Qt::Key_Up:
        // Up and Down move by one row of the grid: three months on a year page, seven days on a
        // month page.
        moveFocus(months ? -kMonthColumns : -7);
        break;
    case Qt::Key_Down:
        moveFocus(months ? kMonthColumns : 7);
        break;
    case Qt::Key_Return:
    case Qt::Key_Enter:
    case Qt::Key_Space:
        // Same path as a mouse click, with the month's 1st passed in months mode as the mouse
        // does.
        clickOn(months ? QDate(m_focus.year(), m_focus.month(), 1) : m_focus);
        break;
    default:
        // Other keys go to the base class, which leaves them unaccepted so that they reach the
        // parent; this is how Escape gets to a surrounding dialog.
        QWidget::keyPressEvent(event);
        return;
    }
    event->accept();
}

} // namespace orv
