/*
 * Answers booking questions from lists that the caller passes in: hours per day or week, the
 * weekly limit, a proposed work block, the latest productive entry, editability and runs of time
 * off. Entries are assigned to days by day number, so the time of day plays no part in which day
 * they count for. The day and week sums share one helper, and the limit check and the remaining
 * required hours build on those sums. The editability check is the one that reads the clock.
 * Sorting is done on copies, which leaves the caller's lists in their order.
 */
#include "modules/worktime/models/rules/worktime_service.h"

#include <algorithm>
#include <chrono>

#include <QHash>

#include "core/logging/app_logger.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

using std::chrono::hours;
using std::chrono::minutes;

// Offsets from 00:00. The gap from 12:00 to 13:30 belongs to no proposed block.
constexpr AppDuration kMorningStart = hours(8);
constexpr AppDuration kNoon = hours(12);
constexpr AppDuration kAfternoonStart = hours(13) + minutes(30);
constexpr AppDuration kEvening = hours(17);

// Rounding noise of summed decimal hours is not a breach of the limit.
constexpr double kLimitTolerance = 0.000001;

// Compared exactly, case included; an article with another text in txtSysProductiv counts as not
// productive.
const QString kProductive = QStringLiteral("produktiv");

// Both day bounds are inclusive, so the same number passed twice sums a single day. An empty
// excludeHourDataId differs from any id and leaves nothing out.
double sumHours(const QList<HourModel>& entries, std::optional<int> excludeHourDataId, qint64 firstDay,
                qint64 lastDay) {
    double total = 0.0;
    for (const HourModel& e : entries) {
        const qint64 day = e.date.dayNumber();
        if (day >= firstDay && day <= lastDay && e.id != excludeHourDataId)
            total += e.workHours;
    }
    return total;
}

// The first record of the day wins when there are several. The pointer leads into the caller's
// list, so it holds only while that list lives unchanged.
const RequiredHoursModel* requiredOnDay(const QList<RequiredHoursModel>& records, qint64 day) {
    const auto found = std::find_if(records.cbegin(), records.cend(),
                                    [day](const RequiredHoursModel& r) { return r.date.dayNumber() == day; });
    return found == records.cend() ? nullptr : &*found;
}

// For log data; an invalid date-time becomes an empty string.
QString isoText(const QDateTime& dateTime) {
    return dateTime.toString(Qt::ISODateWithMs);
}

} // namespace

double WorktimeService::getRegisteredWorkHoursForDay(const QDateTime& date,
                                                     std::optional<int> excludeHourDataId,
                                                     const QList<HourModel>& entries) const {
    const qint64 day = AppDate::toProtoDays(date);
    return sumHours(entries, excludeHourDataId, day, day);
}

double WorktimeService::getRegisteredWorkHoursForWeek(const QDateTime& date,
                                                      std::optional<int> excludeHourDataId,
                                                      const QList<HourModel>& entries) const {
    // The whole week counts, including entries booked for days after the given date.
    const auto [monday, sunday] = AppDate::getMondayAndSunday(date);
    return sumHours(entries, excludeHourDataId, AppDate::toProtoDays(monday), AppDate::toProtoDays(sunday));
}

bool WorktimeService::wouldExceedMaxHoursForWeek(const QDateTime& date, double hours,
                                                 const QList<HourModel>& entries, double limit,
                                                 std::optional<int> excludeHourDataId) const {
    // 0 is what the configuration holds when no limit is set.
    if (limit <= 0)
        return false;
    // The new hours are added to the booked ones, so a change to an existing entry has to exclude
    // its id or the old hours count twice. With 38 booked and a limit of 42, 4 more give 0 and
    // pass, while 4.5 more give 0.5 and exceed it.
    return getRegisteredWorkHoursForWeek(date, excludeHourDataId, entries) + hours - limit > kLimitTolerance;
}

