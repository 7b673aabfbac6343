/*
 * Checks the booking rules of WorktimeService as plain calculations on lists, from week sums and
 * limits to editability and time-off ranges. Helpers turn short text specs into models, a test
 * hands those lists to the service, and the result is compared directly or, for ranges, after
 * describe() has written it back as text. Many instants are given in UTC while the rules go by the
 * local calendar day, so a number of rows sit close to a local midnight. Where log entries matter,
 * a LogRecorder is created before the call that writes them.
 */
#include <QtTest>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/worktime/models/rules/worktime_service.h"
#include "support/log_recorder.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_service {
using std::chrono::minutes;

namespace {

QDateTime utc(const QString& iso) {
    return QDateTime::fromString(iso, Qt::ISODate).toUTC();
}

// Wall clock in the application zone.
QDateTime local(const QString& text) {
    return AppTime::parse(text).value();
}

// An entry written "id@isoInstant=hours" ("7@2024-03-25T07:00:00Z=8").
HourModel booking(const QString& spec) {
    // Numbers that do not parse become 0 without an error, so a mistyped spec shows up only as a
    // wrong id or sum.
    HourModel e;
    e.id = spec.section('@', 0, 0).toInt();
    const QString rest = spec.section('@', 1);
    e.date = CalendarInstant(utc(rest.section('=', 0, 0)));
    e.workHours = rest.section('=', 1).toDouble();
    return e;
}

QList<HourModel> bookings(const QStringList& specs) {
    QList<HourModel> list;
    for (const QString& s : specs)
        list.append(booking(s));
    return list;
}

// For getLastEntry, only the exact text "produktiv" in productiv makes an article productive.
ProjectArticleModel article(int id, const QString& name, const QString& productiv) {
    return ProjectArticleModel{id, name, 1, 1, productiv, {}};
}

// The argument order differs from the model's: this helper takes the hours before the percent, the
// model the percent first. 8.4 hours at 50 percent require 4.2.
RequiredHoursModel requiredOn(const QString& localDay, double hours = 8.4, double percent = 100) {
    return RequiredHoursModel{percent, CalendarInstant(local(localDay)), hours};
}

// A range as "first..last=hours[entries]", days as local calendar dates,
// entries without a required-hours record marked "*".
QStringList describe(const QList<TimeOffRange>& ranges) {
    QStringList out;
    for (const TimeOffRange& r : ranges) {
        QStringList entries;
        for (const TimeOffEntry& e : r.entries)
            entries << AppDate::calendarDate(e.date.dateTime()).toString(Qt::ISODate) + u' ' +
                           e.projectArticleName + QString::fromLatin1(e.approval ? "+" : "") +
                           QString::fromLatin1(e.withoutRequiredHours ? "*" : "");
        out << QStringLiteral("%1..%2=%3[%4]")
                   .arg(AppDate::calendarDate(r.start.dateTime()).toString(Qt::ISODate),
                        AppDate::calendarDate(r.end.dateTime()).toString(Qt::ISODate))
                   .arg(r.totalAbsenceHours)
                   .arg(entries.join(u", "));
    }
    return out;
}

// Forty hours in the week of Monday 25 March 2024, the Sunday's at 23:30
// summer time, with Sunday before and Monday after (00:30) around it.
const QStringList kMarchWeek{
    "1@2024-03-24T21:30:00Z=9", // Sunday 24 March 22:30: the week before
    "2@2024-03-25T06:00:00Z=8", "3@2024-03-26T06:00:00Z=8", "4@2024-03-27T06:00:00Z=8",
    "5@2024-03-28T06:00:00Z=8", "6@2024-03-29T06:00:00Z=4", "7@2024-03-30T06:00:00Z=2",
    "8@2024-03-31T21:30:00Z=2", // Sunday 31 March 23:30 summer time
    "9@2024-03-31T22:30:00Z=7", // Monday 1 April 00:30
};

} // namespace

