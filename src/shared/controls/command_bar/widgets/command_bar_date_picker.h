#pragma once

#include <QDate>
#include <QLocale>
#include <QWidget>

namespace orv {

class SuperMonthCalendar;

// The picker of a date-picker action. It chooses a day on a month page, or
// in month mode a month on a year page; arrows page back and forth, and it
// never switches between the two. It opens on the page of the selected
// date, which it marks.
class CommandBarDatePicker : public QWidget {
    Q_OBJECT

public:
    CommandBarDatePicker(QDate selected, bool monthMode, const QLocale& locale, QWidget* parent = nullptr);

    bool isMonthMode() const { return m_monthMode; }
    SuperMonthCalendar* calendar() const { return m_calendar; }

    QSize sizeHint() const override;

signals:
    // The first day chosen (the first of the month in month mode).
    void datePicked(QDate date);

private:
    void pick(const QDateTime& day);

    bool m_monthMode;
    bool m_picked = false;
    SuperMonthCalendar* m_calendar;
};

} // namespace orv
