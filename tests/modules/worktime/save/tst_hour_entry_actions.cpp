/*
 * Drives the saving and deleting of hour entries from a filled-in form down to the stored record,
 * and checks the answer, the commands sent, the hour list held by the client and the records kept
 * by the server side. A Fixture signs in a user, fills the tenant's holders and fixes the clock. A
 * test then puts entries in place with booked(), opens and changes the form with form(), and calls
 * save() or remove(), which wait for the callback. Hours must be booked before the form is loaded
 * for one of them, and the form must be filled before saving. Refusals are judged as much by the
 * commands that were not sent as by the message.
 */
#include <atomic>
#include <functional>

#include <QSignalSpy>
#include <QtTest>

#include "core/errors/error_bus.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/permission_mask.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "devserver/record_store.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "modules/worktime/services/saving/hour_entry_actions.h"
#include "modules/worktime/state/input/worktime_input.h"
#include "support/await_answer.h"
#include "support/session_fixture.h"
#include "support/test_main.h"
#include "wire/any_codec.h"
#include "worktime.pb.h"
#include "worktime_input_catalogue.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_hour_entry_actions {

namespace {

// The claims, the holders and the stored records are all keyed by this one tenant; an entry put
// under another would not be seen by the tests.
constexpr int kTenant = 4;
constexpr int kUserId = 21;
const std::string kHourKind = "hour";

QDateTime day(int month, int d, int hour = 0, int minute = 0) {
    return AppTime::dateTime(2024, month, d, hour, minute);
}

// The trailing Z already makes the parsed value UTC. setTimeZone keeps the clock reading and only
// sets the zone, so 11:00Z stays 11:00 UTC.
QDateTime utc(const QString& iso) {
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    dt.setTimeZone(QTimeZone::utc());
    return dt;
}

TimeOfDay hm(int hour, int minute = 0) {
    return TimeOfDay{hour, minute};
}

// Time since midnight, the form in which an entry carries its start and end; the same call also
// serves for the length of a break.
AppDuration since0(int hour, int minute = 0) {
    return AppTime::timeOfDayToDuration(hm(hour, minute));
}

// Article 1001 books work, 3001 absence, 3002 holidays.
HourModel entry(int id, const QDateTime& date, double hours, int article = 1001) {
    HourModel e;
    e.id = id;
    e.date = CalendarInstant(date);
    // Integer division derives the parents from the article: 1001 gives structure 10 and segment
    // 100, 3001 gives 30 and 300. These are the ids the Fixture puts into the tenant's lists, so a
    // new article here has to follow the same pattern.
    e.projectStructureId = article / 100;
    e.projectSegmentId = article / 10;
    e.projectArticleId = article;
    e.workHours = hours;
    return e;
}

HourModel timed(int id, const QDateTime& date, TimeOfDay start, TimeOfDay end) {
    // The hours follow from the two times, without a break: 09:07 to 12:00 is 720 - 547 = 173
    // minutes, or about 2.88 hours. The end has to lie after the start on the same day, otherwise
    // the hours turn negative.
    HourModel e = entry(id, date, (end.hour * 60 + end.minute - start.hour * 60 - start.minute) / 60.0);
    e.startTime = AppTime::timeOfDayToDuration(start);
    e.endTime = AppTime::timeOfDayToDuration(end);
    e.breakTime = AppDuration::zero();
    return e;
}

// The form holder, with a way to publish a state the controls would not
// produce (an unaligned time, a missing selection).
class TestInput : public WorktimeInput {
public:
    using WorktimeInput::WorktimeInput;
    void put(AsyncValue<WorktimeInputState> state) { setState(std::move(state)); }
};

// A signed-in user of tenant 4 whose hour commands reach the devserver's
// record store on the test gateway; "now" is Tuesday 2 April 2024, 10:00.
// The tenant's lists are put straight into their holders.
struct Fixture {
    // The clock, the store and the counters are declared before life. Members are destroyed in
    // reverse order, so what the responder and the scope's objects point to still exists while
    // life shuts down.
    ManualClock clock{day(4, 2, 10)};
    devserver::RecordStore store;
    // The hour command that the gateway refuses (1 the first; 0 none).
    std::atomic<int> refuseCommand{0};
    // Counted in the responder, which the gateway calls from its own thread, hence atomic. A test
    // that installs its own responder no longer advances this count.
    std::atomic<int> hourCommands{0};
    // The actions and the form get the same fixed clock, so what counts as past or as today does
    // not change with the day on which the tests run.
    SessionLife life{[this](AppScope& scope) {
        scope.overrideWith(hourEntryActionsProvider, [this](AppScope& s, const int& tenant) {
            return std::make_unique<HourEntryActions>(s, tenant, &clock);
        });
        scope.overrideWith(worktimeInputProvider, [this](AppScope& s, const int& tenant) {
            return std::make_unique<TestInput>(s, tenant, &clock);
        });
    }};
    QObject context;
    // Declared last and so released first, while the scope it watches in is still alive.
    Watch<HourEntryActions> watched;