// Each slot builds its own service and lists, so rows share no entries. hourEditable also hands in
// a clock, because its rule depends on the current day.
class TestWorktimeService : public QObject {
    Q_OBJECT

private slots:
    void weekLimit_data() {
        QTest::addColumn<double>("hours");
        QTest::addColumn<double>("limit");
        QTest::addColumn<int>("exclude");
        QTest::addColumn<bool>("exceeds");
        // 40.0000005 is above the limit and still passes, while 40.01 fails: the check leaves a
        // small tolerance for rounding in summed doubles.
        QTest::newRow("a rounding speck over 40 passes") << 0.0000005 << 40.0 << 0 << false;
        QTest::newRow("a hundredth over 40 fails") << 0.01 << 40.0 << 0 << true;
        // Entry 2 holds 8 hours, so 40 - 8 + 8 = 40 passes, and 8.01 in the next row gives 40.01
        // and fails. Without the exclusion, saving an unchanged entry in a full week would be
        // refused.
        QTest::newRow("the edited entry's own hours do not count") << 8.0 << 40.0 << 2 << false;
        QTest::newRow("edited entry excluded, one hundredth more") << 8.01 << 40.0 << 2 << true;
        // 40 + 5 meets the limit of 45 exactly, and reaching it is allowed.
        QTest::newRow("a higher limit") << 5.0 << 45.0 << 0 << false;
        QTest::newRow("limit 0 is no limit") << 1.0 / 60 << 0.0 << 0 << false;
        QTest::newRow("a negative limit is no limit") << 100.0 << -1.0 << 0 << false;
    }
    void weekLimit() {
        QFETCH(double, hours);
        QFETCH(double, limit);
        QFETCH(int, exclude);
        QFETCH(bool, exceeds);
        const WorktimeService service;
        const QList<HourModel> entries = bookings(kMarchWeek);
        const QDateTime wednesday = local("2024-03-27T15:00");
        // Entries 2 to 8 make 4 * 8 + 4 + 2 + 2 = 40, while 1 and 9 fall just outside the week.
        // The expected results of the rows rest on this sum.
        QCOMPARE(service.getRegisteredWorkHoursForWeek(wednesday, std::nullopt, entries), 40.0);
        // 0 in the table stands for no exclusion, as the int column cannot carry an empty
        // optional.
        const std::optional<int> excluded = exclude ? std::optional<int>(exclude) : std::nullopt;
        QCOMPARE(service.wouldExceedMaxHoursForWeek(wednesday, hours, entries, limit, excluded), exceeds);
        // An empty week against a limit of 1 hour: a speck passes, more not.
        QVERIFY(service.wouldExceedMaxHoursForWeek(wednesday, 1.01, {}, 1.0));
        QVERIFY(!service.wouldExceedMaxHoursForWeek(wednesday, 1.0, {}, 1.0));
    }

    // Week and day membership go by the calendar day in the application
    // zone, also in the weeks whose Sunday changes the clocks.
    void weekAndDayMembership_data() {
        QTest::addColumn<QString>("day");
        QTest::addColumn<QStringList>("entries");
        QTest::addColumn<double>("week");
        QTest::addColumn<double>("onDay");
        // On 31 March local time is already two hours ahead of UTC, so 22:30Z is 00:30 on Monday.
        // A week taken as 7 * 24 hours from Monday midnight would end at 01:00 on the next Monday
        // and wrongly include that entry.
        QTest::newRow("March: Sunday 23:30 in, Monday 00:30 out")
            << "2024-03-31T12:00" << QStringList{"1@2024-03-31T21:30:00Z=2", "2@2024-03-31T22:30:00Z=3"}
            << 2.0 << 2.0;
        QTest::newRow("March: the Monday sees only its own week")
            << "2024-04-01T08:00" << QStringList{"1@2024-03-31T21:30:00Z=2", "2@2024-03-31T22:30:00Z=3"}
            << 3.0 << 3.0;
        // Back on winter time the offset is one hour, so 22:30Z is 23:30 on Sunday. Here 7 * 24
        // hours would end at 23:00 on Sunday and lose that entry.
        QTest::newRow("October: Sunday 23:30 in, Monday 00:30 out")
            << "2024-10-27T12:00" << QStringList{"1@2024-10-27T22:30:00Z=2", "2@2024-10-27T23:30:00Z=3"}
            << 2.0 << 2.0;
        // The offset is still two hours: 22:00Z is Monday 00:00 and counts, 21:59Z is Sunday 23:59
        // and does not. Wednesday itself has no entry, hence 0 for the day.
        QTest::newRow("October: Monday 21 at 00:00 starts the week")
            << "2024-10-23T12:00" << QStringList{"1@2024-10-20T22:00:00Z=4", "2@2024-10-20T21:59:00Z=5"}
            << 4.0 << 0.0;
        QTest::newRow("March: the whole forty") << "2024-03-25T00:00" << kMarchWeek << 40.0 << 8.0;
    }
    void weekAndDayMembership() {
        QFETCH(QString, day);
        QFETCH(QStringList, entries);
        QFETCH(double, week);
        QFETCH(double, onDay);
        const WorktimeService service;
        QCOMPARE(service.getRegisteredWorkHoursForWeek(local(day), std::nullopt, bookings(entries)), week);
        QCOMPARE(service.getRegisteredWorkHoursForDay(local(day), std::nullopt, bookings(entries)), onDay);
    }

