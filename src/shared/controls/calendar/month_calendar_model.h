#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QList>

namespace orv {

// What a click on a month calendar chooses.
enum class MonthCalendarMode {
    day,    // one day
    range,  // a first click a start, the second its end
    months, // a month on a year page (reported as its 1st)
};

// The state of a month calendar without any widget: the page shown, the
// bounds, and what has been chosen. Weeks start on Monday; a day page
// always shows six weeks from the Monday on or before the 1st.
class MonthCalendarModel {
public:
    enum class Pick { ignored, day, rangeStart, range, month };

    explicit MonthCalendarModel(MonthCalendarMode mode = MonthCalendarMode::day) : m_mode(mode) {}

    static QDate firstShownDay(int year, int month);
    // The 42 days of the page of this month.
    static QList<QDate> pageDays(int year, int month);
    // Midnight of the day in the application zone.
    static QDateTime midnight(QDate day);

    MonthCalendarMode mode() const { return m_mode; }

    void setBounds(std::optional<QDate> first, std::optional<QDate> last);
    std::optional<QDate> firstDay() const { return m_first; }
    std::optional<QDate> lastDay() const { return m_last; }
    bool isInBounds(QDate day) const;
    // A month is choosable when any of its days is.
    bool isMonthInBounds(int year, int month) const;
    // The day moved into the bounds.
    QDate clamp(QDate day) const;

    // The page: a month in the day modes, a year in months mode.
    int shownYear() const { return m_year; }
    int shownMonth() const { return m_month; }
    void showPageOf(QDate day);
    void nextPage();
    void previousPage();
    bool hasNextPage() const;
    bool hasPreviousPage() const;

    // What a click on this day (months mode: on the month of this day) does.
    Pick click(QDate day);

    // In months mode the month of the day is selected, as its 1st.
    void select(QDate day);
    void selectRange(QDate start, std::optional<QDate> end);
    QDate selected() const { return m_selected; }
    QDate rangeStart() const { return m_rangeStart; }
    std::optional<QDate> rangeEnd() const { return m_rangeEnd; }
    bool isInSelectedRange(QDate day) const;

private:
    MonthCalendarMode m_mode;
    std::optional<QDate> m_first;
    std::optional<QDate> m_last;
    int m_year = 2000;
    int m_month = 1;
    QDate m_selected;
    QDate m_rangeStart;
    std::optional<QDate> m_rangeEnd;
};

} // namespace orv