    // The bits become the user's permission claims for the tenant. The default set makes lunch and
    // kilometres writable; lunchAndKilometresNeedTheirWriteLevel passes the other sets.
    explicit Fixture(QList<int> bits = {1, 3, 5, 7}) {
        life.auth.server.setActionPermissions(worktimeInputCatalogue());
        life.addUser("dora", kUserId, maskClaims({{kTenant, bits}}));
        // Only the hour command is registered here. Tests that read the hour list back from the
        // server add the list query themselves.
        store.onCommand(
            communicator::WT_COMMAND_HOUR_DATA,
            devserver::RecordStore::recordCommand(kHourKind, worktime::ProtoHourData::default_instance()));
        store.serve(life.gateway);
        // Only hour commands are counted, as the tests before the increment short-circuit. The
        // count is raised before it is compared: with refuseCommand at 2 the first command is
        // stored and the second refused. The count starts at 1 for the first command, so 0 refuses
        // none. A refused command does not reach the store.
        life.gateway.setResponder([this](const RecordedRequest& request) -> std::optional<Reply> {
            if (request.command && request.action() == communicator::WT_COMMAND_HOUR_DATA &&
                ++hourCommands == refuseCommand)
                return Reply::errorEnvelope(communicator::VALIDATION_FAILED, "Tag gesperrt");
            return store.answer(request);
        });
        // The user and the responder are in place before the tokens are. Without a session nothing
        // below would mean anything, and qFatal ends the run, where a QVERIFY would only leave the
        // constructor and let the test go on.
        life.seedTokensFor("dora");
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");
        AppScope& s = scope();
        // The ids chain the four lists: article 1001 names structure 10 and segment 100, and
        // structure 10 names project 1; the absences run the same way through 300 and 30 to
        // project 3. entry(), form() and timeOff() rely on these ids.
        s.read(projectsProvider, kTenant).set({{1, "Pfarrei"}, {3, "Abwesenheiten"}});
        s.read(projectStructuresProvider, kTenant).set({{10, "Seelsorge", 1}, {30, "Absenzen", 3}});
        s.read(projectSegmentsProvider, kTenant).set({{100, "Besuche", 10}, {300, "Abwesend", 30}});
        s.read(projectArticlesProvider, kTenant)
            .set({{1001, "Besuch", 10, 100, "produktiv", ""},
                  {3001, "Krankheit", 30, 300, "absenz", "einzeln"},
                  {3002, "Ferien", 30, 300, "absenz", "ferien"}});
        // An interval of 15 minutes, at most 10 hours a day and 50 a week. Cases about the week
        // limit lower the last value to 20, so that two entries nearly fill the week.
        config({15, 7, 10.0, 50});
        watched = s.watch(hourEntryActionsProvider, kTenant);
    }

    AppScope& scope() { return life.scope(); }
    HourEntryActions& actions() { return *watched; }
    Hours& hours() { return scope().read(hoursProvider, kTenant); }
    ErrorBus& errors() { return scope().read(errorBusProvider); }
    // The cast holds because the override above makes this provider build a TestInput.
    TestInput& input() { return static_cast<TestInput&>(scope().read(worktimeInputProvider, kTenant)); }
    void config(WorktimeConfigModel c) { scope().read(worktimeConfigProvider, kTenant).set(c); }
    void required(const QList<RequiredHoursModel>& records) {
        scope().read(requiredHoursProvider, kTenant).set(records);
    }

    // Entries both booked on the server and listed in Hours.
    void booked(const QList<HourModel>& entries) {
        // The records are written straight into the store under the entries' own ids, so an update
        // or a delete can find them and commands() stays empty. Hours is then set to the same
        // entries, as if they had been loaded.
        store.withRecords([&](devserver::Records& records) {
            for (const HourModel& e : entries)
                records.put(kTenant, kHourKind, e.id, wire::pack(WorktimeMapper::hoursToProto(e)));
        });
        hours().set(entries);
    }

    // The form loaded for an entry (0: new) on a day, then changed by edit.
    void form(int hourDataId, const QDateTime& date, const std::function<void(WorktimeInputState&)>& edit) {
        // Loads through the form's own path first, so that everything edit leaves alone has the
        // value the form would give it. Entries to be edited must have been booked before.
        input().loadData(hourDataId, date);
        if (!input().state().hasValue())
            qFatal("the form did not load");
        WorktimeInputState s = input().state().value();
        // A new entry starts with the complete work selection, so a case only changes what it is
        // about. A stored entry keeps the selection that loading gave it.
        if (hourDataId == 0) {
            s.selectedProject = ProjectModel{1, "Pfarrei"};
            s.selectedProjectStructure = ProjectStructureModel{10, "Seelsorge", 1};
            s.selectedProjectSegment = ProjectSegmentModel{100, "Besuche", 10};
            s.selectedProjectArticle = ProjectArticleModel{1001, "Besuch", 10, 100, "produktiv", ""};
        }
        // Runs after the preselection, so a case can also take a part of it away, as the rows
        // without an article or a segment do.
        edit(s);
        input().put(AsyncValue<WorktimeInputState>::data(s));
    }

    // A load of the whole hour list that finds the server out of reach, as
    // the start-up's load may (the list is then emptied).
    void hoursLoadFails() {
        // Two failures are queued for the one load, so that a second attempt fails as well.
        life.gateway.replyOnce(communicator::WT_QUERY_STREAM_HOUR_DATA,
                               Reply::failure(grpc::StatusCode::UNAVAILABLE, "failed to connect"));
        life.gateway.replyOnce(communicator::WT_QUERY_STREAM_HOUR_DATA,
                               Reply::failure(grpc::StatusCode::UNAVAILABLE, "failed to connect"));
        const RepoResult<QList<HourModel>> result =
            awaitOne<RepoResult<QList<HourModel>>>([&](Callback<RepoResult<QList<HourModel>>> done) {
                loadHours(hours(), scope().read(worktimeRepositoryProvider), &context,
                          HoursLoadFailure::empty, done);
            });
        // A load that succeeded would leave the hours in place, and the cases built on this helper
        // would test something else; the run ends instead.
        if (result.isSuccess())
            qFatal("the hours' load did not fail");
    }

    // saveInput answers through a callback; awaitOne turns that into a return value. The result is
    // a pair of success and message, with an empty message on success. Kilometres and comment are
    // arguments of the save and not part of the form's state.
    HourEntrySaveResult save(const QString& comment = QString(), int km = 0) {
        return awaitOne<HourEntrySaveResult>(
            [&](Callback<HourEntrySaveResult> done) { actions().saveInput(comment, km, &context, done); });
    }
    bool remove(int id) {
        return awaitOne<bool>([&](Callback<bool> done) { actions().deleteHour(id, &context, done); });
    }