    void suggestedPeriod_data() {
        QTest::addColumn<QStringList>("timed"); // "HH:MM-HH:MM" on the day
        QTest::addColumn<QString>("start");
        QTest::addColumn<QString>("end");
        QTest::addColumn<int>("totalMinutes");
        // With nothing timed, the morning block is offered: 4 * 60 = 240 minutes. An end before
        // 08:00, as in the next row, does not make the start earlier.
        QTest::newRow("no timed entry") << QStringList{} << "08:00"
                                        << "12:00" << 240;
        QTest::newRow("ends 07:30") << QStringList{"06:00-07:30"} << "08:00"
                                    << "12:00" << 240;
        // The latest end counts, not the last one in the list: 10:15 beats 09:00, and 105 minutes
        // remain until 12:00.
        QTest::newRow("ends 10:15") << QStringList{"10:00-10:15", "08:00-09:00"} << "10:15"
                                    << "12:00" << 105;
        // An end at 12:00 closes the morning, so the start jumps to 13:30, and 210 minutes remain
        // until 17:00.
        QTest::newRow("ends 12:00") << QStringList{"08:00-12:00"} << "13:30"
                                    << "17:00" << 210;
        QTest::newRow("ends 14:45") << QStringList{"13:30-14:45", "08:00-12:00"} << "14:45"
                                    << "17:00" << 135;
        // Past 17:00 both start and end stay at 17:00, so the total is 0 and not negative.
        QTest::newRow("ends 18:00") << QStringList{"13:00-18:00"} << "17:00"
                                    << "17:00" << 0;
    }
    void suggestedPeriod() {
        QFETCH(QStringList, timed);
        QFETCH(QString, start);
        QFETCH(QString, end);
        QFETCH(int, totalMinutes);
        // Times of day are durations since midnight: "10:15" becomes 10 * 60 + 15 = 615 minutes.
        auto at = [](const QString& hhmm) {
            const QTime t = QTime::fromString(hhmm, "HH:mm");
            return AppDuration(minutes(t.hour() * 60 + t.minute()));
        };
        const QDateTime day = local("2024-06-10T00:00");
        QList<HourModel> entries;
        for (const QString& span : timed) {
            // 22:00Z on 9 June is local midnight of 10 June, the day asked for; the spans differ
            // only in start and end.
            HourModel e = booking("1@2024-06-09T22:00:00Z=1");
            e.startTime = at(span.section('-', 0, 0));
            e.endTime = at(span.section('-', 1));
            entries.append(e);
        }
        // Ignored: without a start, without an end, and on the next day.
        HourModel noStart = booking("2@2024-06-09T22:00:00Z=1");
        noStart.endTime = at("20:00");
        HourModel noEnd = booking("3@2024-06-09T22:00:00Z=1");
        noEnd.startTime = at("19:00");
        HourModel nextDay = booking("4@2024-06-10T22:00:00Z=1");
        nextDay.startTime = at("15:00");
        nextDay.endTime = at("16:00");
        // Added to the entries of every row, so each row also tests the filter. If noStart
        // counted, its end at 20:00 would move the suggestion to 17:00.
        entries << noStart << noEnd << nextDay;

        const SuggestedWorkPeriod period = WorktimeService().getSuggestedWorkPeriodForDay(day, entries);
        QCOMPARE(period.start, at(start));
        QCOMPARE(period.end, at(end));
        QCOMPARE(period.breakTime, AppDuration(0));
        QCOMPARE(period.total, AppDuration(minutes(totalMinutes)));
    }

