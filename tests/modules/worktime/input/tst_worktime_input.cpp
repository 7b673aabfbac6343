/*
 * Runs the state holder of a working-time entry form against in-memory lists and checks the
 * WorktimeInputState values it publishes. A test builds a Fixture, fills hours, required hours
 * and, where the input mode matters, permissions, then loads the form for an entry id and a day,
 * calls setters and compares the result. The data has to be in the holders before the load, since
 * suggestions, selections and totals are worked out from it. A manual clock supplies the current
 * day, on which the booking window depends. Times are compared as one string of start, end, break
 * and total, so that a setter's side effects on the other three show up too.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/permissions/action_permissions_manager.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "modules/worktime/state/input/worktime_input.h"
#include "support/gzip.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_input {

namespace {

constexpr int kTenant = 4;
// Not 0, because loading the form with id 0 means a new entry.
constexpr int kEntry = 50;

// Goes through AppTime like the fixture's clock, so that expected dates and the current time are
// built by the same rules and do not depend on the time zone of the machine.
QDateTime day(int year, int month, int d) {
    return AppTime::dateTime(year, month, d);
}

// The text must hold a colon between two numbers, because the parts are read without a check. The
// "-" placeholders in the rows of timeSetters must therefore not reach this function.
TimeOfDay hm(const QString& text) {
    const QStringList parts = text.split(u':');
    return TimeOfDay{parts.at(0).toInt(), parts.at(1).toInt()};
}

// Entries hold their times as durations since midnight while the form's state holds a TimeOfDay.
// "08:30" becomes 8 h 30 min here.
AppDuration since0(const QString& text) {
    return AppTime::timeOfDayToDuration(hm(text));
}

// Start, end, break and total as "HH:MM HH:MM HH:MM HH:MM".
QString times(const WorktimeInputState& s) {
    return QStringList{s.startTime.toString(), s.endTime.toString(), s.breakDuration.toString(),
                       s.totalHours.toString()}
        .join(u' ');
}

// Sets no start, end or break; timed() adds those. No project is set either: the tests expect
// project 1 for article 1011, which follows from structure 10 belonging to project 1 in the
// fixture's lists.
HourModel entry(int id, int articleId, const QDateTime& date, double workHours = 2) {
    HourModel e;
    e.id = id;
    e.date = CalendarInstant(date);
    // Every article below lives in structure articleId / 100 and segment
    // articleId / 10.
    e.projectStructureId = articleId / 100;
    // Integer division drops the last digits: article 1011 gives structure 10 and segment 101,
    // article 3001 gives 30 and 300. A new article in the list has to keep to this pattern, or
    // entries made here would point to the wrong parents.
    e.projectSegmentId = articleId / 10;
    e.projectArticleId = articleId;
    e.workHours = workHours;
    return e;
}

// The work hours stay at the default of 2 whatever the period and break are. A test that looks at
// the loaded total, or relies on it matching the period, has to set workHours itself.
HourModel timed(int id, int articleId, const QDateTime& date, const QString& start, const QString& end,
                const QString& breakTime) {
    HourModel e = entry(id, articleId, date);
    e.startTime = since0(start);
    e.endTime = since0(end);
    e.breakTime = since0(breakTime);
    return e;
}

RequiredHoursModel required(const QDateTime& date, double hoursPerDay) {
    return {100.0, CalendarInstant(date), hoursPerDay};
}

QList<ProjectArticleModel> articles(bool withHoliday) {
    // The number of articles per segment matters to the tests: segment 200 has a single one, which
    // is selected by itself, while segment 101 has two and leaves the choice open. Entries on the
    // "absenz" articles are not taken as a model for a new entry.
    QList<ProjectArticleModel> list{{1001, "Besuch", 10, 100, "produktiv", ""},
                                    {1011, "Feier", 10, 101, "produktiv", ""},
                                    {1012, "Vorbereitung", 10, 101, "produktiv", ""},
                                    {2001, "Rechnungen", 20, 200, "produktiv", ""},
                                    {3001, "Krankheit", 30, 300, "absenz", "einzeln"}};
    // Without this article trySelectHoliday() finds nothing to select, which articleShortcuts
    // needs for its failing case.
    if (withHoliday)
        list.append({3002, "Ferien", 30, 300, "absenz", "ferien"});
    return list;
}

// A tenant's working-time lists put straight into their holders, the form
// of that tenant on a manual clock, and the two input permissions.
struct Fixture {
    // Declared before the scope, so it is destroyed after it: the form made in the scope holds a
    // pointer to this clock.
    ManualClock clock{AppTime::dateTime(2024, 6, 12, 10, 23)};
    AppScope scope;

    // The default rounds to 15 minutes, lets entries be edited up to 7 days back and allows 9
    // hours a day. Passing std::nullopt leaves the configuration unset, so that the form falls
    // back to its own defaults.
    explicit Fixture(std::optional<WorktimeConfigModel> config = WorktimeConfigModel{15, 7, 9.0, 42},
                     bool withHoliday = true) {
        // Replaces the provider's factory so that the form gets the manual clock. The lambda keeps
        // the address of this fixture, so a Fixture must stay where it was built and not be copied
        // or moved.
        scope.overrideWith(worktimeInputProvider, [this](AppScope& s, const int& tenant) {
            return std::make_unique<WorktimeInput>(s, tenant, &clock);
        });
        scope.read(projectsProvider, kTenant).set({{1, "Pfarrei"}, {2, "Verwaltung"}, {3, "Abwesenheiten"}});
        // Project 2 has one structure with one segment with one article.
        scope.read(projectStructuresProvider, kTenant)
            .set({{10, "Seelsorge", 1}, {11, "Unterricht", 1}, {20, "Büro", 2}, {30, "Absenzen", 3}});
        scope.read(projectSegmentsProvider, kTenant)
            .set({{100, "Besuche", 10},
                  {101, "Gottesdienst", 10},
                  {200, "Buchhaltung", 20},
                  {300, "Abwesend", 30}});
        scope.read(projectArticlesProvider, kTenant).set(articles(withHoliday));
        if (config)
            scope.read(worktimeConfigProvider, kTenant).set(*config);
    }

    // The levels of the from/to and the hours input: 0 none, 1 read, 2 write.
    void grant(int fromTo, int hoursInput) {
        ActionPermissionsManager& permissions = scope.read(actionPermissionsManagerProvider);
        // Gives each action a read bit and a write bit: from/to has bits 0 and 1, hours has bits 2
        // and 3. The loop below relies on the write bit following directly after the read bit.
        permissions.load(
            {{WorktimeActionKeys::inputFromTo, PermissionMask::fromBits({0}), PermissionMask::fromBits({1})},
             {WorktimeActionKeys::inputHours, PermissionMask::fromBits({2}), PermissionMask::fromBits({3})}});
        QByteArray raw(1, '\0');
        // Level 2 sets the write bit alone, without the read bit. grant(2, 0) gives 2 (bit 1),
        // grant(0, 2) gives 8 (bit 3) and grant(1, 2) gives 9 (bits 0 and 3).
        for (const auto& [level, readBit] : {std::pair{fromTo, 0}, std::pair{hoursInput, 2}}) {
            if (level > 0)
                raw[0] = char(raw[0] | (1 << (readBit + (level > 1 ? 1 : 0))));
        }
        // The permissions are handed over per tenant as gzipped bytes in Base64. A failing QVERIFY
        // marks the test as failed but returns only from grant(), so the calling test still runs
        // on.
        QVERIFY(
            permissions.loadTenantPermissions({{kTenant, QString::fromLatin1(gzip(raw).toBase64())}}).isOk());
    }

    Hours& hours() { return scope.read(hoursProvider, kTenant); }
    RequiredHours& requiredHours() { return scope.read(requiredHoursProvider, kTenant); }
    WorktimeInput& input() { return scope.read(worktimeInputProvider, kTenant); }
    // Refers to the form's current state. A test that compares an earlier state with a later one
    // has to take a copy, as articleShortcuts and equalDataGivesEqualStates do.
    const WorktimeInputState& value() { return input().state().value(); }

    // The form for an entry (0: new) on a day, loaded.
    const WorktimeInputState& load(int hourDataId, const QDateTime& date) {
        input().loadData(hourDataId, date);
        // The value has to be there as soon as loadData() returns; no event loop runs in between.
        // QVERIFY cannot be used in a function that returns a value, hence qFatal, which ends the
        // whole run.
        if (!input().state().hasValue())
            qFatal("the form did not load");
        return value();
    }
};

} // namespace

// Qt Test calls the private slots as tests; a slot ending in _data supplies the rows for the slot
// of the same name. The .moc include at the end is needed because the Q_OBJECT class is defined in
// a .cpp file.
class TestWorktimeInput : public QObject {
    Q_OBJECT

private slots:
    // Runs before the other slots, so AppTime is ready when the first Fixture builds its clock and
    // when the _data slots build their dates.
    void initTestCase() { AppTime::initialize(); }

    void placeholderIsAnsweredAtOnceFromTheClock() {
        Fixture f;
        const AsyncValue<WorktimeInputState>& state = f.input().state();
        QVERIFY(state.hasValue());
        QCOMPARE(state.value().selectedDate, f.clock.now().toDateTime());
        QCOMPARE(state.value().selectedStartDate, f.clock.now().toDateTime());
        // Before any load the clock's time fills all four places, break and total included. The
        // lists are unset at this point, unlike the empty lists that a load without a selection
        // gives.
        QCOMPARE(times(state.value()), QString("10:23 10:23 10:23 10:23"));
        QVERIFY(!state.value().projectStructureList);
        QVERIFY(!state.value().config);
        QVERIFY(state.value().isEditable);
        QCOMPARE(&f.scope.read(worktimeInputProvider, kTenant), &f.input());
    }

    void newEntryWithoutProductiveEntryIsEmpty() {
        Fixture f;
        // The only booked entry is an absence, so there is no productive entry to take project and
        // article from.
        f.hours().set({entry(7, 3001, day(2024, 6, 3), 8)});
        QList<bool> loading;
        connect(&f.input(), &StateHolder::changed, this,
                [&] { loading.append(f.input().state().isLoading()); });
        const WorktimeInputState& s = f.load(0, day(2024, 6, 12));
        // One load publishes twice: first the loading state, then the finished one.
        QCOMPARE(loading, QList<bool>({true, false}));
        QVERIFY(!s.selectedProject && !s.selectedProjectStructure && !s.selectedProjectSegment &&
                !s.selectedProjectArticle);
        QCOMPARE(s.projectStructureList, std::optional(QList<ProjectStructureModel>()));
        QCOMPARE(s.projectSegmentList, std::optional(QList<ProjectSegmentModel>()));
        QCOMPARE(s.projectArticleList, std::optional(QList<ProjectArticleModel>()));
        QCOMPARE(s.projectList.size(), 3);
        QCOMPARE(times(s), QString("00:00 00:00 00:00 00:00"));
        QCOMPARE(s.maxWorkHoursPerDay, 9.0);
        QCOMPARE(s.selectedStartDate, day(2024, 6, 12));
    }

    void newEntryInHoursModeBooksTheOpenHours_data() {
        QTest::addColumn<double>("requiredHours");
        QTest::addColumn<double>("booked");
        QTest::addColumn<QString>("total");
        QTest::newRow("8 open") << 8.0 << 0.0 << "08:00";
        QTest::newRow("7.9 open, 7 h 54 rounded to the quarter") << 7.9 << 0.0 << "08:00";
        // 8.4 - 3.25 = 5.15 hours, which is 309 minutes or 5 h 9. The nearest multiple of 15 is
        // 315 minutes, so 05:15.
        QTest::newRow("8.4 less 3.25 booked: 5 h 9 rounded up") << 8.4 << 3.25 << "05:15";
        // One hour more is booked than required; the open hours stop at zero instead of going
        // negative.
        QTest::newRow("all booked") << 8.0 << 9.0 << "00:00";
    }
    void newEntryInHoursModeBooksTheOpenHours() {
        QFETCH(double, requiredHours);
        QFETCH(double, booked);
        QFETCH(QString, total);
        Fixture f;
        HourModel last = timed(9, 1011, day(2024, 6, 10), "08:00", "11:00", "00:15");
        last.lunch = true;
        last.km = 12;
        last.comment = "Taufe";
        // Entry 8 is productive and lies on a later date than entry 9, yet the checks below expect
        // the selection of entry 9. The latest date alone therefore does not decide which entry
        // serves as the model.
        f.hours().set({entry(8, 2001, day(2024, 6, 12), booked), last, entry(11, 3001, day(2024, 6, 11))});
        f.requiredHours().set({required(day(2024, 6, 12), requiredHours)});
        // Write access to the hours input alone opens a new entry in hours mode, where the total
        // comes from the open hours and not from the copied 08:00 to 11:00.
        f.grant(0, 2);
        const WorktimeInputState& s = f.load(0, day(2024, 6, 12));
        QVERIFY(!s.uiHelperTimeSpacewithBreak);
        QCOMPARE(s.totalHours.toString(), total);
        // Project and article of the last productive entry (9; 11 is an
        // absence), its times, but none of its extras.
        QCOMPARE(s.selectedProject->id, 1);
        QCOMPARE(s.selectedProjectStructure->id, 10);
        QCOMPARE(s.selectedProjectSegment->id, 101);
        QCOMPARE(s.selectedProjectArticle->id, 1011);
        QCOMPARE(s.projectStructureList->size(), 2);
        QCOMPARE(s.projectArticleList->size(), 2);
        // Start, end and break take 17 characters: three times of five and two spaces. The total
        // was compared above, as it differs from row to row.
        QCOMPARE(times(s).left(17), QString("08:00 11:00 00:15"));
        QVERIFY(!s.isLunch);
        QCOMPARE(s.initialKm, 0);
        QCOMPARE(s.initialComment, QString());
        // The start date comes from the copied entry, while selectedDate is the day the form was
        // loaded for.
        QCOMPARE(s.selectedStartDate, day(2024, 6, 10));
        QCOMPARE(s.selectedDate, day(2024, 6, 12));
    }

    void newEntryInFromToModeTakesTheSuggestedPeriod() {
        Fixture f;
        f.hours().set({timed(9, 1011, day(2024, 6, 10), "13:00", "17:00", "00:30"),
                       timed(8, 2001, day(2024, 6, 12), "08:00", "10:00", "00:00")});
        f.requiredHours().set({required(day(2024, 6, 12), 8)});
        f.grant(2, 0);
        const WorktimeInputState& s = f.load(0, day(2024, 6, 12));
        QVERIFY(s.uiHelperTimeSpacewithBreak);
        // The period starts at 10:00, where entry 8 of the same day ends, and not at 13:00 as in
        // entry 9. The total is the length of the period, 2 hours, and not the 6 hours still open
        // (8 required less 2 booked).
        QCOMPARE(times(s), QString("10:00 12:00 00:00 02:00"));
    }

    void approvedEntryStaysLocked() {
        Fixture f;
        HourModel approved = timed(kEntry, 1001, day(2024, 6, 11), "08:00", "12:00", "00:30");
        // The day before the clock's date is well inside the 7-day window, so only the approval
        // can lock this entry. Choosing a date works out isEditable anew and must not lose that
        // lock.
        approved.approval = true;
        f.hours().set({approved, timed(kEntry + 1, 1001, day(2024, 6, 11), "13:00", "15:00", "00:00")});
        QVERIFY(!f.load(kEntry, day(2024, 6, 11)).isEditable);
        f.input().selectDateRange(day(2024, 6, 11), day(2024, 6, 11));
        QVERIFY(!f.value().isEditable);
        // The same day without approval is open.
        QVERIFY(f.load(kEntry + 1, day(2024, 6, 11)).isEditable);
        f.input().selectDateRange(day(2024, 6, 11));
        QVERIFY(f.value().isEditable);
    }

    void existingEntryOpensInItsMode_data() {
        QTest::addColumn<QString>("breakTime");
        QTest::addColumn<int>("fromTo");
        QTest::addColumn<int>("hoursInput");
        QTest::addColumn<bool>("fromToMode");
        // With write access to both inputs the break decides: a break is only visible in from/to
        // mode, so an entry with one opens there. With write access to a single input, that input
        // decides whatever the break is.
        QTest::newRow("zero break, both write: hours") << "00:00" << 2 << 2 << false;
        QTest::newRow("with break, both write: from/to") << "00:30" << 2 << 2 << true;
        QTest::newRow("zero break, only from/to write") << "00:00" << 2 << 1 << true;
        QTest::newRow("with break, only hours write") << "00:30" << 1 << 2 << false;
        QTest::newRow("with break, from/to none") << "00:30" << 0 << 1 << false;
    }
    void existingEntryOpensInItsMode() {
        QFETCH(QString, breakTime);
        QFETCH(int, fromTo);
        QFETCH(int, hoursInput);
        QFETCH(bool, fromToMode);
        Fixture f;
        HourModel e = timed(kEntry, 1001, day(2024, 6, 11), "08:00", "12:00", breakTime);
        // The form shows the stored hours and does not work them out from the times: in the rows
        // with a zero break, 08:00 to 12:00 would be 4 hours, but 03:30 is expected.
        e.workHours = 3.5;
        e.lunch = true;
        e.km = 30;
        e.comment = "Besuch Spital";
        f.hours().set({e});
        f.grant(fromTo, hoursInput);
        const WorktimeInputState& s = f.load(kEntry, day(2024, 6, 11));
        QCOMPARE(s.uiHelperTimeSpacewithBreak, fromToMode);
        QCOMPARE(times(s), "08:00 12:00 " + breakTime + " 03:30");
        QVERIFY(s.isLunch);
        QCOMPARE(s.initialKm, 30);
        QCOMPARE(s.initialComment, QString("Besuch Spital"));
        QCOMPARE(s.selectedProjectArticle->id, 1001);
    }

    void unknownIdGivesTheEmptyForm_data() {
        QTest::addColumn<QDateTime>("date");
        QTest::addColumn<bool>("editable");
        QTest::newRow("today") << day(2024, 6, 12) << true;
        QTest::newRow("seven days back") << day(2024, 6, 5) << true;
        QTest::newRow("eight days back") << day(2024, 6, 4) << false;
    }
    void unknownIdGivesTheEmptyForm() {
        QFETCH(QDateTime, date);
        QFETCH(bool, editable);
        Fixture f;
        // A productive entry exists on the very day, yet an id that is not found must neither pick
        // it up nor be treated as a new entry with suggestions. The requested id stays in the
        // state.
        f.hours().set({timed(kEntry, 1001, date, "08:00", "12:00", "00:30")});
        const WorktimeInputState& s = f.load(999, date);
        QCOMPARE(s.isEditable, editable);
        QVERIFY(!s.selectedProject && !s.selectedProjectArticle);
        QCOMPARE(s.projectArticleList, std::optional(QList<ProjectArticleModel>()));
        QCOMPARE(times(s), QString("00:00 00:00 00:00 00:00"));
        QCOMPARE(s.hourDataId, 999);
    }

    void withoutConfigurationTheDefaultsApply() {
        Fixture f(std::nullopt);
        f.hours().set({timed(kEntry, 1001, day(2024, 6, 11), "09:00", "10:00", "00:00")});
        // The entry itself is dated 11 June. The day passed to the load, 5 or 4 June, is what the
        // booking window is checked against: 12 June less 7 days is 5 June, the last day that is
        // open.
        const WorktimeInputState& s = f.load(kEntry, day(2024, 6, 5));
        QCOMPARE(s.maxWorkHoursPerDay, 10.0);
        QVERIFY(s.isEditable);
        QVERIFY(!f.load(kEntry, day(2024, 6, 4)).isEditable);
        // Interval 1: nothing is rounded.
        f.input().selectedTotalHours(hm("07:52"));
        QCOMPARE(f.value().totalHours, hm("07:52"));
    }

    // Each row sets the form up, calls one setter and reads the four times.
    // A new entry starts from the suggested 08:00-12:00, then gets the
    // break and the total; an existing one is an entry with start, end and
    // break.
    void timeSetters_data() {
        QTest::addColumn<QString>("setter");
        QTest::addColumn<int>("interval");
        QTest::addColumn<bool>("newEntry");
        QTest::addColumn<QString>("before");
        QTest::addColumn<QString>("input");
        QTest::addColumn<QString>("after");
        // start, end, break, total
        QTest::newRow("start, new: 09:07 rounds to 09:00, end follows")
            << "start" << 15 << true << "- - 00:30 04:00"
            << "09:07"
            << "09:00 13:30 00:30 04:00";
        // 22:00 + 04:30 would be past midnight, so the end stops at 23:59. The total keeps its 4
        // hours even though the period has become shorter.
        QTest::newRow("start, new: 22:00, end capped") << "start" << 15 << true << "- - 00:30 04:00"
                                                       << "22:00"
                                                       << "22:00 23:59 00:30 04:00";
        QTest::newRow("start, new: 23:58 by 5 stays on the day") << "start" << 5 << true << "- - 00:30 04:00"
                                                                 << "23:58"
                                                                 << "23:59 23:59 00:30 04:00";
        // The old end of 10:10 leaves only 10 minutes after the new start, so the end moves to
        // 10:15 to hold one interval of 15.
        QTest::newRow("start, existing: one interval at least")
            << "start" << 15 << false << "09:00 10:10 00:00"
            << "10:00"
            << "10:00 10:15 00:00 00:15";
        // From 23:30 to 23:59 the clock shows 29 minutes, but the total is 00:30: an end of 23:59
        // counts as the full end of the day.
        QTest::newRow("start, existing: after the end") << "start" << 15 << false << "09:00 23:00 00:00"
                                                        << "23:30"
                                                        << "23:30 23:59 00:00 00:30";
        // An existing entry keeps its end, and the total follows: 17:00 - 09:07 = 07:53, less the
        // break of 01:00 gives 06:53.
        QTest::newRow("start, existing: not rounded, break kept")
            << "start" << 15 << false << "08:00 17:00 01:00"
            << "09:07"
            << "09:07 17:00 01:00 06:53";
        // The latest start is 24:00 less 15 minutes, so 23:45. The one interval left goes to work,
        // which cuts the break from 00:30 to zero.
        QTest::newRow("start, existing: at most one interval before midnight")
            << "start" << 15 << false << "09:00 23:00 00:30"
            << "23:59"
            << "23:45 23:59 00:00 00:15";
        QTest::newRow("end before the start: start one hour back")
            << "end" << 15 << false << "09:00 17:00 00:30"
            << "08:00"
            << "07:00 08:00 00:30 00:30";
        // One hour before 00:30 would be the previous day, so the start stops at 00:00. Of the 30
        // minutes, 15 must remain as work, which cuts the break to 00:15.
        QTest::newRow("end before the start: not below midnight")
            << "end" << 15 << false << "09:00 17:00 00:30"
            << "00:30"
            << "00:00 00:30 00:15 00:15";
        QTest::newRow("end below one interval") << "end" << 15 << false << "09:00 17:00 00:30"
                                                << "00:05"
                                                << "00:00 00:15 00:00 00:15";
        QTest::newRow("end later: break kept") << "end" << 15 << false << "09:00 17:00 00:30"
                                               << "18:00"
                                               << "09:00 18:00 00:30 08:30";
        // The period has 60 minutes and 15 must remain as work, so the break is cut from 01:00 to
        // 00:45.
        QTest::newRow("break leaves one interval of work") << "break" << 15 << false << "09:00 10:00 00:00"
                                                           << "01:00"
                                                           << "09:00 10:00 00:45 00:15";
        // Ten minutes leave no room for a break beside a 15-minute interval: the break becomes
        // zero and the whole period counts as work.
        QTest::newRow("break in a period shorter than an interval")
            << "break" << 15 << false << "09:00 09:10 00:00"
            << "00:05"
            << "09:00 09:10 00:00 00:10";
        QTest::newRow("break without a period counts one interval")
            << "break" << 15 << false << "09:00 09:00 00:00"
            << "00:10"
            << "09:00 09:00 00:00 00:15";
        QTest::newRow("break within the period") << "break" << 15 << false << "08:00 17:00 00:00"
                                                 << "00:45"
                                                 << "08:00 17:00 00:45 08:15";
        // To the nearest 5 minutes 23:58 would be 24:00, which as a time of day would turn into
        // 00:00. Start and end do not follow the total.
        QTest::newRow("total 23:58 by 5 is capped, not wrapped")
            << "total" << 5 << false << "09:00 10:00 00:00"
            << "23:58"
            << "09:00 10:00 00:00 23:59";
        // 07:52 is 472 minutes, nearer to 465 (07:45) than to 480 (08:00). One minute more tips
        // it, as the next row shows.
        QTest::newRow("total rounds down") << "total" << 15 << false << "09:00 10:00 00:00"
                                           << "07:52"
                                           << "09:00 10:00 00:00 07:45";
        QTest::newRow("total rounds half up") << "total" << 15 << true << "- - 00:00 01:00"
                                              << "07:53"
                                              << "08:00 12:00 00:00 08:00";
    }
    void timeSetters() {
        QFETCH(QString, setter);
        QFETCH(int, interval);
        QFETCH(bool, newEntry);
        QFETCH(QString, before);
        QFETCH(QString, input);
        QFETCH(QString, after);
        Fixture f(WorktimeConfigModel{interval, 7, 9.0, 42});
        const QStringList b = before.split(u' ');
        const QDateTime date = day(2024, 6, 12);
        if (newEntry) {
            f.grant(2, 0);
            QVERIFY(f.load(0, date).uiHelperTimeSpacewithBreak);
            // The break has to be set before the total, because setting a break works out the
            // total anew. In the other order the 04:00 of the rows would be overwritten.
            f.input().selectedBreakTime(hm(b.at(2)));
            f.input().selectedTotalHours(hm(b.at(3)));
        } else {
            f.hours().set({timed(kEntry, 1001, date, b.at(0), b.at(1), b.at(2))});
            f.load(kEntry, date);
        }
        const TimeOfDay t = hm(input);
        if (setter == "start")
            f.input().selectedStartTime(t);
        else if (setter == "end")
            f.input().selectedEndTime(t);
        else if (setter == "break")
            f.input().selectedBreakTime(t);
        else
            f.input().selectedTotalHours(t);
        QCOMPARE(times(f.value()), after);
    }

    void modeSwitchOfANewEntry() {
        Fixture f;
        f.hours().set({timed(8, 2001, day(2024, 6, 12), "13:30", "15:00", "00:00")});
        f.requiredHours().set({required(day(2024, 6, 12), 7.9)});
        f.load(0, day(2024, 6, 12));
        f.input().selectedTotalHours(hm("05:00"));
        f.input().toggleTimeSpaceWithBreak(true);
        QVERIFY(f.value().uiHelperTimeSpacewithBreak);
        // Switching to from/to drops the 05:00 typed in before and takes the suggested period,
        // which starts at 15:00 where the day's entry ends.
        QCOMPARE(times(f.value()), QString("15:00 17:00 00:00 02:00"));
        // The break leaves an unaligned total, which hours mode rounds.
        f.input().selectedBreakTime(hm("00:10"));
        QCOMPARE(times(f.value()), QString("15:00 17:00 00:10 01:50"));
        f.input().toggleTimeSpaceWithBreak(false);
        QVERIFY(!f.value().uiHelperTimeSpacewithBreak);
        // Back in hours mode the total in the form is rounded, 110 minutes to 105, so 01:45. It is
        // not replaced by the open hours (7.9 - 2), and start, end and break stay.
        QCOMPARE(times(f.value()), QString("15:00 17:00 00:10 01:45"));
    }

    void cascadeSelectsSingleChildrenStepByStep() {
        Fixture f;
        f.hours().set({entry(9, 1011, day(2024, 6, 10))});
        f.load(0, day(2024, 6, 12));
        QList<WorktimeInputState> published;
        // Copies the state at each change, because the steps in between are gone once
        // selectProject() returns.
        connect(&f.input(), &StateHolder::changed, this,
                [&] { published.append(f.input().state().value()); });
        f.input().selectProject({2, "Verwaltung"});
        // One publication each for project, structure, segment and article: project 2 has a single
        // child at every level, so one call runs down to article 2001.
        QCOMPARE(published.size(), 4);
        QCOMPARE(published.at(0).selectedProject->id, 2);
        QVERIFY(!published.at(0).selectedProjectStructure);
        QCOMPARE(published.at(0).projectStructureList,
                 std::optional(QList<ProjectStructureModel>{{20, "Büro", 2}}));
        // Until the next step the lists of the previous project stay.
        QCOMPARE(published.at(0).projectSegmentList->size(), 2);
        QCOMPARE(published.at(1).selectedProjectStructure->id, 20);
        QVERIFY(!published.at(1).selectedProjectSegment);
        QCOMPARE(published.at(2).selectedProjectSegment->id, 200);
        QVERIFY(!published.at(2).selectedProjectArticle);
        QCOMPARE(published.at(3).selectedProjectArticle->id, 2001);
        QCOMPARE(published.at(3).projectArticleList->size(), 1);

        // Two structures: the choice stays with the user.
        published.clear();
        f.input().selectProject({1, "Pfarrei"});
        QCOMPARE(published.size(), 1);
        QVERIFY(!f.value().selectedProjectStructure && !f.value().selectedProjectArticle);
        QCOMPARE(f.value().projectStructureList->size(), 2);
        f.input().selectProjectStructure({10, "Seelsorge", 1});
        QCOMPARE(f.value().projectSegmentList->size(), 2);
        QVERIFY(!f.value().selectedProjectSegment);
        f.input().selectProjectSegment({101, "Gottesdienst", 10});
        QCOMPARE(f.value().projectArticleList->size(), 2);
        QVERIFY(!f.value().selectedProjectArticle);
    }

    void articleShortcuts() {
        {
            Fixture f(WorktimeConfigModel{15, 7, 9.0, 42}, false);
            f.hours().set({entry(9, 1011, day(2024, 6, 10))});
            // A copy, not a reference, so that the comparison after the failed shortcut is against
            // the state as it was before.
            const WorktimeInputState before = f.load(0, day(2024, 6, 12));
            QSignalSpy changed(&f.input(), &StateHolder::changed);
            QVERIFY(!f.input().trySelectHoliday());
            QCOMPARE(changed.count(), 0);
            QCOMPARE(f.value(), before);
            QCOMPARE(f.value().selectedProject->id, 1);
            QVERIFY(f.input().trySelectAbsence());
            QCOMPARE(f.value().selectedProjectArticle->id, 3001);
        }
        Fixture f;
        f.load(0, day(2024, 6, 12));
        QVERIFY(f.input().trySelectHoliday());
        const WorktimeInputState& s = f.value();
        QCOMPARE(s.selectedProject->id, 3);
        QCOMPARE(s.selectedProjectStructure->id, 30);
        QCOMPARE(s.selectedProjectSegment->id, 300);
        QCOMPARE(s.selectedProjectArticle->id, 3002);
        QCOMPARE(s.projectArticleList->size(), 2);
    }

    // Required hours as "yyyy-MM-dd=required/booked;...".
    void timeOffHoursPerDay_data() {
        QTest::addColumn<QDate>("first");
        QTest::addColumn<QDate>("last");
        QTest::addColumn<QString>("days");
        QTest::addColumn<QString>("total");
        // The first day in the range with open hours decides, not the sum over the range. The
        // result is not rounded to the interval: 8.4 hours stay 08:24 although the interval is 15.
        QTest::newRow("first day open")
            << QDate(2024, 6, 10) << QDate(2024, 6, 12) << "2024-06-10=8.4/0;2024-06-11=6/0"
            << "08:24";
        QTest::newRow("later day open")
            << QDate(2024, 6, 10) << QDate(2024, 6, 12) << "2024-06-10=8/8;2024-06-12=6/1.5"
            << "04:30";
        // 13 June has 8 open hours but lies just after the range, so it must not count.
        QTest::newRow("no day open") << QDate(2024, 6, 10) << QDate(2024, 6, 12)
                                     << "2024-06-10=8/8;2024-06-11=0/0;2024-06-13=8/0"
                                     << "00:00";
        QTest::newRow("single day") << QDate(2024, 6, 11) << QDate() << "2024-06-10=8/0;2024-06-11=4/1"
                                    << "03:00";
        // Spring forward on 31 March: each day of the range is seen, none
        // beside it.
        const QString around = "2024-03-29=9/0;2024-04-03=9/0;";
        for (const char* open : {"2024-03-30", "2024-03-31", "2024-04-01", "2024-04-02"})
            QTest::newRow(qPrintable(QStringLiteral("spring forward, open on ") + open))
                << QDate(2024, 3, 30) << QDate(2024, 4, 2) << around + QString::fromLatin1(open) + "=6.5/0"
                << "06:30";
        QTest::newRow("autumn back, open on 27 October")
            << QDate(2024, 10, 26) << QDate(2024, 10, 28) << "2024-10-26=8/8;2024-10-27=2/0"
            << "02:00";
    }
    void timeOffHoursPerDay() {
        QFETCH(QDate, first);
        QFETCH(QDate, last);
        QFETCH(QString, days);
        QFETCH(QString, total);
        Fixture f;
        QList<RequiredHoursModel> records;
        QList<HourModel> booked;
        for (const QString& item : days.split(u';')) {
            const QStringList parts = item.split(u'=');
            const QDate d = QDate::fromString(parts.at(0), Qt::ISODate);
            const QStringList values = parts.at(1).split(u'/');
            const QDateTime date = day(d.year(), d.month(), d.day());
            records.append(required(date, values.at(0).toDouble()));
            if (values.at(1).toDouble() > 0)
                booked.append(
                    entry(int(booked.size()) + 1, 2001, date.addSecs(8 * 3600), values.at(1).toDouble()));
        }
        f.hours().set(booked);
        f.requiredHours().set(records);
        f.load(0, day(2024, 6, 12));
        // The picker hands over local dates; their wall clock is taken.
        const QDateTime start(first, QTime(0, 0));
        if (last.isValid())
            f.input().selectDateRange(start, QDateTime(last, QTime(0, 0)));
        else
            f.input().selectDateRange(start);
        const WorktimeInputState& s = f.value();
        QCOMPARE(s.totalHours.toString(), total);
        QCOMPARE(s.selectedStartDate, day(first.year(), first.month(), first.day()));
        QCOMPARE(s.selectedEndDate.has_value(), last.isValid());
        QCOMPARE(s.selectedDate, day(2024, 6, 12));
    }

    void timeOffRangeOfAnExistingEntryKeepsItsTotal() {
        Fixture f;
        HourModel e = entry(kEntry, 3001, day(2024, 6, 11), 4.25);
        f.hours().set({e});
        f.requiredHours().set({required(day(2024, 6, 11), 8)});
        f.load(kEntry, day(2024, 6, 11));
        // 11 June has 8 - 4.25 = 3.75 hours open, which a new entry would take as its total. An
        // existing entry keeps its own 4.25 hours, 04:15.
        f.input().selectDateRange(day(2024, 6, 10), day(2024, 6, 11));
        QCOMPARE(f.value().totalHours, hm("04:15"));
    }

    void bookingWindowAcrossClockChanges_data() {
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("date");
        QTest::addColumn<bool>("editable");
        const QDateTime april = AppTime::dateTime(2024, 4, 7, 10);
        const QDateTime november = AppTime::dateTime(2024, 11, 3, 9);
        // The window counts calendar days, not hours. Between the midnights of 30 March and 7
        // April lie only 191 hours, which cut to whole days would give 7 and open a day that is 8
        // days back. From 27 October to 3 November it is 169 hours, more than 7 times 24, yet the
        // day is still open.
        QTest::newRow("31 March, spring forward, 7 days back") << april << QDate(2024, 3, 31) << true;
        QTest::newRow("30 March, 8 days back") << april << QDate(2024, 3, 30) << false;
        QTest::newRow("27 October, 25-hour day, 7 days back") << november << QDate(2024, 10, 27) << true;
        QTest::newRow("26 October, 8 days back") << november << QDate(2024, 10, 26) << false;
        QTest::newRow("the future") << november << QDate(2025, 1, 1) << true;
    }
    void bookingWindowAcrossClockChanges() {
        QFETCH(QDateTime, now);
        QFETCH(QDate, date);
        QFETCH(bool, editable);
        Fixture f;
        // The clock is moved before the load, because the load compares the day with the current
        // date.
        f.clock.setNow(now);
        const QDateTime midnight = day(date.year(), date.month(), date.day());
        QCOMPARE(f.load(0, midnight).isEditable, editable);
        // A range ending today is judged by its first day.
        f.input().selectDateRange(QDateTime(date, QTime(0, 0)), QDateTime(now.date(), QTime(0, 0)));
        QCOMPARE(f.value().isEditable, editable);
        f.input().selectDateRange(QDateTime(date, QTime(0, 0)));
        QCOMPARE(f.value().isEditable, editable);
    }

    void equalDataGivesEqualStates() {
        Fixture f;
        HourModel e = timed(kEntry, 1001, day(2024, 6, 11), "08:00", "12:00", "00:30");
        // Equals the period less the break (4 h - 30 min) and is a multiple of 15 minutes. Only so
        // do the setters below, which work out or round the total, arrive at the same state again.
        e.workHours = 3.5;
        f.hours().set({e});
        const WorktimeInputState first = f.load(kEntry, day(2024, 6, 11));
        const WorktimeInputState second = f.load(kEntry, day(2024, 6, 11));
        QCOMPARE(first, second);
        QCOMPARE(qHash(first), qHash(second));

        // Setters that change nothing publish an equal state.
        QSignalSpy changed(&f.input(), &StateHolder::changed);
        f.input().toggleLunch(first.isLunch);
        f.input().selectedStartTime(first.startTime);
        f.input().selectedBreakTime(first.breakDuration);
        f.input().selectedTotalHours(first.totalHours);
        f.input().selectProjectArticle(*first.selectedProjectArticle);
        // The holder publishes on every setter call without comparing old and new, so listeners
        // have to expect changes that bring an equal state.
        QCOMPARE(changed.count(), 5);
        QCOMPARE(f.value(), first);

        f.input().toggleLunch(!first.isLunch);
        QVERIFY(!(f.value() == first));
        WorktimeInputState other = first;
        // Changes a field inside the optional configuration of a copy, to show that equality looks
        // into the configuration and not just at whether there is one.
        other.config->timeMinuteIntervalInput = 5;
        QVERIFY(!(other == first));

        const QString text = first.toString();
        QVERIFY2(text.startsWith("WorktimeInputState(projectList: [ProjectModel(id: 1, name: Pfarrei)"),
                 qPrintable(text));
        // Optional fields without a value are expected as "null". The field is also the failure
        // message, so a failing run names the part that was not found.
        for (const char* field : {"hourDataId: 50", "startTime: 08:00", "breakDuration: 00:30",
                                  "validationMessage: null", "selectedEndDate: null", "isEditable: true",
                                  "config: WorktimeConfigModel(timeMinuteIntervalInput: 15"})
            QVERIFY2(text.contains(QLatin1String(field)), field);
    }
};

ORV_TEST_GUILESS_MAIN(TestWorktimeInput)

} // namespace tst_worktime_input

#include "tst_worktime_input.moc"