    // Every hour command that arrived, in order of arrival, including one that was refused or
    // whose answer was lost. To learn what was kept, use storedCount().
    std::vector<RecordedRequest> commands() const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : life.gateway.requests())
            if (r.command && r.action() == communicator::WT_COMMAND_HOUR_DATA)
                out.push_back(r);
        return out;
    }
    static HourModel sent(const RecordedRequest& r) {
        worktime::ProtoHourData proto;
        // unpackInto reports a failure by a value that tests true, so this branch is the error
        // case.
        if (wire::unpackInto(r.command->data(), proto))
            qFatal("not an hour entry");
        return WorktimeMapper::hoursToModel(proto);
    }
    // Asks the server side and not Hours, which is how a test notices an entry stored twice or one
    // the client only believes to be stored.
    int storedCount() {
        return int(store.withRecords(
            [](devserver::Records& records) { return records.all(kTenant, kHourKind).size(); }));
    }
};

// A record at 100 percent; aFullDayOffBooksTheDaysHours builds its own to vary the percentage.
RequiredHoursModel requiredOn(const QDateTime& date, double hours) {
    return {100.0, CalendarInstant(date), hours};
}

// Required hours on the weekdays from 25 March to 12 April 2024.
QList<RequiredHoursModel> weekdays(double hours) {
    QList<RequiredHoursModel> out;
    // Summer time starts on 31 March, inside this range, so one of its days is not 24 hours long;
    // the step therefore goes by calendar day. Days 6 and 7 of the week get no record, which
    // leaves 30 and 31 March without required hours.
    for (QDateTime d = day(3, 25); d <= day(4, 12); d = AppDate::addDays(d, 1))
        if (AppDate::calendarDate(d).dayOfWeek() <= 5)
            out.append(requiredOn(d, hours));
    return out;
}

// Hours mode: only the total counts. Start and end keep whatever the form had.
void workHours(WorktimeInputState& s, TimeOfDay total) {
    s.uiHelperTimeSpacewithBreak = false;
    s.totalHours = total;
}

// The total is given separately and not worked out from the times, so a case can keep it on the
// interval while a time is off it. The break is set to zero; a case that needs one sets it
// afterwards.
void period(WorktimeInputState& s, TimeOfDay start, TimeOfDay end, TimeOfDay total) {
    s.uiHelperTimeSpacewithBreak = true;
    s.startTime = start;
    s.endTime = end;
    s.breakDuration = hm(0);
    s.totalHours = total;
}

// Replaces the work selection made by form() with an absence. Any article other than 3002 is taken
// as 3001. The hours are those of each day, not the sum over the range, and an empty end stands
// for a date not yet chosen.
void timeOff(WorktimeInputState& s, int article, const QDateTime& from, std::optional<QDateTime> to,
             TimeOfDay perDay) {
    s.selectedProject = ProjectModel{3, "Abwesenheiten"};
    s.selectedProjectStructure = ProjectStructureModel{30, "Absenzen", 3};
    s.selectedProjectSegment = ProjectSegmentModel{300, "Abwesend", 30};
    s.selectedProjectArticle = article == 3002
                                   ? ProjectArticleModel{3002, "Ferien", 30, 300, "absenz", "ferien"}
                                   : ProjectArticleModel{3001, "Krankheit", 30, 300, "absenz", "einzeln"};
    s.selectedStartDate = from;
    s.selectedEndDate = to;
    s.totalHours = perDay;
}

// Messages are compared whole, so a changed wording fails here. The 15 in this one is the interval
// the Fixture configures.
const QString kInterval15 = "Die Minuten müssen dem konfigurierten Intervall von 15 Minuten entsprechen.";
const QString kDayLimit = "Die maximale Anzahl Stunden pro Tag kann nicht überschritten werden.";
const QString kWeekLimit = "Die maximale Anzahl Stunden pro Woche kann nicht überschritten werden.";
const QString kHoursNotLoaded =
    "Die gebuchten Stunden sind nicht geladen: Die Limiten pro Tag und Woche können nicht geprüft werden.";

// One validation case: what the tenant has booked, how the form is filled,
// and the message (empty: the save goes through).
struct Case {
    const char* name;
    std::function<void(Fixture&)> arrange;
    QString message;
};

} // namespace

// Qt Test runs the private slots as tests. A slot whose name ends in _data supplies the rows for
// the slot of the same name, which then runs once per row and builds a new Fixture each time.
class TestHourEntryActions : public QObject {
    Q_OBJECT

private slots:
    // Runs before the tests and their _data slots, all of which build their dates through AppTime.
    void initTestCase() { AppTime::initialize(); }