    // The productive entry with the highest id wins. In the first row 12 is the highest id but a
    // holiday, so 11 is taken, whatever its place in the list.
    void lastProductiveEntry_data() {
        QTest::addColumn<QList<int>>("ids");
        QTest::addColumn<QList<int>>("articleIds");
        QTest::addColumn<int>("expected"); // 0: none
        // Articles: 1 productive, 2 "unproduktiv", 6 holiday, 4 absence,
        // 7 productive but listed second after an unproductive 7.
        QTest::newRow("holiday first, then work") << QList<int>{10, 12, 11} << QList<int>{1, 6, 1} << 11;
        QTest::newRow("only absences and holidays") << QList<int>{3, 4} << QList<int>{6, 4} << 0;
        // "unproduktiv" contains "produktiv", so a substring match would return 9 here; the text
        // has to match as a whole.
        QTest::newRow("unproduktiv is not produktiv") << QList<int>{5, 9} << QList<int>{1, 2} << 5;
        QTest::newRow("the first article of an id decides") << QList<int>{5, 9} << QList<int>{1, 7} << 5;
        QTest::newRow("an unknown article is skipped") << QList<int>{5, 9} << QList<int>{1, 99} << 5;
        QTest::newRow("no entries") << QList<int>{} << QList<int>{} << 0;
    }
    void lastProductiveEntry() {
        QFETCH(QList<int>, ids);
        QFETCH(QList<int>, articleIds);
        QFETCH(int, expected);
        const QList<ProjectArticleModel> articles{
            article(1, "Seelsorge", "produktiv"), article(2, "Weiterbildung", "unproduktiv"),
            article(6, "Ferien", "absenz"),       article(4, "Krankheit", "absenz"),
            article(7, "Alt", "unproduktiv"),     article(7, "Neu", "produktiv")};
        QList<HourModel> entries;
        // Ids 10, 12 and 11 fall on 18, 16 and 17 June. An id above 18 would leave the day with
        // one digit, and the ISO text would no longer parse.
        for (int i = 0; i < ids.size(); ++i) {
            // The lower ids are the later dates: the date plays no part.
            HourModel e = booking(QStringLiteral("%1@2024-06-%2T08:00:00Z=1").arg(ids[i]).arg(28 - ids[i]));
            e.projectArticleId = articleIds[i];
            entries.append(e);
        }
        // Finding the highest id must not reorder the caller's list, which the last comparison
        // checks against this copy.
        const QList<HourModel> before = entries;
        const std::optional<HourModel> last = WorktimeService().getLastEntry(entries, articles);
        // No result is mapped to 0, which no row uses as an id.
        QCOMPARE(last ? last->id : 0, expected);
        QCOMPARE(entries, before);
    }

    // Structure 4 is listed with projects 40 and 99, and the first match wins without a log entry.
    // An unknown structure gives 0 and one error.
    void projectOfStructure() {
        const QList<ProjectStructureModel> structures{
            {4, "Seelsorge", 40}, {5, "Verwaltung", 50}, {4, "x", 99}};
        LogRecorder log;
        QCOMPARE(WorktimeService().getProjectIdFromProjectStructureId(4, structures), 40);
        QVERIFY(log.at(LogLevel::error).isEmpty());

        QCOMPARE(WorktimeService().getProjectIdFromProjectStructureId(7, structures), 0);
        const QList<DebugLogEntry> errors = log.at(LogLevel::error);
        // A failed comparison leaves the test function, so errors[0] below is not read from an
        // empty list.
        QCOMPARE(errors.size(), 1);
        QCOMPARE(errors[0].message,
                 QStringLiteral("ProjectStructure für die Projekt-Vorauswahl nicht gefunden."));
        QCOMPARE(errors[0].source, QStringLiteral("[WorktimeService/getProjectIdFromProjectStructureId]"));
        QCOMPARE(errors[0].sourceType, LogSourceType::client);
        // The id searched for travels in the data, as the message text does not contain it.
        QCOMPARE(errors[0].data, (LogData{{QStringLiteral("projectStructureId"), 7}}));
    }

