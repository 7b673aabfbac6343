/*
 * Turns calendar entries into rectangles for the time grid, month and schedule views, and turns a
 * point back into the day, minute and entries under it. visibleDays picks the days of a view, a
 * layout function places the entries on them, and the matching hit function reads that finished
 * layout, so it must get the one on screen. Nothing is kept between calls. Days and minutes follow
 * the wall clock of the app's zone, and an entry over several days is placed once on each day it
 * touches.
 */
#include "modules/event/services/calendar/calendar_layout.h"

#include <algorithm>
#include <cmath>

#include <QRegularExpression>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/services/calendar/calendar_data_source.h"

namespace orv {
namespace {

constexpr int kMinutesPerDay = 24 * 60;
// A shorter appointment is still drawn (and overlaps) as this long.
constexpr int kShortestMinutes = 15;

// Minutes since midnight, 0 to 1439, with seconds dropped.
int wallMinute(const QDateTime& dateTime) {
    const QTime t = AppTime::inAppZone(dateTime).time();
    return t.hour() * 60 + t.minute();
}

// Days count from 1 for Monday to 7 for Sunday. For a Wednesday in a week from Sunday this is (3 -
// 7 + 7) % 7 = 3 days back; the added 7 keeps the remainder from going negative.
QDate weekStart(QDate date, int firstDayOfWeek) {
    return date.addDays(-((date.dayOfWeek() - firstDayOfWeek + 7) % 7));
}

QList<QDate> run(QDate first, int count) {
    QList<QDate> days;
    days.reserve(count);
    for (int i = 0; i < count; ++i)
        days.append(first.addDays(i));
    return days;
}

// One entry's part of one day: entry is its position in the list being laid out, start and end are
// minutes of the day. The column fields are filled in by assignColumns.
struct Segment {
    int entry = 0;
    int start = 0;
    int end = 0;
    int column = 0;
    int columns = 1;
};

// Columns for one day's segments (sorted by start): a group of segments
// that overlap one another, directly or through others, shares the width.
void assignColumns(QList<Segment>& segments) {
    QList<int> columnEnds;
    qsizetype groupStart = 0;
    int groupEnd = -1;
    auto closeGroup = [&](qsizetype upTo) {
        for (qsizetype i = groupStart; i < upTo; ++i)
            segments[i].columns = int(columnEnds.size());
        columnEnds.clear();
        groupStart = upTo;
    };
    // Take 9:00-11:00, 9:30-10:00, 10:00-10:30 and 11:00-12:00. The first gets column 0, the
    // second column 1, and the third reuses column 1, free since 10:00. The fourth starts when the
    // whole group has ended, so the first three are closed with two columns and it stands alone at
    // full width.
    for (qsizetype i = 0; i < segments.size(); ++i) {
        Segment& s = segments[i];
        if (s.start >= groupEnd && i > groupStart)
            closeGroup(i);
        const auto free =
            std::find_if(columnEnds.begin(), columnEnds.end(), [&](int end) { return end <= s.start; });
        if (free == columnEnds.end()) {
            s.column = int(columnEnds.size());
            columnEnds.append(s.end);
        } else {
            s.column = int(free - columnEnds.begin());
            *free = s.end;
        }
        // The group lasts until its latest end, not that of its last segment: a long first one
        // keeps later short ones in its group.
        groupEnd = i == groupStart ? s.end : std::max(groupEnd, s.end);
    }
    // No later segment closes the last group, so it is done here; with no segments this does
    // nothing.
    closeGroup(segments.size());
}

// The days each entry touches, found once per layout rather than once per
// day shown: they come from zone conversions, and a busy month shows a
// thousand entries.
QList<std::pair<QDate, QDate>> daysOf(const QList<CalendarEntry>& entries) {
    QList<std::pair<QDate, QDate>> days;
    days.reserve(entries.size());
    for (const CalendarEntry& e : entries)
        days.append(daysTouched(e.start, e.end));
    return days;
}

bool touches(const std::pair<QDate, QDate>& days, QDate day) {
    return days.first <= day && day <= days.second;
}

} // namespace

QString calendarFormatPattern(const QString& pattern) {
    static const QRegularExpression weekday(QStringLiteral("E+"));
    static const QRegularExpression lonelyYear(QStringLiteral("(?<!y)y(?!y)"));
    QString out = pattern;
    QRegularExpressionMatch m;
    qsizetype from = 0;
    // One to three E become ddd, four or more dddd, the weekday forms of Qt. The search goes on
    // behind the replacement. With the year step below, "EEE, d MMM y" becomes "ddd, d MMM yyyy",
    // while a yy stays as it is.
    while ((m = weekday.match(out, from)).hasMatch()) {
        const QString qt = m.capturedLength() >= 4 ? QStringLiteral("dddd") : QStringLiteral("ddd");
        out.replace(m.capturedStart(), m.capturedLength(), qt);
        from = m.capturedStart() + qt.size();
    }
    out.replace(lonelyYear, QStringLiteral("yyyy"));
    return out;
}

QList<QDate> visibleDays(CalendarViewKind view, QDate displayDate, int firstDayOfWeek) {
    switch (view) {
    case CalendarViewKind::day:
        return {displayDate};
    case CalendarViewKind::week:
        return run(weekStart(displayDate, firstDayOfWeek), 7);
    case CalendarViewKind::workWeek:
        // Monday to Friday whatever the first day of the week; a Sunday shows the five days before
        // its weekend.
        return run(weekStart(displayDate, 1), 5);
    case CalendarViewKind::month:
        // Always six weeks, which hold any month wherever its first day falls, so the number of
        // rows does not change from month to month.
        return run(weekStart(QDate(displayDate.year(), displayDate.month(), 1), firstDayOfWeek), 42);
    case CalendarViewKind::schedule: {
        const QDate first = weekStart(QDate(displayDate.year(), displayDate.month(), 1), firstDayOfWeek);
        const QDate monthEnd = QDate(displayDate.year(), displayDate.month(), 1).addMonths(1).addDays(-1);
        // Whole weeks up to the one with the month's last day. A 30-day month starting on Sunday,
        // in weeks from Monday, begins six days earlier: 35 / 7 + 1 = 6 weeks. A 28-day month
        // starting on Monday gives 27 / 7 + 1 = 4.
        return run(first, int((first.daysTo(monthEnd) / 7 + 1) * 7));
    }
    }
    return {displayDate};
}

QDate movedDisplayDate(CalendarViewKind view, QDate displayDate, int direction) {
    switch (view) {
    case CalendarViewKind::day:
        return displayDate.addDays(direction);
    case CalendarViewKind::week:
    case CalendarViewKind::workWeek:
        return displayDate.addDays(7 * direction);
    case CalendarViewKind::month:
        // Counted from the first of the month, so 31 January moves to 1 February and is not cut to
        // that month's last day.
        return QDate(displayDate.year(), displayDate.month(), 1).addMonths(direction);
    case CalendarViewKind::schedule:
        return displayDate;
    }
    return displayDate;
}

TimeGridLayout layoutTimeGrid(const QList<QDate>& days, const QList<CalendarEntry>& entries,
                              const TimeSlotSettings& settings, double width) {
    TimeGridLayout layout;
    layout.days = days;
    layout.settings = settings;
    const int dayCount = std::max<int>(1, int(days.size()));
    layout.dayWidth = std::max(0.0, (width - settings.timeRulerWidth) / dayCount);
    // Slots of 30 minutes, each 40 high, make an hour 80 high. The lower limit of 1 avoids a
    // division by zero.
    layout.hourHeight = settings.slotHeight * 60.0 / std::max(1, settings.slotMinutes);
    const int firstMinute = settings.startHour * 60;
    const int lastMinute = settings.endHour * 60;

    QList<int> allDayLines(days.size(), 0);
    QList<QList<Segment>> segments(days.size());
    for (int e = 0; e < entries.size(); ++e) {
        const CalendarEntry& entry = entries[e];
        const auto [first, last] = daysTouched(entry.start, entry.end);
        for (int d = 0; d < days.size(); ++d) {
            const QDate day = days[d];
            if (day < first || day > last)
                continue;
            if (entry.allDay) {
                layout.allDay.append({entry, day, QRectF(d, allDayLines[d]++, 1, 1)});
                continue;
            }
            // On a day it only passes through, an entry fills the side that lies outside: Monday
            // 22:00 to Tuesday 02:00 gives 1320 to 1440 and 0 to 120.
            int start = AppDate::calendarDate(entry.start) == day ? wallMinute(entry.start) : 0;
            int end = AppDate::calendarDate(entry.end) == day ? wallMinute(entry.end) : kMinutesPerDay;
            // Lengthened before it is cut to the shown hours: 7:50 to 7:55 becomes 7:50 to 8:05,
            // and a grid from 8:00 shows its last five minutes. This also covers an end that reads
            // earlier than the start on the clock, as when summer time ends in between.
            end = std::max(end, start + kShortestMinutes);
            start = std::max(start, firstMinute);
            end = std::min(end, lastMinute);
            if (end <= start)
                continue;
            segments[d].append({e, start, end});
        }
    }

    // The all-day panel keeps the height of one line even when it is empty.
    const int lines =
        std::max(1, allDayLines.isEmpty() ? 1 : *std::max_element(allDayLines.begin(), allDayLines.end()));
    layout.allDayHeight = lines * settings.allDayLineHeight;
    layout.gridTop = settings.headerHeight + layout.allDayHeight;
    layout.height = layout.gridTop + (settings.endHour - settings.startHour) * layout.hourHeight;

    // The all-day places were held as (day, line); now they become areas.
    for (PlacedEntry& p : layout.allDay) {
        const int d = int(p.rect.x());
        const int line = int(p.rect.y());
        // Inset by 1 on each side, so neighbours do not touch. The second line (1), with a header
        // of 50 and lines of 20, runs from 71 to 89.
        p.rect = QRectF(layout.xOfDay(d) + 1, settings.headerHeight + line * settings.allDayLineHeight + 1,
                        layout.dayWidth - 2, settings.allDayLineHeight - 2);
    }
    for (int d = 0; d < days.size(); ++d) {
        QList<Segment>& daySegments = segments[d];
        // assignColumns needs this order. Entries cut at the first shown minute now start
        // together, and the longest of them goes to the leftmost column.
        std::stable_sort(daySegments.begin(), daySegments.end(), [](const Segment& a, const Segment& b) {
            return a.start != b.start ? a.start < b.start : a.end > b.end;
        });
        assignColumns(daySegments);
        for (const Segment& s : daySegments) {
            const double columnWidth = layout.dayWidth / s.columns;
            const double top = layout.yOfMinute(s.start);
            layout.timed.append({entries[s.entry], days[d],
                                 QRectF(layout.xOfDay(d) + s.column * columnWidth + 1, top, columnWidth - 2,
                                        layout.yOfMinute(s.end) - top)});
        }
    }
    return layout;
}

MonthLayout layoutMonth(const QList<QDate>& days, QDate month, const QList<CalendarEntry>& entries,
                        const MonthSettings& settings, QSizeF size, QDate selected) {
    MonthLayout layout;
    layout.days = days;
    layout.month = QDate(month.year(), month.month(), 1);
    layout.settings = settings;
    // Rounded up to whole weeks, so 36 days take six rows.
    const int rows = std::max(1, int(days.size() + 6) / 7);
    layout.cellWidth = size.width() / 7.0;
    const double agendaHeight = settings.showAgenda ? std::min(settings.agendaHeight, size.height()) : 0;
    layout.cellHeight = std::max(0.0, (size.height() - agendaHeight - settings.headerHeight) / rows);
    layout.entriesPerDay.resize(days.size());
    const bool dots = settings.display == MonthSettings::Display::indicators;
    const QList<std::pair<QDate, QDate>> touched = daysOf(entries);
    // All-day and multi-day ones run through the row.
    const auto runs = [&](qsizetype i) { return entries[i].allDay || touched[i].first != touched[i].second; };
    QList<qsizetype> picked;
    for (int d = 0; d < days.size(); ++d) {
        const QDate day = days[d];
        const bool outside = day.month() != layout.month.month() || day.year() != layout.month.year();
        // The day keeps its cell but an empty list, so it shows nothing and a hit on it has no
        // entries.
        if (outside && !settings.showNeighbouringMonths)
            continue;
        picked.clear();
        for (qsizetype i = 0; i < entries.size(); ++i)
            if (touches(touched[i], day))
                picked.append(i);
        // Those that run through the row first.
        std::stable_sort(picked.begin(), picked.end(),
                         [&](qsizetype a, qsizetype b) { return runs(a) && !runs(b); });
        // Holds all entries of the day, also those without room in the cell; the agenda and
        // hitMonth read them from here.
        QList<CalendarEntry>& list = layout.entriesPerDay[d];
        list.reserve(picked.size());
        for (const qsizetype i : picked)
            list.append(entries[i]);
        const int perCell = std::max(1, settings.appointmentsPerCell);
        const QRectF cell = layout.cellRect(d);
        if (dots) {
            // Centred in a row below the day number, as many as fit.
            constexpr double kDot = 6;
            constexpr double kGap = 2;
            // In a cell 44 wide, (44 - 4) / 8 = 5 dots fit. They take 5 * 8 - 2 = 38, so the first
            // starts 19 left of the centre.
            const int shown = int(std::min<qsizetype>(
                {qsizetype(perCell), list.size(), qsizetype((cell.width() - 4) / (kDot + kGap))}));
            const double left = cell.center().x() - (shown * (kDot + kGap) - kGap) / 2;
            for (int i = 0; i < shown; ++i)
                layout.dots.append(
                    {list[i], day,
                     QRectF(left + i * (kDot + kGap), cell.y() + settings.dayNumberHeight + 2, kDot, kDot)});
            continue;
        }
        // The space below the day number is split evenly: a cell 100 high with a day number of 20
        // and four entries gives lines of 20, each bar 18 high.
        const double lineHeight = (layout.cellHeight - settings.dayNumberHeight) / perCell;
        for (int i = 0; i < std::min<qsizetype>(perCell, list.size()); ++i)
            layout.bars.append({list[i], day,
                                QRectF(cell.x() + 2, cell.y() + settings.dayNumberHeight + i * lineHeight + 1,
                                       cell.width() - 4, lineHeight - 2)});
    }
    if (settings.showAgenda) {
        const double top = settings.headerHeight + rows * layout.cellHeight;
        layout.agenda = QRectF(0, top, size.width(), agendaHeight);
        // When the selected day is not among those shown, the agenda keeps its area but has no
        // rows.
        const qsizetype index = days.indexOf(selected);
        if (index >= 0) {
            double y = top;
            for (const CalendarEntry& e : layout.entriesPerDay[index]) {
                // Only rows that fit whole are added; the rest of the day is left out.
                if (y + settings.agendaItemHeight > top + agendaHeight)
                    break;
                layout.agendaRows.append(
                    {e, selected, QRectF(4, y + 2, size.width() - 8, settings.agendaItemHeight - 4)});
                y += settings.agendaItemHeight;
            }
        }
    }
    return layout;
}

ScheduleLayout layoutSchedule(const QList<QDate>& days, const QList<CalendarEntry>& entries,
                              const ScheduleSettings& settings, double width) {
    ScheduleLayout layout;
    layout.settings = settings;
    if (days.isEmpty())
        return layout;
    // At 15 points this is 15 * 2.4 + 8 = 44; at 10 points it would be 32, so the minimum of 40
    // applies.
    const double itemHeight = settings.itemHeight.value_or(std::max(40.0, settings.textPointSize * 2.4 + 8));
    // The first days can belong to the month before, while the middle one lies within the month
    // shown.
    const QDate middle = days[days.size() / 2];
    double y = 0;
    layout.rows.append({ScheduleRow::Kind::monthHeader, QDate(middle.year(), middle.month(), 1),
                        QRectF(0, 0, width, settings.monthHeaderHeight), std::nullopt, false});
    y += settings.monthHeaderHeight;
    const QList<std::pair<QDate, QDate>> touched = daysOf(entries);
    for (qsizetype w = 0; w < days.size(); w += 7) {
        // The week's items are collected before its header is added, since a week without any may
        // be left out. In that case y has not moved, and the next week takes its place.
        QList<ScheduleRow> items;
        double itemsY = y + settings.weekHeaderHeight;
        for (qsizetype d = w; d < std::min(w + 7, days.size()); ++d) {
            const qsizetype firstItem = items.size();
            const double dayTop = itemsY;
            for (qsizetype i = 0; i < entries.size(); ++i) {
                if (!touches(touched[i], days[d]))
                    continue;
                items.append(
                    {ScheduleRow::Kind::item, days[d],
                     QRectF(settings.dayHeaderWidth, itemsY, width - settings.dayHeaderWidth, itemHeight),
                     entries[i], items.size() == firstItem});
                itemsY += itemHeight;
            }
            // The first item of a day carries the label area, which spans all items of that day.
            if (items.size() > firstItem)
                items[firstItem].dayLabel = QRectF(0, dayTop, settings.dayHeaderWidth, itemsY - dayTop);
        }
        if (items.isEmpty() && !settings.showEmptyWeeks)
            continue;
        layout.rows.append({ScheduleRow::Kind::weekHeader, days[w],
                            QRectF(0, y, width, settings.weekHeaderHeight), std::nullopt, false});
        layout.rows.append(items);
        y = itemsY;
    }
    layout.height = y;
    return layout;
}

std::optional<HitResult> hitTimeGrid(const TimeGridLayout& layout, QPointF p) {
    if (layout.days.isEmpty() || p.y() < 0 || p.y() >= layout.height || p.x() < 0)
        return std::nullopt;
    const TimeSlotSettings& s = layout.settings;
    const int slot = std::max(1, s.slotMinutes);
    // Rounded down to the slot's start. With a grid from 8:00, slots of 30 minutes and hours 80
    // high, a point 100 below the grid's top is in slot int(100 / 40) = 2, which is 9:00. A height
    // of zero cannot divide here: the grid then ends at its top, and the check above has turned
    // the point away.
    const int minute =
        p.y() < layout.gridTop
            ? 0
            : s.startHour * 60 + int((p.y() - layout.gridTop) / (layout.hourHeight * slot / 60.0)) * slot;
    // Tested before the days, so the corner beside the header and the all-day panel counts as
    // ruler too.
    if (p.x() < s.timeRulerWidth)
        return HitResult{layout.days.first(), minute, CalendarElement::timeRuler, {}};
    const int d = layout.dayWidth > 0 ? int((p.x() - s.timeRulerWidth) / layout.dayWidth) : 0;
    if (d >= layout.days.size())
        return std::nullopt;
    HitResult hit{layout.days[d], minute, CalendarElement::calendarCell, {}};
    if (p.y() < s.headerHeight) {
        hit.element = CalendarElement::header;
        return hit;
    }
    const QList<PlacedEntry>& placed = p.y() < layout.gridTop ? layout.allDay : layout.timed;
    for (const PlacedEntry& e : placed) {
        if (e.rect.contains(p)) {
            hit.element = CalendarElement::appointment;
            hit.entries = {e.entry};
            return hit;
        }
    }
    if (p.y() < layout.gridTop) {
        hit.element = CalendarElement::allDayPanel;
        return hit;
    }
    const double top = layout.yOfMinute(minute);
    const double bottom = layout.yOfMinute(minute + slot);
    // The point is on no entry, but the slot may still hold some beside it. They are listed while
    // the element stays the cell. One that merely meets the slot's edge does not count.
    for (const PlacedEntry& e : layout.timed)
        if (e.day == hit.day && e.rect.top() < bottom && e.rect.bottom() > top)
            hit.entries.append(e.entry);
    return hit;
}

std::optional<HitResult> hitMonth(const MonthLayout& layout, QPointF p) {
    if (p.x() < 0 || p.y() < 0 || layout.cellWidth <= 0)
        return std::nullopt;
    const int column = int(p.x() / layout.cellWidth);
    if (column > 6)
        return std::nullopt;
    if (p.y() < layout.settings.headerHeight)
        return HitResult{layout.days.value(column), 0, CalendarElement::header, {}};
    if (layout.cellHeight <= 0)
        return std::nullopt;
    if (layout.agenda.isValid() && layout.agenda.contains(p)) {
        for (const PlacedEntry& row : layout.agendaRows)
            if (row.rect.contains(p))
                return HitResult{row.day, 0, CalendarElement::appointment, {row.entry}};
        return std::nullopt;
    }
    // The third row (2) and fourth column (3) give 2 * 7 + 3 = 17. A point below the last row
    // gives an index past the days.
    const int index = int((p.y() - layout.settings.headerHeight) / layout.cellHeight) * 7 + column;
    if (index >= layout.days.size())
        return std::nullopt;
    HitResult hit{layout.days[index], 0, CalendarElement::calendarCell, layout.entriesPerDay[index]};
    // A bar narrows the hit to its own entry. Dots are not tested, so a point on one gives the
    // cell with all entries of the day.
    for (const PlacedEntry& bar : layout.bars) {
        if (bar.rect.contains(p)) {
            hit.element = CalendarElement::appointment;
            hit.entries = {bar.entry};
        }
    }
    return hit;
}

std::optional<HitResult> hitSchedule(const ScheduleLayout& layout, QPointF p) {
    for (const ScheduleRow& row : layout.rows) {
        // Tested by height alone, because an item's rectangle starts right of the day label. A
        // point left of it is on the label and counts as the day's header. layoutSchedule gives
        // each item row an entry, so it can be read here.
        if (row.kind == ScheduleRow::Kind::item && p.y() >= row.rect.top() && p.y() < row.rect.bottom()) {
            if (p.x() >= row.rect.left())
                return HitResult{row.date, 0, CalendarElement::appointment, {*row.entry}};
            return HitResult{row.date, 0, CalendarElement::header, {}};
        }
        if (row.rect.contains(p))
            return HitResult{row.date, 0, CalendarElement::header, {}};
    }
    return std::nullopt;
}

} // namespace orv