    // The rows go from the form's state and its selection over dates and interval to limits,
    // overlaps and time off. Each row is arranged so that the rule it names is the one to answer;
    // its other values stay within the remaining limits.
    void validationAnswersInOrder() {
        const QDateTime tuesday = day(4, 2);
        const QList<Case> cases{
            {"no form value", [](Fixture& f) { f.input().put(AsyncValue<WorktimeInputState>::error("x")); },
             "Interner Fehler: Kein gültiger Zustand."},
            {"no article",
             [&](Fixture& f) { f.form(0, tuesday, [](auto& s) { s.selectedProjectArticle.reset(); }); },
             "Bitte einen Projektartikel auswählen."},
            {"article without its segment",
             [&](Fixture& f) { f.form(0, tuesday, [](auto& s) { s.selectedProjectSegment.reset(); }); },
             "Bitte einen Projektartikel auswählen."},
            {"time off without end date",
             [&](Fixture& f) {
                 f.form(0, tuesday, [&](auto& s) { timeOff(s, 3001, tuesday, std::nullopt, hm(4)); });
             },
             "Das Enddatum muss ausgewählt werden."},
            {"time off outside the window",
             [&](Fixture& f) {
                 // The range ends today, so its first day, eight days back, is enough to have it
                 // refused.
                 f.form(0, tuesday, [&](auto& s) { timeOff(s, 3001, day(3, 25), day(4, 2), hm(4)); });
             },
             "Der ausgewählte Zeitraum liegt zu weit in der Vergangenheit."},
            {"interval 7",
             [&](Fixture& f) {
                 f.form(0, tuesday, [](auto& s) {
                     workHours(s, hm(1));
                     // Changes only the form's own copy of the configuration, while the tenant's
                     // holder still says 15: the interval is taken from the form's state. 60
                     // divided by 7 leaves 4, so the interval itself is refused although the total
                     // is a full hour.
                     s.config = WorktimeConfigModel{7, 7, 10.0, 50};
                 });
             },
             "Der konfigurierte Minutenintervall ist ungültig. Er muss die Zahl 60 ohne Rest teilen."},
            {"new 7:20 with interval 15",
             [&](Fixture& f) { f.form(0, tuesday, [](auto& s) { workHours(s, hm(7, 20)); }); }, kInterval15},
            {"stored 7:20 saves unchanged",
             [&](Fixture& f) {
                 // 20 minutes is no multiple of 15, and the row above refuses the same total for a
                 // new entry. Here it equals what is stored, so an old entry can be saved again
                 // without changing its hours.
                 f.booked({entry(60, day(4, 2, 8), 7 + 20 / 60.0)});
                 f.form(60, tuesday, [](auto& s) { workHours(s, hm(7, 20)); });
             },
             ""},
            {"new period 09:07-12:00",
             [&](Fixture& f) { f.form(0, tuesday, [](auto& s) { period(s, hm(9, 7), hm(12), hm(3)); }); },
             kInterval15},
            {"stored period 09:07-12:00 saves unchanged",
             [&](Fixture& f) {
                 f.booked({timed(61, day(4, 2, 8), hm(9, 7), hm(12))});
                 // The total of 2:53 is the 173 minutes that timed() worked out. Start and total
                 // are both off the interval, but neither differs from the stored entry.
                 f.form(61, tuesday, [](auto& s) { period(s, hm(9, 7), hm(12), hm(2, 53)); });
             },
             ""},
            {"8 h booked, 2 h reach the day limit",
             [&](Fixture& f) {
                 f.booked({entry(62, day(4, 2, 8), 8)});
                 // 8 + 2 gives exactly the 10 hours allowed: reaching the limit is still accepted.
                 f.form(0, tuesday, [](auto& s) { workHours(s, hm(2)); });
             },
             ""},
            {"8 h booked, 2 h 15 pass the day limit",
             [&](Fixture& f) {
                 f.booked({entry(62, day(4, 2, 8), 8)});
                 // 8 + 2.25 = 10.25 hours, a quarter over the limit. The total is a multiple of 15
                 // minutes, so the interval cannot be the reason for the refusal.
                 f.form(0, tuesday, [](auto& s) { workHours(s, hm(2, 15)); });
             },
             kDayLimit},
            {"10 h on an empty day",
             [&](Fixture& f) { f.form(0, tuesday, [](auto& s) { workHours(s, hm(10)); }); }, ""},
            {"the edited entry's own hours leave the day sum",
             [&](Fixture& f) {
                 // The two entries fill the day to 10 hours. If entry 63 counted both as stored
                 // and as edited, the sum would be 12; without its stored hours it is 8 + 2 = 10.
                 f.booked({entry(62, day(4, 2, 8), 8), entry(63, day(4, 2, 9), 2)});
                 f.form(63, tuesday, [](auto& s) { workHours(s, hm(2)); });
             },
             ""},
            {"week limit passed",
             [&](Fixture& f) {
                 f.config({15, 7, 10.0, 20});
                 // 9 hours on Monday and 9 on Wednesday make 18; with 2.25 the week comes to
                 // 20.25, over the 20 allowed. Tuesday itself is empty, so the day limit does not
                 // come into play.
                 f.booked({entry(64, day(4, 1, 8), 9), entry(65, day(4, 3, 8), 9)});
                 f.form(0, tuesday, [](auto& s) { workHours(s, hm(2, 15)); });
             },
             kWeekLimit},
            // 18 h booked, the week limit at 20: without the hours every
            // sum would pass.
            {"work while the hours' load failed",
             [&](Fixture& f) {
                 f.config({15, 7, 10.0, 20});
                 f.booked({entry(64, day(4, 1, 8), 9), entry(65, day(4, 3, 8), 9)});
                 // The form was open when a load of the hours failed: it
                 // does not open without them.
                 f.form(0, tuesday, [](auto& s) { workHours(s, hm(2, 15)); });
                 f.hoursLoadFails();
             },
             kHoursNotLoaded},
            {"time off while the hours' load failed",
             [&](Fixture& f) {
                 f.config({15, 7, 10.0, 20});
                 f.required(weekdays(8));
                 f.booked({entry(68, day(3, 26, 8), 9), entry(69, day(3, 27, 8), 9)});
                 // The same bookings and range as in the row on the week limit further down. With
                 // the hours loaded, that row names the week; here the missing hours have to be
                 // reported instead.
                 f.form(0, tuesday, [](auto& s) { timeOff(s, 3002, day(3, 28), day(3, 28), hm(4)); });
                 f.hoursLoadFails();
             },
             kHoursNotLoaded},
            {"the edited entry's own hours leave the week sum",
             [&](Fixture& f) {
                 f.config({15, 7, 10.0, 20});
                 // The three entries make exactly 20 hours. Counting entry 66 twice would give 22
                 // and refuse a save that changes nothing.
                 f.booked(
                     {entry(64, day(4, 1, 8), 9), entry(65, day(4, 3, 8), 9), entry(66, day(4, 2, 8), 2)});
                 f.form(66, tuesday, [](auto& s) { workHours(s, hm(2)); });
             },
             ""},
            {"a period touching 08:00-10:00",
             [&](Fixture& f) {
                 f.booked({timed(67, day(4, 2, 8), hm(8), hm(10))});
                 // Starts at the minute the booked period ends. The end does not belong to a
                 // period, so neighbours may touch.
                 f.form(0, tuesday, [](auto& s) { period(s, hm(10), hm(12), hm(2)); });
             },
             ""},
            {"a period overlapping 08:00-10:00",
             [&](Fixture& f) {
                 f.booked({timed(67, day(4, 2, 8), hm(8), hm(10))});
                 // Shares 09:30 to 10:00 with the booked entry. The day comes to only 3.5 hours,
                 // so no limit could cause the refusal.
                 f.form(0, tuesday, [](auto& s) { period(s, hm(9, 30), hm(11), hm(1, 30)); });
             },
             "Der ausgewählte Zeitraum ist schon gebucht."},
            {"hours mode has no overlap test",
             [&](Fixture& f) {
                 f.booked({timed(67, day(4, 2, 8), hm(8), hm(10))});
                 f.form(0, tuesday, [](auto& s) {
                     period(s, hm(9, 30), hm(11), hm(1, 30));
                     // The same overlapping times stay in the state, but with the period switched
                     // off they are not compared with the booked ones.
                     s.uiHelperTimeSpacewithBreak = false;
                 });
             },
             ""},
            {"time off beyond the open hours",
             [&](Fixture& f) {
                 f.required(weekdays(8));
                 // 9 hours is below the day limit of 10 but above the 8 required on that Monday:
                 // time off is bounded by the day's open required hours.
                 f.form(0, tuesday, [](auto& s) { timeOff(s, 3002, day(4, 1), day(4, 1), hm(9)); });
             },
             "Am Montag, 01.04.2024 können höchstens 8h gebucht werden."},
            {"time off beyond the week limit",
             [&](Fixture& f) {
                 f.config({15, 7, 10.0, 20});
                 f.required(weekdays(8));
                 f.booked({entry(68, day(3, 26, 8), 9), entry(69, day(3, 27, 8), 9)});
                 // 18 hours are booked in that week, and 4 more make 22, over 20. The message
                 // names the Monday of the week being booked, not of the current week.
                 f.form(0, tuesday, [](auto& s) { timeOff(s, 3002, day(3, 28), day(3, 28), hm(4)); });
             },
             "Die maximale Anzahl Stunden pro Woche wird in der Woche ab Montag, 25.03.2024 überschritten."},
            {"time off without required hours",
             [&](Fixture& f) {
                 f.required(weekdays(8));
                 // 30 and 31 March are a Saturday and a Sunday, for which weekdays() makes no
                 // record.
                 f.form(0, tuesday, [](auto& s) { timeOff(s, 3001, day(3, 30), day(3, 31), hm(4)); });
             },
             "Für den ausgewählten Zeitraum sind keine Sollstunden vorhanden."},
            {"an absence edited over two days",
             [&](Fixture& f) {
                 f.required(weekdays(8));
                 f.booked({entry(70, day(4, 2, 12), 4, 3001)});
                 // 4 hours fit into the 8 required on both days; the refusal comes from the second
                 // day, as an edit has just one stored entry to change.
                 f.form(70, tuesday, [](auto& s) { timeOff(s, 3001, day(4, 2), day(4, 3), hm(4)); });
             },
             "Bestehende Ferien- und Absenzbuchungen können nur für einen einzelnen Tag bearbeitet werden."},
        };
        // Each row gets its own Fixture, so no booking or lowered limit carries over to the next.
        for (const Case& c : cases) {
            Fixture f;
            c.arrange(f);
            const HourEntrySaveResult result = f.save();
            QVERIFY2(result == HourEntrySaveResult(c.message.isEmpty(), c.message),
                     qPrintable(QStringLiteral("%1: %2").arg(c.name, result.second)));
            // A refused save must not have sent anything. Each row that passes concerns a single
            // entry and so sends exactly one command.
            QVERIFY2(f.commands().size() == (c.message.isEmpty() ? 1u : 0u), c.name);
        }
    }