    // Age is counted in calendar days. With a window of 7 an entry may be up to 7 days old;
    // without a configuration today and later days are open.
    void hourEditable_data() {
        QTest::addColumn<QString>("now"); // local wall clock
        QTest::addColumn<QDateTime>("entry");
        QTest::addColumn<int>("window"); // -1: no configuration
        QTest::addColumn<bool>("editable");
        const QString noon = "2024-06-10T12:00";
        QTest::newRow("window 7: yesterday") << noon << local("2024-06-09T00:00") << 7 << true;
        QTest::newRow("window 7: 7 days ago") << noon << local("2024-06-03T23:59") << 7 << true;
        // Only 7 days and 13 hours separate 2 June 23:00 from noon on 10 June, so counting full
        // 24-hour spans would give 7 and let the entry pass. By the calendar it is 8 days.
        QTest::newRow("window 7: 8 days ago") << noon << local("2024-06-02T23:00") << 7 << false;
        QTest::newRow("window 7: tomorrow") << noon << local("2024-06-11T00:00") << 7 << true;
        QTest::newRow("no configuration: today") << noon << local("2024-06-10T00:00") << -1 << true;
        QTest::newRow("no configuration: yesterday") << noon << local("2024-06-09T23:59") << -1 << false;
        QTest::newRow("no configuration: next week") << noon << local("2024-06-17T00:00") << -1 << true;
        // 23:30Z on Saturday is 00:30 local time on Sunday, the current day. The entry of the next
        // row lies 23 hours before now and is still yesterday's, so elapsed hours cannot decide.
        QTest::newRow("summer time Sunday: 00:30 that day is today")
            << "2024-03-31T23:30" << utc("2024-03-30T23:30:00Z") << -1 << true;
        QTest::newRow("summer time Sunday: Saturday 23:30 is yesterday")
            << "2024-03-31T23:30" << utc("2024-03-30T22:30:00Z") << -1 << false;
    }
    void hourEditable() {
        QFETCH(QString, now);
        QFETCH(QDateTime, entry);
        QFETCH(int, window);
        QFETCH(bool, editable);
        // The service receives the clock's address, so the clock is declared first and outlives
        // it.
        const ManualClock clock(local(now));
        const WorktimeService service(&clock);
        std::optional<WorktimeConfigModel> config;
        // -1 leaves the optional empty; otherwise only the second field varies between rows.
        if (window >= 0)
            config = WorktimeConfigModel{15, window, 10.0, 50};
        QCOMPARE(service.checkIsHourEditable(entry, config), editable);
    }

    // An invalid date is answered with false, and the log entry is what tells it apart from an
    // entry that is merely too old.
    void invalidDateIsNotEditable() {
        LogRecorder log;
        QVERIFY(!WorktimeService().checkIsHourEditable(QDateTime(), std::nullopt));
        QCOMPARE(log.count(LogLevel::error, QStringLiteral("Error while checking if hour is editable.")), 1);
        QCOMPARE(log.at(LogLevel::error).at(0).source, QStringLiteral("WorktimeService/checkIsHourEditable"));
    }