double
WorktimeService::getRemainingRequiredHoursForDay(const QDateTime& date, const QList<HourModel>& entries,
                                                 const QList<RequiredHoursModel>& requiredHours) const {
    const RequiredHoursModel* record = requiredOnDay(requiredHours, AppDate::toProtoDays(date));
    // A caller cannot tell this 0.0 from a day whose hours are already fully booked.
    if (!record)
        return 0.0;
    // No entry is excluded here, so one that is just being edited also lowers the remainder.
    return record->remainingRequiredHours(getRegisteredWorkHoursForDay(date, std::nullopt, entries));
}

SuggestedWorkPeriod WorktimeService::getSuggestedWorkPeriodForDay(const QDateTime& date,
                                                                  const QList<HourModel>& entries) const {
    const qint64 day = AppDate::toProtoDays(date);
    std::optional<AppDuration> latest;
    // The largest end time wins whatever the list order. Entries without both a start and an end
    // are passed over, though their hours still count in the sums above.
    for (const HourModel& e : entries) {
        if (e.date.dayNumber() == day && e.startTime && e.endTime && (!latest || *e.endTime > *latest))
            latest = e.endTime;
    }
    // Stays as it is, 08:00 to 12:00, when the day has no timed entry.
    SuggestedWorkPeriod period{.start = kMorningStart, .end = kNoon};
    if (latest && *latest < kNoon) {
        // An end at 07:00 still proposes 08:00, an end at 10:15 proposes 10:15 to 12:00.
        period.start = std::max(*latest, kMorningStart);
    } else if (latest) {
        // An end at exactly 12:00 already falls here and proposes 13:30 to 17:00, a total of 3.5
        // hours. An end at 18:00 is clamped to 17:00, which gives an empty block instead of a
        // negative total.
        period.start = std::clamp(*latest, kAfternoonStart, kEvening);
        period.end = kEvening;
    }
    period.total = period.end - period.start;
    return period;
}

std::optional<HourModel> WorktimeService::getLastEntry(const QList<HourModel>& entries,
                                                       const QList<ProjectArticleModel>& articles) const {
    // The first article of each id decides, as a lookup in list order would.
    QHash<int, bool> productiveById;
    // For an id already stored, value() returns the stored flag and insert() writes it back
    // unchanged.
    for (const ProjectArticleModel& a : articles)
        productiveById.insert(a.id, productiveById.value(a.id, a.txtSysProductiv == kProductive));
    QList<HourModel> byId = entries;
    std::stable_sort(byId.begin(), byId.end(),
                     [](const HourModel& a, const HourModel& b) { return a.id > b.id; });
    for (const HourModel& e : byId) {
        // An entry whose article is not listed counts as not productive and is passed over.
        if (productiveById.value(e.projectArticleId, false))
            return e;
    }
    return std::nullopt;
}

int WorktimeService::getProjectIdFromProjectStructureId(
    int structureId, const QList<ProjectStructureModel>& structures) const {
    for (const ProjectStructureModel& s : structures) {
        if (s.id == structureId)
            return s.projectId;
    }
    // An empty list ends here too.
    AppLogger::error(QStringLiteral("ProjectStructure für die Projekt-Vorauswahl nicht gefunden."),
                     {.source = QStringLiteral("[WorktimeService/getProjectIdFromProjectStructureId]"),
                      .data = {{QStringLiteral("projectStructureId"), structureId}}});
    return 0;
}

bool WorktimeService::checkIsHourEditable(const QDateTime& dayDate,
                                          const std::optional<WorktimeConfigModel>& config) const {
    // Has to come before the day difference, which means nothing for an invalid date.
    if (!dayDate.isValid()) {
        AppLogger::error(QStringLiteral("Error while checking if hour is editable."),
                         {.source = QStringLiteral("WorktimeService/checkIsHourEditable"),
                          .error = QStringLiteral("invalid date"),
                          .data = {{QStringLiteral("dayDate"), isoText(dayDate)}}});
        return false;
    }
    // Counts from the given day to today: positive for the past, negative for the future. With a
    // window of 3, a day three days ago passes and one four days ago does not; tomorrow gives -1
    // and passes even with a window of 0.
    const qint64 days = AppDate::calendarDayDifference(AppTime::now(AppClock::orCurrent(m_clock)), dayDate);
    const int window = config ? config->returnBookingDuration : 0;
    return days <= window;
}

