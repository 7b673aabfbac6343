/*
 * Finds which appointments fall on a range of days, using only what the data source answers entry
 * by entry. The first range asked for builds an index that puts each entry in one of three places:
 * the series, the long singles or the day index. A range is gathered from all three, with series
 * expanded inside it, then sorted and cached. The index and the cache hold positions and copies
 * taken from the source, so its entries must stay as they are once a range has been asked for. A
 * shown entry finds its way back to its record by the same position.
 */
#include "modules/event/services/calendar/calendar_data_source.h"

#include <algorithm>

#include <QSet>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/services/room_booking_conflict.h"

namespace orv {
namespace {

// Singles longer than this go to a list read for every range, so a long
// one does not fill the day index.
constexpr qint64 kIndexedDays = 62;
// Ranges kept per data source: a few views and the periods around them.
constexpr int kCachedRanges = 16;

// A blank rule counts as none, so such an entry is indexed as a single one.
bool isSeries(const std::optional<QString>& rule) {
    return rule && !rule->trimmed().isEmpty();
}

} // namespace

std::pair<QDate, QDate> daysTouched(const QDateTime& start, const QDateTime& end) {
    const QDate first = AppDate::calendarDate(start);
    QDate last = AppDate::calendarDate(end);
    // Monday 22:00 to Tuesday 00:00 touches Monday only. An entry without length at midnight keeps
    // its day, and an end before the start gives the start's day alone, so the second day is never
    // before the first.
    if (end > start && last > first && AppDate::dateOnly(end) == end)
        last = last.addDays(-1);
    return {first, std::max(first, last)};
}

CalendarDataSource::CalendarDataSource() = default;
CalendarDataSource::~CalendarDataSource() = default;

const QList<CalendarEntry>& CalendarDataSource::entriesForDays(QDate first, QDate last) const {
    // Not done in the constructor, because the index calls the virtual methods, which a derived
    // class can answer only once it is built. The returned reference points into the index's
    // cache, and a call for another range can invalidate it.
    if (!m_index)
        m_index = std::make_unique<CalendarEntryIndex>(*this);
    return m_index->entriesForDays(first, last);
}

AppointmentListDataSource::AppointmentListDataSource(QList<AppointmentModel> appointments)
    : m_appointments(std::move(appointments)) {}

int AppointmentListDataSource::count() const {
    return int(m_appointments.size());
}
int AppointmentListDataSource::id(int index) const {
    return m_appointments[index].id;
}
QString AppointmentListDataSource::subject(int index) const {
    return m_appointments[index].name;
}
QDateTime AppointmentListDataSource::startTime(int index) const {
    return m_appointments[index].start;
}
QDateTime AppointmentListDataSource::endTime(int index) const {
    return m_appointments[index].end;
}
bool AppointmentListDataSource::isAllDay(int index) const {
    return m_appointments[index].fullDay;
}
std::optional<QString> AppointmentListDataSource::notes(int index) const {
    return m_appointments[index].description;
}
Argb AppointmentListDataSource::color(int index) const {
    return m_appointments[index].backgroundColor().value_or(argbFromRgb(255, 255, 255));
}
std::optional<QString> AppointmentListDataSource::recurrenceRule(int index) const {
    return m_appointments[index].recurrencePattern;
}
std::optional<int> AppointmentListDataSource::recurrenceId(int index) const {
    return m_appointments[index].recurrenceId;
}
QList<QDateTime> AppointmentListDataSource::recurrenceExceptionDates(int index) const {
    return m_appointments[index].exceptionDates();
}

AppointmentModel AppointmentListDataSource::convertEntry(int index, const CalendarEntry& entry) const {
    const AppointmentModel& source = m_appointments[index];
    AppointmentModel::CopyWith change{entry.subject, entry.allDay, entry.start, entry.end,
                                      ColorSuperUtils::colorToHex(entry.color)};
    change.description = entry.notes;
    if (entry.rule)
        change.recurrencePattern = entry.rule;
    return source.copyWith(change);
}

CalendarEntryIndex::CalendarEntryIndex(const CalendarDataSource& source) : m_source(source) {
    for (int i = 0; i < source.count(); ++i) {
        if (const std::optional<QString> rule = source.recurrenceRule(i); isSeries(rule)) {
            m_series.append({i, RecurrenceRule::parse(*rule)});
            continue;
        }
        const auto [first, last] = daysTouched(source.startTime(i), source.endTime(i));
        // The difference leaves out the first day, so an entry touching 63 days is still indexed
        // by day and one touching 64 is not.
        if (first.daysTo(last) > kIndexedDays) {
            m_long.append(i);
            continue;
        }
        for (QDate d = first; d <= last; d = d.addDays(1))
            m_byDay[d.toJulianDay()].append(i);
    }
}

CalendarEntry CalendarEntryIndex::entryOf(int index) const {
    CalendarEntry e;
    e.sourceIndex = index;
    e.id = m_source.id(index);
    e.subject = m_source.subject(index);
    e.start = m_source.startTime(index);
    e.end = m_source.endTime(index);
    e.allDay = m_source.isAllDay(index);
    e.notes = m_source.notes(index);
    e.color = m_source.color(index);
    e.rule = m_source.recurrenceRule(index);
    e.recurrenceId = m_source.recurrenceId(index);
    return e;
}

void CalendarEntryIndex::addSeries(const Series& series, QDate first, QDate last, QList<CalendarEntry>& out) {
    const int index = series.index;
    const QDateTime seriesStart = m_source.startTime(index);
    // The midnight after the last day, itself outside the range: a series that starts there or
    // later has nothing to add.
    const QDateTime rangeEnd = AppTime::dateTime(last.year(), last.month(), last.day() + 1);
    if (seriesStart >= rangeEnd)
        return;
    // On the wall clock, so an 18:00 series lasts as long on both sides of
    // a change to or from summer time.
    const qint64 durationMs =
        std::max<qint64>(0, wallClockAsUtc(seriesStart).msecsTo(wallClockAsUtc(m_source.endTime(index))));
    // An occurrence may start before the range and reach into it. For a series from 22:00 to 02:00
    // and a range from 10 June, the walk begins at 9 June 20:00 and so finds the one of 9 June
    // 22:00.
    const QDateTime lowerWall =
        wallClockAsUtc(AppTime::dateTime(first.year(), first.month(), first.day())).addMSecs(-durationMs);
    // A series whose last start lies before any that could reach into the
    // range needs no walk (most of a long history has ended).
    if (series.rule && series.rule->until && *series.rule->until < lowerWall)
        return;
    const QDateTime lower = AppTime::fromWallClock(lowerWall);
    const QSet<QDate> exceptionDays =
        AppointmentModel::exceptionDaysOf(m_source.recurrenceExceptionDates(index));

    const CalendarEntry master = entryOf(index);
    // The rule was parsed once, when the index was built. Without a parsed one the engine gets the
    // text, which is set here because only entries with a non-blank rule become series.
    const QList<QDateTime> starts =
        series.rule ? RecurrenceEngine::expand(*series.rule, seriesStart, lower, rangeEnd.addMSecs(-1))
                    : m_engine.occurrences(*master.rule, seriesStart, lower, rangeEnd.addMSecs(-1));
    for (const QDateTime& start : starts) {
        const QDateTime wall = wallClockAsUtc(start);
        // Exceptions count by calendar day, so one removes the occurrence of that day whatever its
        // time.
        if (exceptionDays.contains(wall.date()))
            continue;
        CalendarEntry occurrence = master;
        occurrence.start = start;
        occurrence.end = AppTime::fromWallClock(wall.addMSecs(durationMs));
        occurrence.occurrence = true;
        const auto [from, to] = daysTouched(occurrence.start, occurrence.end);
        // The walk's lower bound lets in an occurrence that ends just as the range begins: 20:00
        // to 00:00 before a range from 10 June starts exactly at the bound, yet touches 9 June
        // only.
        if (to < first || from > last)
            continue;
        out.append(std::move(occurrence));
    }
}

const QList<CalendarEntry>& CalendarEntryIndex::entriesForDays(QDate first, QDate last) {
    const QPair<qint64, qint64> key{first.toJulianDay(), last.toJulianDay()};
    if (const auto it = m_cache.constFind(key); it != m_cache.constEnd())
        return *it;
    // Drops all ranges at once, which also ends every reference handed out before.
    if (m_cache.size() >= kCachedRanges)
        m_cache.clear();

    QList<CalendarEntry> out;
    for (QDate d = first; d <= last; d = d.addDays(1)) {
        const auto it = m_byDay.constFind(d.toJulianDay());
        if (it == m_byDay.constEnd())
            continue;
        for (int i : *it) {
            // Listed once: under the first day of the range it touches.
            const QDate touchedFirst = daysTouched(m_source.startTime(i), m_source.endTime(i)).first;
            // An entry of 3 to 5 June in a range from 4 June is found under the 4th and the 5th,
            // but added only for the 4th, the later of its first day and the range's.
            if (std::max(touchedFirst, first) == d)
                out.append(entryOf(i));
        }
    }
    for (int i : m_long) {
        const auto [from, to] = daysTouched(m_source.startTime(i), m_source.endTime(i));
        if (to >= first && from <= last)
            out.append(entryOf(i));
    }
    for (const Series& series : m_series)
        addSeries(series, first, last, out);
    // Needed because the three sources were appended one after the other. Entries with equal start
    // and end keep that order, so a range lists them the same way each time.
    std::stable_sort(out.begin(), out.end(), [](const CalendarEntry& a, const CalendarEntry& b) {
        if (a.start != b.start)
            return a.start < b.start;
        return a.end > b.end;
    });
    return *m_cache.insert(key, std::move(out));
}

} // namespace orv