    void timeOffBooksEachWeekdayAtNoon() {
        Fixture f;
        f.required(weekdays(8.4));
        // Friday to Monday: the weekend in between has no required hours and is passed over
        // without an error, which leaves two bookings. A range made up only of such days is
        // refused, as a validation row shows.
        f.form(0, day(4, 2), [](auto& s) { timeOff(s, 3002, day(3, 29), day(4, 1), hm(4)); });
        QCOMPARE(f.save("Ostern"), HourEntrySaveResult(true, QString()));

        const auto sent = f.commands();
        QCOMPARE(sent.size(), size_t(2));
        QList<QDateTime> dates;
        for (const RecordedRequest& r : sent) {
            QCOMPARE(r.command->operation(), communicator::CRUD_ADD);
            const HourModel e = Fixture::sent(r);
            dates.append(e.date.dateTime().toUTC());
            QCOMPARE(e.projectArticleId, 3002);
            QCOMPARE(e.projectArticleName, QStringLiteral("Ferien"));
            QCOMPARE(e.workHours, 4.0);
            QCOMPARE(e.comment, QStringLiteral("Ostern"));
            // Time off is booked by its hours alone, without a period or a break.
            QVERIFY(!e.startTime && !e.endTime && !e.breakTime);
        }
        // Both entries lie at noon local time. Summer time began on 31 March, so noon is 11:00 UTC
        // on the Friday and 10:00 UTC on the Monday.
        QCOMPARE(dates, QList<QDateTime>({utc("2024-03-29T11:00:00Z"), utc("2024-04-01T10:00:00Z")}));
        // Hours holds the server's copies, with the ids it gave.
        QCOMPARE(f.hours().state().size(), 2);
        QVERIFY(f.hours().state().at(0).id != 0);
        QCOMPARE(f.storedCount(), 2);
    }

