/*
 * Checks the in-memory holders of the worktime state: the list of hour entries, the single-value
 * timer and config holders, the per-tenant lookup through the scope, and the day and week queries
 * on required hours. Data-driven slots take each case as short strings, turn them into models with
 * the helpers, run one operation and turn the resulting state back into strings, so a failing row
 * prints readable values. A changed-signal spy is created just before the operations it is meant
 * to count. The date cases name instants in UTC and expect them to be grouped by the app zone's
 * calendar day, daylight-saving changes included.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "support/foreign_zone.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_state {

namespace {

// The strings here end in Z and parse as UTC. A string without an offset would parse as
// machine-local time, and toUTC() would then shift it.
QDateTime utc(const QString& iso) {
    return QDateTime::fromString(iso, Qt::ISODate).toUTC();
}

HourModel entry(int id, const QString& comment) {
    HourModel e;
    e.id = id;
    e.comment = comment;
    return e;
}

// Entries written as "id:comment", so a replaced one shows.
QList<HourModel> entries(const QStringList& specs) {
    // Splits at the first colon, and the comment keeps any later ones: "4:d" gives id 4 and
    // comment "d". A non-numeric id becomes 0, which the add cases treat as a new entry.
    QList<HourModel> list;
    for (const QString& spec : specs)
        list.append(entry(spec.section(':', 0, 0).toInt(), spec.section(':', 1)));
    return list;
}

// The inverse of entries(), so expected lists can be written in the same notation as the input,
// and order is compared along with content.
QStringList specsOf(const QList<HourModel>& list) {
    QStringList specs;
    for (const HourModel& e : list)
        specs << QStringLiteral("%1:%2").arg(e.id).arg(e.comment);
    return specs;
}

// The instant is moved into the app zone before it is wrapped, because the queries under test work
// on that zone's calendar day.
RequiredHoursModel requiredOn(const QString& isoUtc, double hours = 8.4) {
    return RequiredHoursModel{100, CalendarInstant(AppTime::inAppZone(utc(isoUtc))), hours};
}

// Converts back to UTC, so results can be compared with the very strings the records were built
// from.
QStringList datesOf(const QList<RequiredHoursModel>& list) {
    QStringList dates;
    for (const RequiredHoursModel& r : list)
        dates << r.date.dateTime().toUTC().toString(Qt::ISODate);
    return dates;
}

} // namespace

class TestWorktimeState : public QObject {
    Q_OBJECT

private slots:
    // The rows differ on duplicates: add replaces the entry with a matching id or appends, while
    // update and delete act on each entry carrying the id. Id 0 is the exception, since several
    // unsaved entries may share it.
    void hours_data() {
        QTest::addColumn<QStringList>("before");
        QTest::addColumn<QString>("operation");
        QTest::addColumn<QString>("argument");
        QTest::addColumn<QStringList>("after");

        const QStringList three{"1:a", "2:b", "3:c"};
        QTest::newRow("add appends a new entry") << three << "add"
                                                 << "4:d" << QStringList{"1:a", "2:b", "3:c", "4:d"};
        QTest::newRow("add of a listed id replaces it in place")
            << three << "add"
            << "2:pushed" << QStringList{"1:a", "2:pushed", "3:c"};
        QTest::newRow("add of id 0 always appends") << QStringList{"0:draft", "1:a"} << "add"
                                                    << "0:other" << QStringList{"0:draft", "1:a", "0:other"};
        QTest::newRow("update replaces every entry of the id")
            << QStringList{"2:b", "1:a", "2:b2"} << "update"
            << "2:new" << QStringList{"2:new", "1:a", "2:new"};
        QTest::newRow("update of an unknown id adds nothing") << three << "update"
                                                              << "9:x" << three;
        QTest::newRow("delete drops every entry of the id") << QStringList{"2:b", "1:a", "2:b2"} << "delete"
                                                            << "2" << QStringList{"1:a"};
        QTest::newRow("delete of an unknown id keeps the list") << three << "delete"
                                                                << "9" << three;
    }
    void hours() {
        QFETCH(QStringList, before);
        QFETCH(QString, operation);
        QFETCH(QString, argument);
        QFETCH(QStringList, after);

        Hours hours(3);
        hours.set(entries(before));
        // What a reader took before the change stays as it was.
        const QList<HourModel> seen = hours.state();
        // The spy comes after set(), so the expected count of 1 belongs to the operation alone.
        // That holds for the unknown-id rows too: a change that leaves the list equal still
        // signals once.
        QSignalSpy changed(&hours, &StateHolder::changed);
        if (operation == "add")
            hours.add(entries({argument}).first());
        else if (operation == "update")
            hours.update(entries({argument}).first());
        else
            hours.deleteById(argument.toInt());

        QCOMPARE(specsOf(hours.state()), after);
        QCOMPARE(changed.count(), 1);
        // Guards readers against in-place edits: the list copied before the operation must still
        // hold the old entries.
        QCOMPARE(specsOf(seen), before);
    }

    void singleValuesStartEmptyAndClear() {
        LiveTimer timer(3);
        WorktimeConfig config(3);
        QVERIFY(!timer.state() && !config.state());
        // Attached before set(), so the 2 signals expected below are one from set() and one from
        // clear().
        QSignalSpy timerChanged(&timer, &StateHolder::changed);
        timer.set(LiveTimerModel{.id = 12,
                                 .userId = 1001,
                                 .projectStructureId = 1,
                                 .projectSegementId = 2,
                                 .projectArticleId = 3,
                                 .startTimeUtc = utc("2024-05-02T06:00:00Z"),
                                 .breakStartTimeUtc = std::nullopt,
                                 .breakDuration = AppDuration(0),
                                 .note = QString(),
                                 .isRunning = true});
        QCOMPARE(timer.state()->id, 12);
        timer.clear();
        QVERIFY(!timer.state());
        QCOMPARE(timerChanged.count(), 2);

        config.set(WorktimeConfigModel{15, 7, 10.0, 50});
        config.clear();
        QVERIFY(!config.state());
    }

    // Each tenant has its own holders; the same tenant always the same one.
    void tenantsStayApart() {
        AppScope scope;
        // Kept as a reference on purpose: the address comparison below proves that a later read
        // for tenant 1 returns the same holder and not an equal one.
        Hours& first = scope.read(hoursProvider, 1);
        first.add(entry(5, "Sitzung"));
        scope.read(liveTimerProvider, 1).set(LiveTimerModel{});
        scope.read(projectsProvider, 1).set({ProjectModel{1, "Pfarrei"}});

        QCOMPARE(&scope.read(hoursProvider, 1), &first);
        QCOMPARE(first.tenantId(), 1);
        QCOMPARE(scope.read(hoursProvider, 2).tenantId(), 2);
        // Tenant 1 was filled before this first read for tenant 2, so a holder shared between
        // tenants would show up here as a non-empty state.
        QVERIFY(scope.read(hoursProvider, 2).state().isEmpty());
        QVERIFY(!scope.read(liveTimerProvider, 2).state());
        QVERIFY(scope.read(projectsProvider, 2).state().isEmpty());
        QCOMPARE(scope.read(projectsProvider, 1).state().size(), 1);
        QCOMPARE(specsOf(scope.read(hoursProvider, 1).state()), QStringList{"5:Sitzung"});
    }

    void getByDate_data() {
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<int>("foundIndex");
        // Zurich summer time: 22:00 UTC is already 1 April.
        QTest::newRow("midnight of 1 April in summer time")
            << QStringList{"2024-03-30T23:00:00Z", "2024-03-31T22:00:00Z"}
            << AppTime::dateTime(2024, 4, 1, 12) << 1;
        // 10:00 UTC is noon and 22:00 UTC the day before is midnight of the same 1 April. The
        // earlier instant stands second, so index 0 shows that list order decides and not time.
        QTest::newRow("two records that day: the earlier in the list")
            << QStringList{"2024-04-01T10:00:00Z", "2024-03-31T22:00:00Z"} << AppTime::dateTime(2024, 4, 1)
            << 0;
        QTest::newRow("no record that day")
            << QStringList{"2024-03-31T22:00:00Z"} << AppTime::dateTime(2024, 4, 2) << -1;
        // 23:30 UTC on 31 March is 01:30 on 1 April in Zurich, the day that began at 22:00 UTC.
        // Comparing UTC dates would look for 31 March.
        QTest::newRow("a UTC date is read on its Zurich day")
            << QStringList{"2024-03-31T22:00:00Z"} << utc("2024-03-31T23:30:00Z") << 0;
    }
    void getByDate() {
        QFETCH(QStringList, records);
        QFETCH(QDateTime, date);
        QFETCH(int, foundIndex);
        RequiredHours required(1);
        QList<RequiredHoursModel> list;
        // Each record gets its own hours (1, 2, ...), so the comparison with list[foundIndex] also
        // tells records apart by value. An index of -1 stands for no match.
        for (int i = 0; i < records.size(); ++i)
            list.append(requiredOn(records[i], i + 1));
        required.set(list);
        const std::optional<RequiredHoursModel> found = required.getByDate(date);
        QCOMPARE(found.has_value(), foundIndex >= 0);
        if (found)
            QCOMPARE(*found, list[foundIndex]);
    }

    void getForWeek_data() {
        QTest::addColumn<QDateTime>("day");
        QTest::addColumn<QStringList>("records");
        QTest::addColumn<QStringList>("week");
        // The week runs from Monday 25 March 00:00 (23:00 UTC the day before) up to, but not
        // including, Monday 1 April 00:00 (22:00 UTC). It lasts 167 hours, so adding a fixed 168
        // would wrongly take in the 22:00 record.
        QTest::newRow("Sunday of the change to summer time")
            << AppTime::dateTime(2024, 3, 31, 9)
            << QStringList{"2024-03-31T22:00:00Z", "2024-03-30T23:00:00Z", "2024-03-24T23:00:00Z",
                           "2024-03-24T22:59:00Z"}
            << QStringList{"2024-03-24T23:00:00Z", "2024-03-30T23:00:00Z"};
        // Here the week lasts 169 hours: it starts at 22:00 UTC in summer time and ends at 23:00
        // UTC in winter time, and the record exactly on that end belongs to the next week.
        QTest::newRow("Sunday of the change to winter time")
            << AppTime::dateTime(2024, 10, 27, 18)
            << QStringList{"2024-10-27T23:00:00Z", "2024-10-26T22:00:00Z", "2024-10-20T22:00:00Z"}
            << QStringList{"2024-10-20T22:00:00Z", "2024-10-26T22:00:00Z"};
        QTest::newRow("23:30 on a winter Sunday belongs to its week, sorted")
            << AppTime::dateTime(2024, 3, 10)
            << QStringList{"2024-03-10T22:30:00Z", "2024-03-03T22:59:00Z", "2024-03-10T23:00:00Z",
                           "2024-03-03T23:00:00Z"}
            << QStringList{"2024-03-03T23:00:00Z", "2024-03-10T22:30:00Z"};
    }
    void getForWeek() {
        QFETCH(QDateTime, day);
        QFETCH(QStringList, records);
        QFETCH(QStringList, week);
        RequiredHours required(1);
        QList<RequiredHoursModel> list;
        for (const QString& iso : records)
            list.append(requiredOn(iso));
        required.set(list);
        QCOMPARE(datesOf(required.getForWeek(day)), week);
        // The result comes back sorted, but the holder must keep its own order, so the sorting may
        // not touch the stored list.
        QCOMPARE(required.state(), list);
    }
};

ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestWorktimeState)

} // namespace tst_worktime_state

#include "tst_worktime_state.moc"
