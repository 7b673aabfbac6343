/*
 * Checks how working-time messages become model values and back, and what the models compute from
 * them. Messages are built by hand, sent through WorktimeMapper, and compared field by field, as
 * whole models or as serialized bytes. A recurring instant is 2024-03-31T22:00:00Z, which is 1
 * April 00:00 in Zurich but still 31 March in UTC, so a date read in the wrong zone lands on the
 * wrong day. The later tests leave the wire aside and cover duration text, JSON order, copying and
 * the required-hours arithmetic.
 */
#include <QtTest>

#include "core/time/app_time.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "modules/worktime/models/hour_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "support/foreign_zone.h"
#include "worktime.pb.h"

using namespace orv;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_models {

namespace {

// Needs the trailing Z in the text: Qt reads ISO text without a zone as the machine's local time,
// and the expected values would then shift with the machine.
google::protobuf::Timestamp timestampAt(const char* isoUtc) {
    return AppTime::toProtoTimestamp(QDateTime::fromString(QString::fromLatin1(isoUtc), Qt::ISODate));
}

google::protobuf::Duration durationOf(AppDuration d) {
    return AppTime::toProtoDuration(d);
}

// The wall clock of a date-time in the application zone.
QString zurichWallClock(const QDateTime& dateTime) {
    // Comparing text shows the wall clock itself. Two QDateTime values in different zones are
    // equal when they mean the same instant, so comparing them directly would not reveal a wrong
    // hour.
    return AppTime::inAppZone(dateTime).toString(QStringLiteral("yyyy-MM-dd HH:mm"));
}

// Sets even rejected, which holds its default, because hoursToProto sends defaults too. If a
// setter were missing here, the byte comparison of the round trip would differ. The ids 2, 3 and 4
// and the four names are distinct, so that mixed-up fields show.
worktime::ProtoHourData fullHourData() {
    worktime::ProtoHourData p;
    p.set_id(41);
    *p.mutable_date() = timestampAt("2024-03-31T22:00:00Z");
    p.set_project_structure_id(2);
    p.set_project_segment_id(3);
    p.set_project_article_id(4);
    p.set_work_hours(7.75);
    p.set_lunch(true);
    p.set_km(18);
    p.set_comment("Sitzung Kirchenpflege");
    p.set_approval(true);
    p.set_rejected(false);
    p.set_status("offen");
    p.set_absence_approval(2);
    *p.mutable_start_time() = durationOf(8h + 30min);
    *p.mutable_end_time() = durationOf(17h + 15min);
    *p.mutable_break_() = durationOf(45min);
    p.set_project_name("Pfarrei");
    p.set_project_structure_name("Verwaltung");
    p.set_project_segment_name("Sekretariat");
    p.set_project_article_name("Büro");
    return p;
}

} // namespace

// QtTest runs the private slots as tests and feeds a slot from its namesake ending in _data.
// Because the Q_OBJECT class is defined in a .cpp file, the moc output has to be included at the
// end of it, or the program does not link.
class TestWorktimeModels : public QObject {
    Q_OBJECT

private slots:
    void hourEntryKeepsEveryFieldBothWays() {
        const worktime::ProtoHourData wire = fullHourData();
        const HourModel entry = WorktimeMapper::hoursToModel(wire);
        QCOMPARE(entry.id, 41);
        // A date that came over the wire stays in UTC here, unlike the one of a required-hours
        // record, which is moved to the application zone.
        QCOMPARE(entry.date.dateTime().timeSpec(), Qt::UTC);
        QCOMPARE(entry.date.dateTime(), QDateTime::fromString("2024-03-31T22:00:00Z", Qt::ISODate));
        // 1 April in Zurich (summer time), whatever the machine's zone.
        QCOMPARE(entry.date.dayNumber(), QDate(1970, 1, 1).daysTo(QDate(2024, 4, 1)));
        QCOMPARE(entry.workHours, 7.75);
        QCOMPARE(entry.comment, QStringLiteral("Sitzung Kirchenpflege"));
        QCOMPARE(entry.projectArticleName, QStringLiteral("Büro"));
        QCOMPARE(entry.startTime, std::optional<AppDuration>(8h + 30min));
        QCOMPARE(entry.breakTime, std::optional<AppDuration>(45min));
        // The bytes also cover the fields not compared singly above, such as km and status. The
        // single checks are still needed: two fields swapped in both directions would come back as
        // the same bytes.
        QCOMPARE(WorktimeMapper::hoursToProto(entry).SerializeAsString(), wire.SerializeAsString());
    }

    // An empty message gives the epoch as date, this time in the application zone. Zurich was one
    // hour ahead of UTC then, so the wall clock shows 01:00 on 1 January 1970, which is day number
    // 0.
    void hourEntryWithoutDateOrTimes() {
        const HourModel entry = WorktimeMapper::hoursToModel(worktime::ProtoHourData());
        QCOMPARE(entry.date.dateTime().toMSecsSinceEpoch(), 0);
        QCOMPARE(entry.date.dateTime().timeZone().id(), QByteArray(AppTime::zoneId));
        QCOMPARE(zurichWallClock(entry.date.dateTime()), QStringLiteral("1970-01-01 01:00"));
        QCOMPARE(entry.date.dayNumber(), 0);
        // Missing times stay empty instead of becoming zero, which would read as midnight, and the
        // formatted versions are then empty as well.
        QVERIFY(!entry.startTime && !entry.endTime && !entry.breakTime);
        QVERIFY(!entry.startTimeFormatted() && !entry.endTimeFormatted() && !entry.breakTimeFormatted());
    }

    // Absent times of day stay off the wire; every other field is sent, also
    // when it holds its default.
    void hourEntryWithoutTimesEncodesToGoldenBytes() {
        // Status, approval, rejected and absenceApproval are left untouched, so the expected bytes
        // also prove that defaults are written.
        HourModel entry;
        entry.id = 7;
        entry.date = CalendarInstant(QDateTime::fromString("2024-03-31T22:00:00Z", Qt::ISODate));
        entry.projectStructureId = 2;
        entry.projectSegmentId = 3;
        entry.projectArticleId = 4;
        entry.workHours = 7.5;
        entry.lunch = true;
        entry.km = 12;
        entry.comment = QStringLiteral("Sitzung");
        entry.projectName = QStringLiteral("P");
        entry.projectStructureName = QStringLiteral("S");
        entry.projectSegmentName = QStringLiteral("G");
        entry.projectArticleName = QStringLiteral("A");
        const worktime::ProtoHourData wire = WorktimeMapper::hoursToProto(entry);
        QVERIFY(!wire.has_start_time() && !wire.has_end_time() && !wire.has_break_());
        // Fixed bytes catch what a round trip cannot: if a field got another number in the schema,
        // encoding and decoding would still agree with each other, but no longer with this text.
        QCOMPARE(
            QByteArray::fromStdString(wire.SerializeAsString()).toHex(),
            QByteArray("0807120608e0b9a7b006200228033004390000000000001e404001480c52075369747a756e6758006000"
                       "6a007000920101509a010153a2010147aa010141"));
    }

    // The three flags say which optional parts the message carries. The last row pairs a pause
    // with a missing start, to show that the two are handled independently.
    void liveTimerPresence_data() {
        QTest::addColumn<bool>("withStart");
        QTest::addColumn<bool>("withBreakStart");
        QTest::addColumn<bool>("withBreakDuration");
        QTest::newRow("nothing optional") << false << false << false;
        QTest::newRow("running, no pause yet") << true << false << false;
        QTest::newRow("paused after earlier pauses") << true << true << true;
        QTest::newRow("pause without a start") << false << true << false;
    }
    void liveTimerPresence() {
        QFETCH(bool, withStart);
        QFETCH(bool, withBreakStart);
        QFETCH(bool, withBreakDuration);
        worktime::ProtoLiveTimer wire;
        wire.set_id(5);
        wire.set_user_id(1001);
        wire.set_project_segement_id(9);
        wire.set_note("Gottesdienst");
        // A timer with a pause start counts as not running, so the flag follows from
        // withBreakStart and needs no column.
        wire.set_is_running(!withBreakStart);
        if (withStart)
            *wire.mutable_start_time_utc() = timestampAt("2024-10-27T06:15:00Z");
        if (withBreakStart)
            *wire.mutable_break_start_time_utc() = timestampAt("2024-10-27T09:00:00Z");
        if (withBreakDuration)
            *wire.mutable_break_duration() = durationOf(20min);

        const LiveTimerModel timer = WorktimeMapper::liveTimerToModel(wire);
        QCOMPARE(timer.projectSegementId, 9);
        // A missing start turns into the epoch and a missing break sum into zero, so neither can
        // be told from a real value afterwards. The pause start alone stays optional in the model.
        QCOMPARE(timer.startTimeUtc, withStart ? QDateTime::fromString("2024-10-27T06:15:00Z", Qt::ISODate)
                                               : QDateTime::fromMSecsSinceEpoch(0, QTimeZone::utc()));
        QCOMPARE(timer.breakStartTimeUtc.has_value(), withBreakStart);
        QCOMPARE(timer.breakDuration, withBreakDuration ? AppDuration(20min) : AppDuration(0));

        const worktime::ProtoLiveTimer back = WorktimeMapper::liveTimerToProto(timer);
        // The start and the break sum always go out; a pause start only
        // while one runs.
        QVERIFY(back.has_start_time_utc() && back.has_break_duration());
        QCOMPARE(back.has_break_start_time_utc(), withBreakStart);
        // Models are compared here, not bytes: for the row "nothing optional" the way back adds a
        // start at the epoch and a break sum of zero, which the first message did not have.
        QCOMPARE(WorktimeMapper::liveTimerToModel(back), timer);
    }

    void requiredHoursAndBalancesLiveInTheApplicationZone() {
        worktime::ProtoRequiredHours wire;
        wire.set_required_hours(8.4);
        wire.set_work_time_in_percent(80);
        *wire.mutable_date() = timestampAt("2024-03-31T22:00:00Z");
        const RequiredHoursModel record = WorktimeMapper::requiredHoursToModel(wire);
        // The zone id is checked first because date() and time() answer in the date-time's own
        // zone. Left in UTC, this record would read 31 March 22:00 instead of 1 April 00:00.
        QCOMPARE(record.date.dateTime().timeZone().id(), QByteArray(AppTime::zoneId));
        QCOMPARE(record.date.dateTime().date(), QDate(2024, 4, 1));
        QCOMPARE(record.date.dateTime().time(), QTime(0, 0));

        const RequiredHoursModel undated =
            WorktimeMapper::requiredHoursToModel(worktime::ProtoRequiredHours());
        QCOMPARE(zurichWallClock(undated.date.dateTime()), QStringLiteral("1970-01-01 01:00"));

        worktime::ProtoYearBalance balance;
        balance.set_flex_time(-3.5);
        balance.set_per_id(99);
        *balance.mutable_per_year_date() = timestampAt("2023-12-31T23:00:00Z");
        // The start date is 23:00 UTC on 31 December 2023, one hour before midnight in UTC but
        // exactly midnight in Zurich. Without the conversion the balance would fall into 2023.
        const YearBalanceModel year = WorktimeMapper::yearBalanceToModel(balance);
        QCOMPARE(year.flexTime, -3.5);
        QCOMPARE(year.perYearDate.date(), QDate(2024, 1, 1));
        QCOMPARE(zurichWallClock(WorktimeMapper::yearBalanceToModel({}).perYearDate),
                 QStringLiteral("1970-01-01 01:00"));
    }

    // The text is a time of day, not a total: whole days are dropped and seconds are cut, not
    // rounded. For 25 h 30 min, 91800 s less one day of 86400 s leaves 5400 s, hence 01:30.
    void formatDuration_data() {
        QTest::addColumn<qint64>("seconds");
        QTest::addColumn<QString>("text");
        QTest::newRow("8 h 5 min") << qint64(8 * 3600 + 5 * 60) << "08:05";
        QTest::newRow("25 h 30 min wraps at a day") << qint64(25 * 3600 + 30 * 60) << "01:30";
        QTest::newRow("59 s drop") << qint64(59) << "00:00";
        QTest::newRow("23 h 59 min 59 s") << qint64(23 * 3600 + 59 * 60 + 59) << "23:59";
        QTest::newRow("48 h") << qint64(48 * 3600) << "00:00";
    }
    void formatDuration() {
        QFETCH(qint64, seconds);
        QFETCH(QString, text);
        QCOMPARE(HourModel::formatDuration(std::chrono::seconds(seconds)), std::optional<QString>(text));
    }

    // The order is checked on the list of pairs, since a QJsonObject sorts its keys and would lose
    // it. The break is removed first, to show that an empty time keeps its key and holds null.
    void toJsonKeepsTwentyKeysInOrder() {
        HourModel entry = WorktimeMapper::hoursToModel(fullHourData());
        entry.breakTime.reset();
        const JsonMembers json = entry.toJson();
        QStringList keys;
        for (const auto& [key, value] : json)
            keys << key;
        QCOMPARE(keys, QStringList({"id",
                                    "date",
                                    "projectStructureId",
                                    "projectSegmentId",
                                    "projectArticleId",
                                    "workHours",
                                    "lunch",
                                    "km",
                                    "comment",
                                    "approval",
                                    "rejected",
                                    "status",
                                    "absenceApproval",
                                    "startTime",
                                    "endTime",
                                    "breakTime",
                                    "projectName",
                                    "projectStructureName",
                                    "projectSegmentName",
                                    "projectArticleName"}));
        // Answers Undefined for a missing key, because isNull() is false for it. The check of
        // breakTime therefore fails if the key is left out instead of being sent as null.
        const auto value = [&](const char* key) {
            for (const auto& [k, v] : json) {
                if (k == QLatin1String(key))
                    return v;
            }
            return QJsonValue(QJsonValue::Undefined);
        };
        // Times of day are sent as seconds since midnight: 8 h 30 min is 30600 and 17 h 15 min is
        // 62100.
        QCOMPARE(value("startTime"), QJsonValue(30600));
        QCOMPARE(value("endTime"), QJsonValue(62100));
        QVERIFY(value("breakTime").isNull());
        QCOMPARE(value("date"), QJsonValue("2024-03-31T22:00:00.000Z"));
        QCOMPARE(value("workHours"), QJsonValue(7.75));
        QCOMPARE(value("lunch"), QJsonValue(true));
        // The first 22 characters end just after the year's hyphen, enough to show that the writer
        // keeps id ahead of date and adds no spaces.
        QCOMPARE(writeOrderedJsonObject(json).left(22), QByteArray("{\"id\":41,\"date\":\"2024-"));
    }

    // Values such as false, 0 and an empty comment must replace the old ones, while a member not
    // given keeps its old value, as the last check with {} shows.
    void copyWithReplacesOnlyItsFour() {
        const HourModel last = WorktimeMapper::hoursToModel(fullHourData());
        const HourModel fresh =
            last.copyWith({.lunch = false, .km = 0, .comment = QString(), .approval = false});
        QCOMPARE(fresh.lunch, false);
        QCOMPARE(fresh.km, 0);
        QCOMPARE(fresh.comment, QString());
        QCOMPARE(fresh.approval, false);
        // Puts the four old values back and compares whole models. Any other field that copyWith
        // changed would show up here without being listed.
        HourModel expected = fresh;
        expected.lunch = last.lunch;
        expected.km = last.km;
        expected.comment = last.comment;
        expected.approval = last.approval;
        QCOMPARE(expected, last);
        QCOMPARE(last.copyWith({}), last);
    }

    // Remaining hours are the required hours times the percentage, less what is booked, and never
    // below zero: 8 h at 50 % is 4 h, so 1.5 h booked leaves 2.5 h and 10 h booked leaves 0.
    void requiredHours_data() {
        QTest::addColumn<double>("required");
        QTest::addColumn<double>("percent");
        QTest::addColumn<double>("booked");
        QTest::addColumn<double>("remaining");
        QTest::newRow("more booked than required") << 8.0 << 50.0 << 10.0 << 0.0;
        QTest::newRow("part booked") << 8.0 << 50.0 << 1.5 << 2.5;
        QTest::newRow("nothing booked at 80 %") << 8.4 << 80.0 << 0.0 << 8.4 * (80.0 / 100.0);
        QTest::newRow("free day") << 0.0 << 100.0 << 2.0 << 0.0;
    }
    void requiredHours() {
        QFETCH(double, required);
        QFETCH(double, percent);
        QFETCH(double, booked);
        QFETCH(double, remaining);
        // The percentage comes first and the hours last. Both are doubles, so the compiler does
        // not notice when they are swapped.
        const RequiredHoursModel record{percent, CalendarInstant(), required};
        QCOMPARE(record.remainingRequiredHours(booked), remaining);
    }

    // Each record is weighted by its own percentage before summing: 8 h at 100 % and 8 h at 50 %
    // give 12 h. An empty list gives 0.
    void totalEffectiveRequiredHours() {
        QCOMPARE(RequiredHoursModels::totalEffectiveRequiredHours({}), 0.0);
        QCOMPARE(RequiredHoursModels::totalEffectiveRequiredHours(
                     {{100, CalendarInstant(), 8}, {50, CalendarInstant(), 8}}),
                 12.0);
    }
};

ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestWorktimeModels)

} // namespace tst_worktime_models

#include "tst_worktime_models.moc"