    // A full day off books the day's open required hours as the form
    // filled them in; the minute interval holds for hours the user sets.
    void aFullDayOffBooksTheDaysHours_data() {
        QTest::addColumn<double>("percent");
        QTest::addColumn<QString>("picked"); // in the picker; empty: none
        QTest::addColumn<QString>("typed");  // a state the controls would not make; empty: none
        QTest::addColumn<QString>("message");
        QTest::addColumn<double>("booked");
        // 8.4 hours are 8 hours and 0.4 * 60 = 24 minutes.
        const QString most = "Am Montag, 01.04.2024 können höchstens 8h 24min gebucht werden.";
        QTest::newRow("as filled in") << 100.0 << ""
                                      << ""
                                      << "" << 8.4;
        // 8.4 * 0.9 = 7.56 hours, which is 7 hours and 33.6 minutes. The booking has to carry this
        // value as it is, not rounded to minutes or to the interval.
        QTest::newRow("a day at 90 %") << 90.0 << ""
                                       << ""
                                       << "" << 8.4 * 0.9;
        // 24 minutes is no multiple of 15, yet picking the very hours the form had filled in is
        // accepted.
        QTest::newRow("the filled hours confirmed") << 100.0 << "08:24"
                                                    << ""
                                                    << "" << 8.4;
        QTest::newRow("more than the day picked") << 100.0 << "08:30"
                                                  << "" << most << 0.0;
        // Picked through the form's own setter, 08:05 is booked as 8 hours. The last row puts
        // 08:10 past that setter and is refused for the interval.
        QTest::newRow("less picked") << 100.0 << "08:05"
                                     << ""
                                     << "" << 8.0;
        QTest::newRow("unaligned hours set") << 100.0 << ""
                                             << "08:10" << kInterval15 << 0.0;
    }
    void aFullDayOffBooksTheDaysHours() {
        QFETCH(double, percent);
        QFETCH(QString, picked);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        QFETCH(double, booked);
        Fixture f;
        // The only required hours are those of 1 April, so the row's percentage alone decides what
        // is open on that day.
        f.required({{percent, CalendarInstant(day(4, 1)), 8.4}});
        // Passes the form's total back to itself: only the article and the dates change here, and
        // the hours are left for the form to fill in.
        f.form(0, day(4, 1), [](auto& s) { timeOff(s, 3002, day(4, 1), day(4, 1), s.totalHours); });
        // Goes through the form's own method, unlike form(), and comes after the article is
        // chosen, so that the form itself fills the total from the day's required hours.
        f.input().selectDateRange(day(4, 1), day(4, 1));
        const auto time = [](const QString& text) {
            const QTime t = QTime::fromString(text, "hh:mm");
            return hm(t.hour(), t.minute());
        };
        // Picked and typed hours are applied after the form has filled in the day, since they
        // stand for a change the user makes to that value.
        if (!picked.isEmpty())
            f.input().selectedTotalHours(time(picked));
        if (!typed.isEmpty()) {
            WorktimeInputState s = f.input().state().value();
            s.totalHours = time(typed);
            f.input().put(AsyncValue<WorktimeInputState>::data(s));
        }
        QCOMPARE(f.save(), HourEntrySaveResult(message.isEmpty(), message));
        if (!message.isEmpty()) {
            QVERIFY(f.commands().empty());
            return;
        }
        QCOMPARE(f.commands().size(), size_t(1));
        // QCOMPARE allows doubles a tiny relative difference. That covers the last bits of 8.4 *
        // 0.9, while a rounding to 7h 34min, about 7.567, would still fail.
        QCOMPARE(Fixture::sent(f.commands().front()).workHours, booked);
    }

    void aRefusedDayStopsTheRest() {
        Fixture f;
        f.required(weekdays(8));
        // Of the three days from 1 to 3 April the first is stored, the second refused and the
        // third not sent at all. That gives two commands but one stored entry, and the first day
        // is not taken back.
        f.refuseCommand = 2;
        f.form(0, day(4, 2), [](auto& s) { timeOff(s, 3001, day(4, 1), day(4, 3), hm(8)); });
        QSignalSpy shown(&f.errors(), &StateHolder::changed);
        QCOMPARE(f.save(), HourEntrySaveResult(false, QStringLiteral("Tag gesperrt")));
        // The server's message comes back as the result of the save and is also put on the error
        // bus.
        QCOMPARE(f.errors().state()->message, QStringLiteral("Tag gesperrt"));
        QCOMPARE(f.commands().size(), size_t(2));
        QCOMPARE(f.hours().state().size(), 1);
        QCOMPARE(AppDate::calendarDate(f.hours().state().at(0).date.dateTime()), QDate(2024, 4, 1));
        QCOMPARE(f.storedCount(), 1);
    }