    // The remainder is hours * percent / 100 minus the booked hours, but not below 0: 8.4 - 9
    // gives 0, 8.4 - 5 gives 3.4, and 8.4 * 0.5 - 1.2 gives 3.0.
    void remainingRequiredHours_data() {
        QTest::addColumn<double>("booked");
        QTest::addColumn<double>("percent");
        QTest::addColumn<bool>("withRecord");
        QTest::addColumn<double>("remaining");
        QTest::newRow("more booked than required") << 9.0 << 100.0 << true << 0.0;
        QTest::newRow("part booked") << 5.0 << 100.0 << true << 3.4;
        QTest::newRow("half time") << 1.2 << 50.0 << true << 3.0;
        // The list still holds the record of 9 June; borrowing it for 10 June would leave 7.4
        // hours instead of 0.
        QTest::newRow("no record for the day") << 1.0 << 100.0 << false << 0.0;
    }
    void remainingRequiredHours() {
        QFETCH(double, booked);
        QFETCH(double, percent);
        QFETCH(bool, withRecord);
        QFETCH(double, remaining);
        // Booked at local midnight, and an entry of the day before.
        const QList<HourModel> entries{booking(QStringLiteral("1@2024-06-09T22:00:00Z=%1").arg(booked)),
                                       booking("2@2024-06-09T21:59:00Z=4")};
        QList<RequiredHoursModel> required{requiredOn("2024-06-09T00:00", 8.4, 100)};
        if (withRecord)
            required.append(requiredOn("2024-06-10T00:00", 8.4, percent));
        // The 4 hours at 21:59Z belong to 9 June, 23:59 local time. Counted on 10 June, they would
        // turn the expected 3.4 into 0.
        const double got =
            WorktimeService().getRemainingRequiredHoursForDay(local("2024-06-10T15:00"), entries, required);
        // The tolerance is absolute because a relative one is of little use around an expected 0.
        QVERIFY2(qAbs(got - remaining) < 1e-9, qPrintable(QString::number(got)));
    }

