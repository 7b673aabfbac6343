#pragma once

#include <QDateTime>
#include <QtGlobal>

namespace orv {

// A record's date-time together with its calendar day in the application
// zone (AppDate::toProtoDays), worked out once when the record is made.
// Day and week rules over thousands of records then compare day numbers
// instead of converting every date-time into the zone again.
class CalendarInstant {
public:
    // The epoch fallback: 1970-01-01T00:00Z seen in the application zone.
    CalendarInstant();
    // An invalid date-time gives the epoch fallback too.
    explicit CalendarInstant(QDateTime dateTime);

    // The epoch instant in the application zone, what a record holds where
    // the wire has no date.
    static QDateTime epochFallback();

    const QDateTime& dateTime() const { return m_dateTime; }
    // Days since 1970-01-01 of the calendar day in the application zone.
    qint64 dayNumber() const { return m_dayNumber; }

    // The same instant (the day number follows from it).
    friend bool operator==(const CalendarInstant& a, const CalendarInstant& b) {
        return a.m_dateTime == b.m_dateTime;
    }

private:
    QDateTime m_dateTime;
    qint64 m_dayNumber = 0;
};

} // namespace orv