    void anUpdateKeepsTheStoredApprovalFields() {
        Fixture f;
        HourModel stored = entry(80, day(4, 2, 8), 2);
        // The form's edit touches none of these fields. An update sends the whole entry, so they
        // have to be carried over from the stored one or the save would clear them.
        stored.rejected = true;
        stored.status = "zurückgewiesen";
        stored.absenceApproval = 2;
        f.booked({stored});
        f.form(80, day(4, 2), [](auto& s) { workHours(s, hm(3)); });
        QCOMPARE(f.save("korrigiert"), HourEntrySaveResult(true, QString()));
        const auto sent = f.commands();
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].command->operation(), communicator::CRUD_UPDATE);
        const HourModel e = Fixture::sent(sent[0]);
        QCOMPARE(e.id, 80);
        QVERIFY(e.rejected && !e.approval);
        QCOMPARE(e.status, stored.status);
        QCOMPARE(e.absenceApproval, 2);
        // The entry is replaced in place: still one, with the new hours and comment.
        QCOMPARE(f.hours().state().size(), 1);
        QCOMPARE(f.hours().state().at(0).workHours, 3.0);
        QCOMPARE(f.hours().state().at(0).comment, QStringLiteral("korrigiert"));
    }

    void entriesNoLongerChangeableAreRefused_data() {
        QTest::addColumn<bool>("approved");
        QTest::addColumn<QDateTime>("date");
        // Each row has a single reason for the refusal: this entry is dated today but approved,
        // the next is not approved but lies 13 days back.
        QTest::newRow("approved") << true << day(4, 2, 8);
        QTest::newRow("outside the booking window") << false << day(3, 20, 8);
    }
    void entriesNoLongerChangeableAreRefused() {
        QFETCH(bool, approved);
        QFETCH(QDateTime, date);
        const QString refused = "Dieser Eintrag kann nicht mehr geändert werden.";
        Fixture f;
        HourModel stored = entry(81, date, 2);
        stored.approval = approved;
        f.booked({stored});
        f.form(81, date, [](auto& s) { workHours(s, hm(3)); });
        QCOMPARE(f.save(), HourEntrySaveResult(false, refused));

        // A delete follows the same rule as a save. It returns only false, so its reason has to be
        // read from the error bus.
        QVERIFY(!f.remove(81));
        QCOMPARE(f.errors().state()->message, refused);
        QVERIFY(f.commands().empty());
        // Neither attempt may leave a trace: the list still holds the entry exactly as it was
        // booked.
        QCOMPARE(f.hours().state(), QList<HourModel>{stored});
        QCOMPARE(f.storedCount(), 1);
    }

    void aSecondSaveWhileOneRunsIsRefused() {
        Fixture f;
        f.form(0, day(4, 2), [](auto& s) { workHours(s, hm(2)); });
        // Pending starts the call and leaves the waiting to take(), so the second save begins
        // while the first is still unanswered. awaitOne would run them one after the other.
        Pending<HourEntrySaveResult> first(
            [&](Callback<HourEntrySaveResult> done) { f.actions().saveInput({}, 0, &f.context, done); });
        Pending<HourEntrySaveResult> second(
            [&](Callback<HourEntrySaveResult> done) { f.actions().saveInput({}, 0, &f.context, done); });
        QCOMPARE(first.take(), HourEntrySaveResult(true, QString()));
        QCOMPARE(second.take(), HourEntrySaveResult(false, QStringLiteral("Die Speicherung läuft bereits.")));
        QCOMPARE(f.commands().size(), size_t(1));
        // Once answered, the next save goes through.
        QCOMPARE(f.save(), HourEntrySaveResult(true, QString()));
        QCOMPARE(f.commands().size(), size_t(2));
    }

    // The server stores the entry and its answer is lost. The save reads
    // the hours back and takes as its entry only one that was not there
    // before (the day already holds one of equal values): stored, and the
    // form says it is being checked. When that read fails as well, the form
    // hears that it could not be checked, and the next save checks first
    // instead of storing the entry a second time.
    void aLostAnswerIsCheckedNotStoredTwice_data() {
        QTest::addColumn<bool>("readBackFails");
        QTest::newRow("read back at once") << false;
        QTest::newRow("the read back fails once") << true;
    }
    void aLostAnswerIsCheckedNotStoredTwice() {
        QFETCH(bool, readBackFails);
        // Outlives the fixture: the gateway's thread may still ask the
        // responder while it shuts down.
        std::atomic<int> failHourLoads{0};
        Fixture f;
        f.store.onQueryStream(communicator::WT_QUERY_STREAM_HOUR_DATA,
                              devserver::RecordStore::listOf(kHourKind));
        // Takes the place of the Fixture's responder, so refuseCommand has no effect in this test.
        // Only list queries can fail here; commands go on to the store.
        f.life.gateway.setResponder(
            [&f, &failHourLoads](const RecordedRequest& request) -> std::optional<Reply> {
                if (request.query && request.action() == communicator::WT_QUERY_STREAM_HOUR_DATA &&
                    failHourLoads > 0) {
                    --failHourLoads;
                    return Reply::failure(grpc::StatusCode::UNAVAILABLE, "failed to connect");
                }
                return f.store.answer(request);
            });
        // Equal in day, hours and article to the entry the form is about to save. A check that
        // compared values alone would take this one for the new entry.
        f.booked({entry(7, day(4, 2), 2.0)});
        f.form(0, day(4, 2), [](auto& s) { workHours(s, hm(2)); });
        // The command is carried out and only its answer is dropped, so the record exists although
        // the client has heard nothing.
        f.life.gateway.loseAnswerOnce(communicator::WT_COMMAND_HOUR_DATA);
        // Two failures use up the whole first read back. By the time of the next save the counter
        // is at 0, and its check gets the list.
        failHourLoads = readBackFails ? 2 : 0;
        const HourEntrySaveResult first = f.save();
        // Told that it failed, the user saves again.
        const std::optional<HourEntrySaveResult> second =
            first.first ? std::nullopt : std::optional(f.save());
        // The entry booked before and the new one. Storing again would make three.
        QCOMPARE(f.storedCount(), 2);
        // Holds over both saves: the second one succeeds by finding the entry, without sending a
        // command.
        QCOMPARE(f.commands().size(), size_t(1));
        QCOMPARE(f.hours().state().size(), 2);
        QCOMPARE(first.first, !readBackFails);
        if (readBackFails) {
            QCOMPARE(first.second,
                     QStringLiteral("Ob die Erfassung gespeichert wurde, konnte nicht geprüft "
                                    "werden. Beim nächsten Speichern wird zuerst nachgesehen."));
            QCOMPARE(second, std::optional(HourEntrySaveResult(true, QString())));
        }
        // Both rows begin with the notice that the save is being checked and end with the
        // confirmation, whether it came from the first save or the second.
        const QList<AppMessage> told = f.scope().read(appMessageBusProvider).state();
        QVERIFY(!told.isEmpty());
        QCOMPARE(told.first().text, QStringLiteral("Die Antwort auf das Speichern ist ausgeblieben. Es wird "
                                                   "geprüft, ob die Erfassung gespeichert wurde."));
        QCOMPARE(told.last().text, QStringLiteral("Die Erfassung wurde gespeichert."));
    }

    // A save refused for the missing hours loads them: the next one is
    // checked against them and goes through.
    void aRefusalForMissingHoursLoadsThem() {
        std::atomic<bool> failHours{true}; // outlives the fixture, as above
        Fixture f;
        f.store.onQueryStream(communicator::WT_QUERY_STREAM_HOUR_DATA,
                              devserver::RecordStore::listOf(kHourKind));
        // The form is open when the hours' load fails: it does not open
        // without them.
        f.form(0, day(4, 2), [](auto& s) { workHours(s, hm(2)); });
        f.life.gateway.setResponder([&f, &failHours](const RecordedRequest& request) -> std::optional<Reply> {
            // Fails for as long as the flag is set, however often the list is asked for, unlike
            // the counter in the test above.
            if (request.query && request.action() == communicator::WT_QUERY_STREAM_HOUR_DATA && failHours)
                return Reply::failure(grpc::StatusCode::UNAVAILABLE, "failed to connect");
            return f.store.answer(request);
        });
        const RepoResult<QList<HourModel>> first =
            awaitOne<RepoResult<QList<HourModel>>>([&](Callback<RepoResult<QList<HourModel>>> done) {
                loadHours(f.hours(), f.scope().read(worktimeRepositoryProvider), &f.context,
                          HoursLoadFailure::empty, done);
            });
        QVERIFY(first.isFailure() && f.hours().loadFailed());
        // The server answers again.
        failHours = false;
        // The server would answer by now, but the limits are judged by the hours already held, so
        // this save is still refused. It also starts the load.
        QCOMPARE(f.save(), HourEntrySaveResult(false, kHoursNotLoaded));
        // The save does not wait for that load, so the test polls until it is done; saving at once
        // could meet the same refusal.
        QTRY_VERIFY(!f.hours().loadFailed());
        QCOMPARE(f.save(), HourEntrySaveResult(true, QString()));
        QCOMPARE(f.storedCount(), 1);
    }

    void lunchAndKilometresNeedTheirWriteLevel_data() {
        QTest::addColumn<QList<int>>("bits");
        QTest::addColumn<bool>("lunch");
        QTest::addColumn<int>("km");
        // The stored entry has lunch and 12 km, the form sends no lunch and 35 km. All values
        // differ, so each row shows which side was used.
        QTest::newRow("both writable: the form's") << QList<int>{1, 3, 5, 7} << false << 35;
        QTest::newRow("read only: the stored ones") << QList<int>{0, 2, 5, 7} << true << 12;
        QTest::newRow("none: the stored ones") << QList<int>{5, 7} << true << 12;
    }
    void lunchAndKilometresNeedTheirWriteLevel() {
        QFETCH(QList<int>, bits);
        QFETCH(bool, lunch);
        QFETCH(int, km);
        Fixture f(bits);
        HourModel stored = entry(82, day(4, 2, 8), 2);
        stored.lunch = true;
        stored.km = 12;
        f.booked({stored});
        f.form(82, day(4, 2), [](auto& s) {
            workHours(s, hm(2));
            s.isLunch = false;
        });
        // Lunch comes from the form's state and the kilometres from the save's argument. Without
        // write permission neither is an error: the save succeeds and keeps the stored values.
        QCOMPARE(f.save(QString(), 35), HourEntrySaveResult(true, QString()));
        const HourModel e = Fixture::sent(f.commands().at(0));
        QCOMPARE(e.lunch, lunch);
        QCOMPARE(e.km, km);
    }

    void aWorkEntryCarriesTheFormsPeriodAndNames() {
        Fixture f;
        f.form(0, day(4, 2), [](auto& s) {
            // 08:00 to 11:30 is 3:30, less half an hour of break gives the total of 3:00. The
            // break is set after period(), which resets it to zero.
            period(s, hm(8), hm(11, 30), hm(3));
            s.breakDuration = hm(0, 30);
        });
        QCOMPARE(f.save("Besuch Huber", 35), HourEntrySaveResult(true, QString()));
        const auto sent = f.commands();
        QCOMPARE(sent.size(), size_t(1));
        QCOMPARE(sent[0].command->operation(), communicator::CRUD_ADD);
        const HourModel e = Fixture::sent(sent[0]);
        // A new entry is sent with id 0; the id it gets in Hours comes back from the server.
        QCOMPARE(e.id, 0);
        // Work keeps the date the form was opened with, here midnight, while time off is moved to
        // noon.
        QCOMPARE(e.date.dateTime(), day(4, 2));
        QCOMPARE(e.startTime, std::optional(since0(8)));
        QCOMPARE(e.endTime, std::optional(since0(11, 30)));
        QCOMPARE(e.breakTime, std::optional(since0(0, 30)));
        QCOMPARE(e.workHours, 3.0);
        QCOMPARE(e.km, 35);
        QCOMPARE(e.comment, QStringLiteral("Besuch Huber"));
        QCOMPARE(
            QStringList({e.projectName, e.projectStructureName, e.projectSegmentName, e.projectArticleName}),
            QStringList({"Pfarrei", "Seelsorge", "Besuche", "Besuch"}));
        // Nothing has been decided about a new entry, so its approval fields go out at their
        // defaults.
        QVERIFY(!e.approval && !e.rejected && e.status.isEmpty() && e.absenceApproval == 0);
        QCOMPARE(f.hours().state().size(), 1);
        QVERIFY(f.hours().state().at(0).id > 0);
    }

    void deleteHourKeepsHoursInStep() {
        Fixture f;
        const HourModel one = entry(83, day(4, 2, 8), 2);
        f.booked({one, entry(84, day(4, 2, 9), 1)});
        // A pushed copy may list the entry twice; both go.
        f.hours().set({one, entry(84, day(4, 2, 9), 1), one});

        // An id that is not in Hours is refused before anything is sent.
        QVERIFY(!f.remove(99));
        QCOMPARE(f.errors().state()->message, QStringLiteral("Der Stundeneintrag wurde nicht gefunden."));
        QVERIFY(f.commands().empty());

        // No hour command has reached the gateway so far, so the next delete is the first and is
        // refused. The one after it counts as the second and passes.
        f.refuseCommand = 1;
        QVERIFY(!f.remove(84));
        QCOMPARE(f.errors().state()->message, QStringLiteral("Tag gesperrt"));
        // A refused delete leaves the list as it was, including the duplicate.
        QCOMPARE(f.hours().state().size(), 3);

        QVERIFY(f.remove(83));
        QCOMPARE(f.commands().size(), size_t(2));
        QCOMPARE(f.commands().at(1).command->operation(), communicator::CRUD_DELETE);
        // Both copies of entry 83 are gone after one delete command, and entry 84, whose delete
        // was refused, is still there.
        QCOMPARE(f.hours().state(), QList<HourModel>{entry(84, day(4, 2, 9), 1)});
        QCOMPARE(f.storedCount(), 1);
    }
};

ORV_TEST_MAIN(TestHourEntryActions)

} // namespace tst_hour_entry_actions

#include "tst_hour_entry_actions.moc"