    // Entries join into one range while the article name stays the same and the days follow one
    // another. In the first row 6 and 7 June make 16.8 hours although listed in reverse, and
    // Monday 10 June starts anew because the weekend lies between.
    void timeOffRanges_data() {
        QTest::addColumn<QStringList>("entries"); // "id@iso=hours" with article id after '#', '+' approved
        QTest::addColumn<QString>("to");          // local day of the period end
        QTest::addColumn<QStringList>("ranges");
        QTest::addColumn<int>("warnings");
        // Local midnight of a June day is 22:00Z of the day before.
        QTest::newRow("Thursday, Friday, next Monday")
            << QStringList{"1@2024-06-06T22:00:00Z=8.4#6", "2@2024-06-05T22:00:00Z=8.4#6+",
                           "3@2024-06-09T22:00:00Z=4.2#6"}
            << "2024-06-30"
            << QStringList{"2024-06-06..2024-06-07=16.8[2024-06-06 Ferien+, 2024-06-07 Ferien]",
                           "2024-06-10..2024-06-10=4.2[2024-06-10 Ferien]"}
            << 0;
        // Entries at 08:00 and 14:00 local time form two ranges, while the next row, with both at
        // 08:00, joins them to 2 + 3 = 5 hours.
        QTest::newRow("same day, different times")
            << QStringList{"1@2024-06-10T06:00:00Z=2#6", "2@2024-06-10T12:00:00Z=3#6"} << "2024-06-30"
            << QStringList{"2024-06-10..2024-06-10=2[2024-06-10 Ferien]",
                           "2024-06-10..2024-06-10=3[2024-06-10 Ferien]"}
            << 0;
        QTest::newRow("same instant stays in one range")
            << QStringList{"1@2024-06-10T06:00:00Z=2#6", "2@2024-06-10T06:00:00Z=3#6"} << "2024-06-30"
            << QStringList{"2024-06-10..2024-06-10=5[2024-06-10 Ferien, 2024-06-10 Ferien]"} << 0;
        // The period end is passed as 30 June 00:00, yet 17:00 local time on that day counts: the
        // end names a whole day. 1 July is out.
        QTest::newRow("an entry on the period's last day is in")
            << QStringList{"1@2024-06-30T15:00:00Z=8.4#6", "2@2024-07-01T06:00:00Z=8.4#6"} << "2024-06-30"
            << QStringList{"2024-06-30..2024-06-30=8.4[2024-06-30 Ferien]"} << 0;
        // 6 and 7 June are adjacent, but their article names differ, so each gets its own range.
        // Article 1 is not in the list handed over, so 8 June is dropped.
        QTest::newRow("articles of another name split, others are dropped")
            << QStringList{"1@2024-06-05T22:00:00Z=8#6", "2@2024-06-06T22:00:00Z=8#5",
                           "3@2024-06-07T22:00:00Z=8#1"}
            << "2024-06-30"
            << QStringList{"2024-06-06..2024-06-06=8[2024-06-06 Ferien]",
                           "2024-06-07..2024-06-07=8[2024-06-07 Ferien spezial]"}
            << 0;
        // 15 June has no record, yet it stays in the range with its 8.4 hours, is flagged and
        // causes one warning. 6 June is listed last and still comes out first.
        QTest::newRow("a day without required hours keeps its range")
            << QStringList{"1@2024-06-13T22:00:00Z=8.4#6", "2@2024-06-14T22:00:00Z=8.4#6",
                           "3@2024-06-05T22:00:00Z=8.4#6"}
            << "2024-06-30"
            << QStringList{"2024-06-06..2024-06-06=8.4[2024-06-06 Ferien]",
                           "2024-06-14..2024-06-15=16.8[2024-06-14 Ferien, 2024-06-15 Ferien*]"}
            << 1;
    }
    void timeOffRanges() {
        QFETCH(QStringList, entries);
        QFETCH(QString, to);
        QFETCH(QStringList, ranges);
        QFETCH(int, warnings);
        QList<HourModel> hours;
        for (const QString& spec : entries) {
            // The part from # on is cut off first, because booking() would otherwise try "8.4#6"
            // as hours, which does not parse and gives 0.
            HourModel e = booking(spec.section('#', 0, 0));
            // The + has to go before toInt(), or "6+" would give article 0.
            e.projectArticleId = spec.section('#', 1).remove('+').toInt();
            e.approval = spec.endsWith('+');
            hours.append(e);
        }
        // Two holiday articles of different names; the list is unsorted.
        const QList<ProjectArticleModel> articles{article(6, "Ferien", "absenz"),
                                                  article(5, "Ferien spezial", "absenz")};
        // Every June day but Saturday 15 June has its record.
        QList<RequiredHoursModel> required;
        // arg() pads the day to two digits, 6 to 06, as the ISO text requires.
        for (int d = 1; d <= 30; ++d) {
            if (d != 15)
                required.append(requiredOn(QStringLiteral("2024-06-%1T00:00").arg(d, 2, 10, QChar('0'))));
        }
        const QList<HourModel> before = hours;
        LogRecorder log;
        const QList<TimeOffRange> got = WorktimeService().getTimeOffRanges(
            local("2024-06-01T00:00"), local(to + "T00:00"), articles, hours, required);
        QCOMPARE(describe(got), ranges);
        // The ranges come out in date order, but the caller's unsorted list has to stay as it was.
        QCOMPARE(hours, before);
        QCOMPARE(log.at(LogLevel::warning).size(), warnings);
        QVERIFY(log.at(LogLevel::error).isEmpty());
        // The count was compared above, so at(0) exists here.
        if (warnings) {
            const DebugLogEntry w = log.at(LogLevel::warning).at(0);
            QCOMPARE(w.source, QStringLiteral("WorktimeService/getTimeOffRanges"));
            QVERIFY2(w.message.startsWith(QStringLiteral("Kein RequiredHoursModel für 2024-06-15")),
                     qPrintable(w.message));
        }
    }

    // One invalid bound is enough for an empty result. The log is searched for the message
    // template itself, with {from} and {to} unfilled.
    void timeOffRangesOfAnInvalidPeriodAreEmpty() {
        LogRecorder log;
        const QList<TimeOffRange> got = WorktimeService().getTimeOffRanges(
            QDateTime(), local("2024-06-30T00:00"), {article(6, "Ferien", "absenz")},
            {booking("1@2024-06-10T06:00:00Z=2")}, {});
        QVERIFY(got.isEmpty());
        QCOMPARE(
            log.count(LogLevel::error, QStringLiteral("Error while getTimeOffRanges from {from} to {to}.")),
            1);
    }
};

ORV_TEST_GUILESS_MAIN(TestWorktimeService)

} // namespace tst_worktime_service

#include "tst_worktime_service.moc"