// Works in steps that depend on each other: filter by day, join with the articles, sort by date,
// then cut into runs.
QList<TimeOffRange> WorktimeService::getTimeOffRanges(const QDateTime& from, const QDateTime& to,
                                                      const QList<ProjectArticleModel>& articles,
                                                      const QList<HourModel>& entries,
                                                      const QList<RequiredHoursModel>& requiredHours) const {
    const QString source = QStringLiteral("WorktimeService/getTimeOffRanges");
    if (!from.isValid() || !to.isValid()) {
        AppLogger::error(
            QStringLiteral("Error while getTimeOffRanges from {from} to {to}."),
            {.source = source,
             .error = QStringLiteral("invalid period"),
             .data = {{QStringLiteral("from"), isoText(from)}, {QStringLiteral("to"), isoText(to)}}});
        return {};
    }
    const qint64 firstDay = AppDate::toProtoDays(from);
    const qint64 lastDay = AppDate::toProtoDays(to);

    // When from lies after to, no day meets both conditions and the result is empty without a log
    // entry.
    QList<HourModel> inPeriod;
    for (const HourModel& e : entries) {
        if (e.date.dayNumber() >= firstDay && e.date.dayNumber() <= lastDay)
            inPeriod.append(e);
    }
    std::stable_sort(inPeriod.begin(), inPeriod.end(), [](const HourModel& a, const HourModel& b) {
        return a.projectArticleId < b.projectArticleId;
    });
    QList<ProjectArticleModel> byId = articles;
    std::stable_sort(byId.begin(), byId.end(),
                     [](const ProjectArticleModel& a, const ProjectArticleModel& b) { return a.id < b.id; });

    // Both lists ascend by article id, so one pass joins them.
    QList<TimeOffEntry> timeOff;
    qsizetype article = 0;
    // The article position never moves back, so entries with the same article id find it still in
    // place. With articles 3 and 7 and entries on 2, 3, 3 and 9, the 2 is skipped, both 3s match
    // and the 9 runs past the end.
    for (const HourModel& e : inPeriod) {
        while (article < byId.size() && byId.at(article).id < e.projectArticleId)
            ++article;
        // The size check has to stand first, because at() needs an index within the list.
        if (article == byId.size() || byId.at(article).id != e.projectArticleId)
            continue;
        const bool withoutRequired = !requiredOnDay(requiredHours, e.date.dayNumber());
        if (withoutRequired) {
            // One missing day record must not hide the rest of the period.
            const QString day = isoText(AppTime::inAppZone(e.date.dateTime()));
            AppLogger::warning(
                QStringLiteral("Kein RequiredHoursModel für %1 gefunden").arg(day),
                {.source = source,
                 .data = {{QStringLiteral("hourDataId"), e.id}, {QStringLiteral("date"), day}}});
        }
        timeOff.append({e.date, e.workHours, e.approval, byId.at(article).name, withoutRequired});
    }
    // The join leaves the entries in article order, but the runs below compare neighbours by date.
    // Entries at the same instant keep their article order.
    std::stable_sort(timeOff.begin(), timeOff.end(), [](const TimeOffEntry& a, const TimeOffEntry& b) {
        return a.date.dateTime() < b.date.dateTime();
    });

    QList<TimeOffRange> ranges;
    // Points into timeOff, which must not change while the loop runs.
    const TimeOffEntry* previous = nullptr;
    for (const TimeOffEntry& e : timeOff) {
        // A gap in the days ends a run: after Friday, an entry on the next Monday is 3 days on and
        // opens a new range.
        const bool continues =
            previous && e.projectArticleName == previous->projectArticleName &&
            (e.date == previous->date || e.date.dayNumber() - previous->date.dayNumber() == 1);
        if (continues) {
            TimeOffRange& last = ranges.last();
            last.entries.append(e);
            last.end = e.date;
            last.totalAbsenceHours += e.workHours;
        } else {
            ranges.append({e.date, e.date, e.workHours, {e}});
        }
        previous = &e;
    }
    return ranges;
}

} // namespace orv
