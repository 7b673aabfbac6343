#pragma once

#include <memory>
#include <optional>

#include <QDate>
#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>

#include "modules/event/models/appointment_model.h"
#include "modules/event/models/calendar_types.h"
#include "modules/event/services/recurrence_engine.h"

namespace orv {

class CalendarEntryIndex;

// What the calendar asks of its appointments, entry by entry (an entry is
// its position, 0 to count() - 1), and how it turns a shown entry back
// into the program's record. The expanded entries are cached here, so two
// calendars over one data source expand each range once.
class CalendarDataSource {
public:
    CalendarDataSource();
    virtual ~CalendarDataSource();
    CalendarDataSource(const CalendarDataSource&) = delete;
    CalendarDataSource& operator=(const CalendarDataSource&) = delete;

    virtual int count() const = 0;
    virtual int id(int index) const = 0;
    virtual QString subject(int index) const = 0;
    virtual QDateTime startTime(int index) const = 0;
    virtual QDateTime endTime(int index) const = 0;
    virtual bool isAllDay(int index) const = 0;
    virtual std::optional<QString> notes(int index) const = 0;
    virtual Argb color(int index) const = 0;
    virtual std::optional<QString> recurrenceRule(int index) const = 0;
    virtual std::optional<int> recurrenceId(int index) const = 0;
    virtual QList<QDateTime> recurrenceExceptionDates(int index) const = 0;

    // The record for a shown entry: for an occurrence, the series' record
    // with the occurrence's own start and end.
    virtual AppointmentModel convertEntry(int index, const CalendarEntry& entry) const = 0;

    // The entries on the calendar days first to last (both included),
    // series expanded within them; built on first use.
    const QList<CalendarEntry>& entriesForDays(QDate first, QDate last) const;

private:
    mutable std::unique_ptr<CalendarEntryIndex> m_index;
};

// A data source over a list of appointments, answering from their fields.
class AppointmentListDataSource : public CalendarDataSource {
public:
    explicit AppointmentListDataSource(QList<AppointmentModel> appointments);

    int count() const override;
    int id(int index) const override;
    QString subject(int index) const override;
    QDateTime startTime(int index) const override;
    QDateTime endTime(int index) const override;
    bool isAllDay(int index) const override;
    std::optional<QString> notes(int index) const override;
    // The appointment's colour; white without one.
    Argb color(int index) const override;
    std::optional<QString> recurrenceRule(int index) const override;
    std::optional<int> recurrenceId(int index) const override;
    QList<QDateTime> recurrenceExceptionDates(int index) const override;
    AppointmentModel convertEntry(int index, const CalendarEntry& entry) const override;

    const QList<AppointmentModel>& appointments() const { return m_appointments; }

private:
    QList<AppointmentModel> m_appointments;
};

// The calendar days an appointment touches: from its start's day to its
// end's day, less the end's day when it ends exactly at its midnight.
std::pair<QDate, QDate> daysTouched(const QDateTime& start, const QDateTime& end);

// Finds the entries of a range without walking the whole history: single
// appointments by a day index, series expanded only within the range.
class CalendarEntryIndex {
public:
    explicit CalendarEntryIndex(const CalendarDataSource& source);

    // Sorted by start, the longer first on a tie.
    const QList<CalendarEntry>& entriesForDays(QDate first, QDate last);

private:
    CalendarEntry entryOf(int index) const;
    struct Series;
    void addSeries(const Series& series, QDate first, QDate last, QList<CalendarEntry>& out);

    const CalendarDataSource& m_source;
    RecurrenceEngine m_engine;
    QHash<qint64, QList<int>> m_byDay; // Julian day -> single entries touching it
    QList<int> m_long;                 // singles too long for the day index
    struct Series {
        int index = 0;
        std::optional<RecurrenceRule> rule; // none: unreadable, shown once at its start
    };
    QList<Series> m_series;
    QHash<QPair<qint64, qint64>, QList<CalendarEntry>> m_cache;
};

} // namespace orv
