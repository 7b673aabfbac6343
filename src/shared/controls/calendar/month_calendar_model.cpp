/*
 * Keeps the page, bounds and selection of a month calendar and decides what a click or a page step
 * may change. Bounds limit clicks and page steps, while select, selectRange and showPageOf take
 * what they are given, so a caller that wants a day inside the bounds uses clamp first.
 */
#include "shared/controls/calendar/month_calendar_model.h"

#include "core/time/app_time.h"

namespace orv {

QDate MonthCalendarModel::firstShownDay(int year, int month) {
    const QDate first(year, month, 1);
    // dayOfWeek runs from 1 (Monday) to 7 (Sunday). 1 May 2024 is a Wednesday, 3, so the page
    // starts 2 days earlier, on 29 April.
    return first.addDays(1 - first.dayOfWeek());
}

QList<QDate> MonthCalendarModel::pageDays(int year, int month) {
    QList<QDate> days;
    // Six weeks are needed at worst: 31 days after 6 leading ones take 37 cells, more than five
    // rows hold.
    days.reserve(42);
    const QDate start = firstShownDay(year, month);
    for (int i = 0; i < 42; ++i)
        days.append(start.addDays(i));
    return days;
}

QDateTime MonthCalendarModel::midnight(QDate day) {
    return AppTime::fromWallClock(QDateTime(day, QTime(0, 0)));
}

void MonthCalendarModel::setBounds(std::optional<QDate> first, std::optional<QDate> last) {
    m_first = first;
    m_last = last;
}

bool MonthCalendarModel::isInBounds(QDate day) const {
    // A missing bound does not limit its side; both bounds are themselves choosable.
    return day.isValid() && (!m_first || day >= *m_first) && (!m_last || day <= *m_last);
}

bool MonthCalendarModel::isMonthInBounds(int year, int month) const {
    const QDate first(year, month, 1);
    // The day before the next month's 1st, which gives 29 February in a leap year. With a first
    // bound of 20 February that month still counts, since the 29th is not before the 20th.
    const QDate last = first.addMonths(1).addDays(-1);
    return (!m_first || last >= *m_first) && (!m_last || first <= *m_last);
}

QDate MonthCalendarModel::clamp(QDate day) const {
    if (m_first && day < *m_first)
        return *m_first;
    if (m_last && day > *m_last)
        return *m_last;
    return day;
}

// Needs a valid day; an invalid one would set year and month to 0.
void MonthCalendarModel::showPageOf(QDate day) {
    m_year = day.year();
    m_month = day.month();
}

void MonthCalendarModel::nextPage() {
    if (!hasNextPage())
        return;
    showPageOf(m_mode == MonthCalendarMode::months ? QDate(m_year + 1, m_month, 1)
                                                   : QDate(m_year, m_month, 1).addMonths(1));
}

void MonthCalendarModel::previousPage() {
    if (!hasPreviousPage())
        return;
    showPageOf(m_mode == MonthCalendarMode::months ? QDate(m_year - 1, m_month, 1)
                                                   : QDate(m_year, m_month, 1).addMonths(-1));
}

bool MonthCalendarModel::hasNextPage() const {
    if (!m_last)
        return true;
    // With a last day of 15 March, February has a next page because 1 March is not after it; March
    // has none, as 1 April is.
    return m_mode == MonthCalendarMode::months ? m_year < m_last->year()
                                               : QDate(m_year, m_month, 1).addMonths(1) <= *m_last;
}

bool MonthCalendarModel::hasPreviousPage() const {
    if (!m_first)
        return true;
    // Looks at the last day of the previous month: with a first day of 15 March, April can go back
    // because of 31 March.
    return m_mode == MonthCalendarMode::months ? m_year > m_first->year()
                                               : QDate(m_year, m_month, 1).addDays(-1) >= *m_first;
}

MonthCalendarModel::Pick MonthCalendarModel::click(QDate day) {
    if (!day.isValid())
        return Pick::ignored;
    switch (m_mode) {
    case MonthCalendarMode::day:
        if (!isInBounds(day))
            return Pick::ignored;
        m_selected = day;
        return Pick::day;
    case MonthCalendarMode::range:
        if (!isInBounds(day))
            return Pick::ignored;
        // A day before the start, or any day after a finished range, starts anew.
        if (!m_rangeStart.isValid() || m_rangeEnd || day < m_rangeStart) {
            m_rangeStart = day;
            m_rangeEnd.reset();
            return Pick::rangeStart;
        }
        m_rangeEnd = day;
        return Pick::range;
    case MonthCalendarMode::months:
        if (!isMonthInBounds(day.year(), day.month()))
            return Pick::ignored;
        m_selected = QDate(day.year(), day.month(), 1);
        return Pick::month;
    }
    return Pick::ignored;
}

void MonthCalendarModel::select(QDate day) {
    // An invalid day passes through unchanged and so clears the selection.
    m_selected =
        m_mode == MonthCalendarMode::months && day.isValid() ? QDate(day.year(), day.month(), 1) : day;
}

void MonthCalendarModel::selectRange(QDate start, std::optional<QDate> end) {
    m_rangeStart = start;
    // An end before the start is dropped and leaves the range open: 10th to 7th becomes just a
    // start on the 10th.
    m_rangeEnd = end && *end >= start ? end : std::nullopt;
}

bool MonthCalendarModel::isInSelectedRange(QDate day) const {
    if (!m_rangeStart.isValid())
        return false;
    if (!m_rangeEnd)
        return day == m_rangeStart;
    return day >= m_rangeStart && day <= *m_rangeEnd;
}

} // namespace orv
