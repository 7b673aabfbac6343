/*
 * Works out how tall an hour must be and how many appointments share a day or a moment, from plain
 * entries and without touching widgets. The measuring pass lays out each timed entry's title and
 * notes as text and scales the height to an hour; a second pass counts entries per visible day.
 * The overlap count stands apart, so a caller can run it first and derive from it the tile width
 * that the measuring pass takes.
 */
#include "modules/event/presentation/calendar/event_calendar_layout.h"

#include <algorithm>
#include <utility>

#include <QFont>
#include <QTextLayout>
#include <QTextOption>

#include "core/theme/ui/app_fonts.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {
namespace {

// The tiles' texts: Roboto at the given pixel size and weight, lines 1.2
// times the size apart.
struct TextMeasure {
    Qt::LayoutDirection direction;
    double scale;
    double width;

    // Breaks the text into real lines at the given width and stops at maxLines, so the count
    // matches wrapped text. Empty text still counts as one line. The font's pixel size is rounded,
    // but the returned height uses the unrounded size: 11 at scale 1 over three lines gives 39.6.
    double height(const QString& text, double size, QFont::Weight weight, int maxLines) const {
        QFont font(embeddedFamily(QStringLiteral("Roboto")));
        font.setPixelSize(std::max(1, qRound(size * scale)));
        font.setWeight(weight);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setTextDirection(direction);
        option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
        layout.setTextOption(option);
        int lines = 0;
        layout.beginLayout();
        while (lines < maxLines) {
            QTextLine line = layout.createLine();
            if (!line.isValid())
                break;
            line.setLineWidth(width);
            ++lines;
        }
        layout.endLayout();
        return std::max(1, lines) * size * scale * 1.2;
    }
};

// An all-day entry's end counts as inclusive, a timed entry's as exclusive: a timed one ending
// exactly at midnight does not touch the day that starts there. The last test keeps an entry of
// zero length that sits on midnight.
bool touchesDay(const CalendarEntry& e, const QDateTime& midnight, const QDateTime& nextMidnight) {
    if (!(e.start < nextMidnight))
        return false;
    return (e.allDay && !(e.end < midnight)) || e.end > midnight || e.start == midnight;
}

} // namespace

EventCalendarLayout EventCalendarLayout::measure(const QList<CalendarEntry>& entries,
                                                 Qt::LayoutDirection direction, double textScale,
                                                 const QList<QDateTime>& visibleDates, double cellWidth,
                                                 bool measureText) {
    double hourHeight = minHourHeight;
    if (measureText) {
        loadAppFonts();
        const TextMeasure text{direction, textScale, std::max(40.0, cellWidth - 16)};
        const double timeLine = text.height(QStringLiteral("00:00 – 00:00"), 11, QFont::Normal, 1);
        for (const CalendarEntry& e : entries) {
            // All-day tiles sit in their own row: they never set the hour.
            if (e.allDay)
                continue;
            const QString notes = e.notes.value_or(QString()).trimmed();
            double tile = std::max(timeLine, text.height(e.subject, 12, QFont::DemiBold, 1)) + 8;
            if (!notes.isEmpty())
                tile += 4 + text.height(notes, 11, QFont::Normal, 3);
            const qint64 minutes = e.start.secsTo(e.end) / 60;
            // At scale 1 a title with three lines of notes needs 14.4 + 8 + 4 + 39.6 = 66, so a
            // 30-minute entry asks for 132 an hour. Counting at least one minute avoids a division
            // by zero.
            hourHeight = std::max(hourHeight, tile * 60 / double(std::max<qint64>(minutes, 1)));
        }
    }

    int perDay = 1;
    for (const QDateTime& date : visibleDates) {
        const QDateTime day = AppTime::inAppZone(date);
        const QDateTime midnight = AppTime::dateTime(day.date().year(), day.date().month(), day.date().day());
        const QDateTime next = AppDate::addDays(midnight, 1);
        const auto touching = std::count_if(entries.begin(), entries.end(), [&](const CalendarEntry& e) {
            return touchesDay(e, midnight, next);
        });
        perDay = std::max(perDay, int(touching));
    }
    // Very short entries would demand huge hours: the same 66 over 5 minutes asks for 792 and is
    // cut to 480.
    return {perDay, std::clamp(hourHeight, minHourHeight, maxHourHeight)};
}

int EventCalendarLayout::concurrentCount(const QList<CalendarEntry>& entries) {
    std::vector<std::pair<qint64, int>> events; // (time, -1 end / +1 start): ends sort first
    events.reserve(size_t(entries.size()) * 2);
    for (const CalendarEntry& e : entries) {
        // Whole days by integer division: 24 hours or longer is left out, 23 hours 59 minutes
        // still counts.
        if (e.allDay || e.start.secsTo(e.end) / 86400 > 0)
            continue;
        events.emplace_back(e.start.toMSecsSinceEpoch(), 1);
        events.emplace_back(e.end.toMSecsSinceEpoch(), -1);
    }
    std::sort(events.begin(), events.end());
    int running = 0;
    int highest = 1;
    for (const auto& [time, step] : events) {
        running += step;
        highest = std::max(highest, running);
    }
    return highest;
}

} // namespace orv
