/*
 * Runs the worktime repository against a test gateway and checks results, log entries and the
 * requests sent. Fixture answers either from the devserver's record store, filled with the sample,
 * or from a script while its scripted flag is set. The table from operations() is crossed with
 * four faults in failures(), where scriptFor() builds the faulty reply and reduce() brings
 * differently typed results into one comparable shape. The two remaining tests read and change the
 * sample through the store.
 */
#include <atomic>

#include <QtTest>

#include "core.pb.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "support/await_answer.h"
#include "support/log_recorder.h"
#include "support/repository_fixture.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "wire/any_codec.h"
#include "worktime.pb.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_repository {
using communicator::ProtoCommand;
using communicator::ProtoQuery;

namespace {

// A client against a test gateway that answers from the devserver's record
// store with the working-time sample, or from the test's scripts.
struct Fixture : DataClientFixture<WorktimeRepository> {
    // Atomic because the responder reads it while serving a request, possibly on another thread
    // than the test that sets it.
    std::atomic<bool> scripted{false};
    // Passed as the context object of each call, so it lives as long as the fixture.
    QObject context;

    // Declared before files, which takes its path on construction, and therefore also removed
    // after it.
    QTemporaryDir dir;
    devserver::FileTransfers files{store, dir.path()};

    Fixture() {
        // The sample goes in before the responder is set, so no request can meet an empty store.
        devserver::installWorktimeSample(store, files, {});
        // Returning nothing leaves the request to the replies registered with server.reply(). The
        // lambda holds this, so the fixture must stay where it was built.
        server.setResponder([this](const RecordedRequest& request) -> std::optional<Reply> {
            if (scripted)
                return std::nullopt;
            return store.answer(request);
        });
        // Keeps the transport rows short, where the gateway may try again after the failure.
        gateway.setTransportRetryDelay(std::chrono::milliseconds(20));
    }
};

// What a table row checks of any operation's result.
struct Outcome {
    // Defaults mean "not there": code 0 is no error, and listSize -1 is no list at all, as
    // distinct from 0 for a list that arrived empty.
    bool success = false;
    int code = 0;
    QString message;
    bool hasData = false;
    qsizetype listSize = -1;
};

// Turns a result of any payload type into an Outcome, so one test body can check all rows.
template <class T> Outcome reduce(const RepoResult<T>& r) {
    Outcome o{r.isSuccess(), r.error() ? int(r.error()->code()) : 0, r.message().value_or(QString()),
              r.data().has_value()};
    // Decided at compile time: only payloads with a size() are lists. Single models skip the
    // block, which would not compile for them.
    if constexpr (requires { r.data()->size(); }) {
        if (r.data())
            o.listSize = r.data()->size();
    }
    return o;
}

// Decides how a fault is put on the wire and what a reply without payload means: an empty list for
// a stream, a failure for the other two.
enum class Kind { stream, query, command };

// One table row: how to run an operation, and what the repository must answer and log when it
// fails. Rows are filled by position, so a field added or moved here has to be followed in
// streamOp, hourCommand, timerCommand and operations().
struct Operation {
    const char* name;
    int action;
    Kind kind;
    // The sentence the caller gets for a local failure.
    QString failureText;
    // Also the key by which failures() picks the operation's own entries out of the log.
    QString logMessage;
    QString source;
    // The context value that names the call ("action" or "operation"),
    // none for the operations logged without one.
    const char* contextKey;
    QString contextValue;
    // A payload of the type the operation expects.
    google::protobuf::Any goodPayload;
    // Takes the fixture as an argument, because the rows are built before any fixture exists.
    std::function<Outcome(Fixture&, int tenant)> run;
};

const QString kLoadFailed = QStringLiteral("Daten konnten nicht geladen werden.");

// T has to be named by the caller, while Method is deduced from the member pointer. The returned
// function blocks until the list has arrived or failed.
template <class T, class Method> std::function<Outcome(Fixture&, int)> listCall(Method method) {
    return [method](Fixture& f, int tenant) {
        return reduce(awaitOne<RepoResult<QList<T>>>(
            [&](auto done) { (f.repository.*method)(tenant, &f.context, done); }));
    };
}

// The list queries share their failure sentence, log message and source, so a row differs only in
// name, action, payload and call. The name of the action is what tells them apart in the log. An
// empty message will do as payload, since the packed Any still names its type.
Operation streamOp(const char* name, int action, const google::protobuf::Message& payload,
                   std::function<Outcome(Fixture&, int)> run) {
    return {name,
            action,
            Kind::stream,
            kLoadFailed,
            "Stream loading failed",
            "WorktimeRepository/_loadStream",
            "action",
            QString::fromStdString(communicator::ProtoAction_Name(communicator::ProtoAction(action))),
            wire::pack(payload),
            std::move(run)};
}

// 22:00 UTC on 2 May is midnight of 3 May in the app's zone, so this is a booking for 3 May.
HourModel someHour() {
    HourModel h;
    h.id = 3;
    h.date = CalendarInstant(QDateTime::fromString("2024-05-02T22:00:00Z", Qt::ISODate));
    h.projectArticleId = 1;
    h.workHours = 2.5;
    return h;
}

// Starts on the same local day as the booking of someHour().
LiveTimerModel someTimer() {
    LiveTimerModel t;
    t.id = 8;
    t.userId = 1001;
    t.startTimeUtc = QDateTime::fromString("2024-05-03T06:00:00Z", Qt::ISODate);
    t.isRunning = true;
    return t;
}

// Add, update and delete are sent under the same action, so the operation text in the log context
// is what tells the three rows apart.
Operation hourCommand(const char* name, const char* operation,
                      void (WorktimeRepository::*method)(int, const HourModel&, QObject*,
                                                         Callback<RepoResult<HourModel>>)) {
    return {name,
            communicator::WT_COMMAND_HOUR_DATA,
            Kind::command,
            "Arbeitszeit konnte nicht verarbeitet werden.",
            "Hour command failed",
            "WorktimeRepository/_commandHour",
            "operation",
            operation,
            wire::pack(WorktimeMapper::hoursToProto(someHour())),
            [method](Fixture& f, int tenant) {
                return reduce(awaitOne<RepoResult<HourModel>>(
                    [&](auto done) { (f.repository.*method)(tenant, someHour(), &f.context, done); }));
            }};
}

// The timer counterpart of hourCommand: again one action for three operations, told apart by the
// operation text.
Operation timerCommand(const char* name, const char* operation,
                       void (WorktimeRepository::*method)(int, const LiveTimerModel&, QObject*,
                                                          Callback<RepoResult<LiveTimerModel>>)) {
    return {name,
            communicator::WT_COMMAND_LIVE_TIMER,
            Kind::command,
            "Live Timer konnte nicht verarbeitet werden.",
            "Live timer command failed",
            "WorktimeRepository/_commandLiveTimer",
            "operation",
            operation,
            wire::pack(WorktimeMapper::liveTimerToProto(someTimer())),
            [method](Fixture& f, int tenant) {
                return reduce(awaitOne<RepoResult<LiveTimerModel>>(
                    [&](auto done) { (f.repository.*method)(tenant, someTimer(), &f.context, done); }));
            }};
}

// The data rows carry an index into this list and failures() builds the list anew, so the order
// has to be the same on each call.
QList<Operation> operations() {
    using R = WorktimeRepository;
    worktime::ProtoOvTimeCfg cfg;
    cfg.set_time_minute_interval_input(15);
    // Finalizing and rolling over answer with result messages that wrap the hour or the timer, not
    // with the bare model messages.
    worktime::ProtoFinalizeLiveTimerResult finalized;
    *finalized.mutable_hour_data() = WorktimeMapper::hoursToProto(someHour());
    worktime::ProtoRolloverLiveTimerResult rolled;
    *rolled.mutable_restarted_timer() = WorktimeMapper::liveTimerToProto(someTimer());
    // The config query, finalizing and rolling over have no context key. Their log entries are
    // checked without one.
    return {
        {"queryWorktimeConfig",
         communicator::WT_QUERY_OVTIME_CFG,
         Kind::query,
         "Konfiguration konnte nicht geladen werden.",
         "Failed to load worktime config",
         "WorktimeRepository/queryWorktimeConfig",
         nullptr,
         {},
         wire::pack(cfg),
         [](Fixture& f, int tenant) {
             return reduce(awaitOne<RepoResult<WorktimeConfigModel>>(
                 [&](auto done) { f.repository.queryWorktimeConfig(tenant, &f.context, done); }));
         }},
        streamOp("queryProjects", communicator::WT_QUERY_STREAM_PROJECTS, worktime::ProtoProject(),
                 listCall<ProjectModel>(&R::queryProjects)),
        streamOp("queryProjectStructures", communicator::WT_QUERY_STREAM_PROJECT_STRUCTURES,
                 worktime::ProtoProjectStructure(),
                 listCall<ProjectStructureModel>(&R::queryProjectStructures)),
        streamOp("queryProjectSegments", communicator::WT_QUERY_STREAM_PROJECT_SEGMENTS,
                 worktime::ProtoProjectSegment(), listCall<ProjectSegmentModel>(&R::queryProjectSegments)),
        streamOp("queryProjectArticles", communicator::WT_QUERY_STREAM_PROJECT_ARTICLES,
                 worktime::ProtoProjectArticle(), listCall<ProjectArticleModel>(&R::queryProjectArticles)),
        streamOp("queryHours", communicator::WT_QUERY_STREAM_HOUR_DATA, worktime::ProtoHourData(),
                 listCall<HourModel>(&R::queryHours)),
        streamOp("queryRequiredHours", communicator::WT_QUERY_STREAM_REQUIRED_HOURS,
                 worktime::ProtoRequiredHours(), listCall<RequiredHoursModel>(&R::queryRequiredHours)),
        streamOp("queryYearlyBalance", communicator::WT_QUERY_STREAM_YEARLY_BALANCE,
                 worktime::ProtoYearBalance(), listCall<YearBalanceModel>(&R::queryYearlyBalance)),
        {"queryLiveTimer", communicator::WT_QUERY_LIVE_TIMER, Kind::query, kLoadFailed, "Single load failed",
         "WorktimeRepository/_loadOne", "action", "WT_QUERY_LIVE_TIMER",
         wire::pack(WorktimeMapper::liveTimerToProto(someTimer())),
         [](Fixture& f, int tenant) {
             return reduce(awaitOne<RepoResult<LiveTimerModel>>(
                 [&](auto done) { f.repository.queryLiveTimer(tenant, &f.context, done); }));
         }},
        hourCommand("addHour", "CRUD_ADD", &R::addHour),
        hourCommand("updateHour", "CRUD_UPDATE", &R::updateHour),
        hourCommand("deleteHour", "CRUD_DELETE", &R::deleteHour),
        timerCommand("addLiveTimer", "CRUD_ADD", &R::addLiveTimer),
        timerCommand("updateLiveTimer", "CRUD_UPDATE", &R::updateLiveTimer),
        timerCommand("deleteLiveTimer", "CRUD_DELETE", &R::deleteLiveTimer),
        {"finalizeLiveTimer",
         communicator::WT_COMMAND_FINALIZE_LIVE_TIMER,
         Kind::command,
         "Die Live-Erfassung konnte nicht abgeschlossen werden.",
         "Live timer finalization failed",
         "WorktimeRepository/finalizeLiveTimer",
         nullptr,
         {},
         wire::pack(finalized),
         [](Fixture& f, int tenant) {
             return reduce(awaitOne<RepoResult<HourModel>>([&](auto done) {
                 f.repository.finalizeLiveTimer(tenant, someHour(), someTimer(), &f.context, done);
             }));
         }},
        {"rolloverLiveTimer",
         communicator::WT_COMMAND_ROLLOVER_LIVE_TIMER,
         Kind::command,
         "Der Tageswechsel konnte nicht abgeschlossen werden.",
         "Live timer rollover failed",
         "WorktimeRepository/rolloverLiveTimer",
         nullptr,
         {},
         wire::pack(rolled),
         [](Fixture& f, int tenant) {
             // The hour is the optional completed entry of the rollover. The case without one is
             // tested in commandsAreStoredAndAnswered().
             return reduce(awaitOne<RepoResult<LiveTimerRollover>>([&](auto done) {
                 f.repository.rolloverLiveTimer(tenant, someHour(), someTimer(), &f.context, done);
             }));
         }},
    };
}

// The four ways a call can go wrong: the server answers with its own error, the call itself fails,
// the payload has an unexpected type, or the reply carries no payload. Only the first brings a
// message from the server; for the rest the repository has to supply the text.
enum class Fault { errorEnvelope, transport, wrongType, noData };

// Bytes that decode as some other message, so an Any of the wrong type is
// not mistaken for a missing reply.
google::protobuf::Any wrongPayload() {
    core::ProtoTxt txt;
    txt.set_txt_art("bw_geschlecht");
    return wire::pack(txt);
}

// Builds the reply for one fault in the shape the operation's kind expects: a stream of
// ProtoQuery, a single ProtoQuery or a single ProtoCommand.
Reply scriptFor(const Operation& op, Fault fault) {
    ProtoQuery good;
    good.set_action(communicator::ProtoAction(op.action));
    *good.mutable_data() = op.goodPayload;
    switch (fault) {
    case Fault::errorEnvelope:
        // Two good records come before the error and one after it, to show that the whole list is
        // dropped and not cut short. The stream stays open, so it can only end by the client's
        // cancelling, which failures() waits for.
        if (op.kind == Kind::stream) {
            ProtoQuery failed;
            failed.mutable_error()->set_code(communicator::DATA_NOT_FOUND);
            failed.mutable_error()->set_message("Nicht gefunden");
            return Reply::stream({good, good, failed, good}).thenStayOpen();
        }
        return Reply::errorEnvelope(communicator::DATA_NOT_FOUND, "Nicht gefunden");
    case Fault::transport:
        return Reply::failure(grpc::StatusCode::UNAVAILABLE, "connection refused");
    case Fault::wrongType: {
        // A good record comes first, so the type must be checked on each record and not just on
        // the first.
        if (op.kind == Kind::stream) {
            ProtoQuery bad = good;
            *bad.mutable_data() = wrongPayload();
            return Reply::stream({good, bad, good}).thenStayOpen();
        }
        if (op.kind == Kind::query) {
            ProtoQuery bad = good;
            *bad.mutable_data() = wrongPayload();
            return Reply::answer(bad);
        }
        // Commands are answered with a ProtoCommand, so the altered query above cannot serve here.
        ProtoCommand bad;
        *bad.mutable_data() = wrongPayload();
        return Reply::answer(bad);
    }
    case Fault::noData:
        // The stream ends normally without a single record.
        if (op.kind == Kind::stream)
            return Reply::stream({});
        if (op.kind == Kind::query)
            return Reply::answer(ProtoQuery());
        return Reply::answer(ProtoCommand());
    }
    // Each of the four faults has returned by now; this only gives the function a value at its
    // end.
    return {};
}

// A missing key gives an invalid QVariant, which reads as an empty string or 0. Neither matches
// what failures() expects, so an absent entry fails the comparison.
QVariant dataValue(const DebugLogEntry& e, const QString& key) {
    for (const auto& [k, v] : e.data) {
        if (k == key)
            return v;
    }
    return {};
}

} // namespace

} // namespace tst_worktime_repository

// The macro specialises a Qt template and has to stand at global scope, so the test's namespace is
// closed before it and opened again after it. It must also come before the class that uses Fault
// as a data column.
Q_DECLARE_METATYPE(tst_worktime_repository::Fault)

namespace tst_worktime_repository {

class TestWorktimeRepository : public QObject {
    Q_OBJECT

private slots:
    // Crosses each operation with each fault. The row name joins both, for example "addHour, no
    // payload", so a single combination can be run by name.
    void failures_data() {
        QTest::addColumn<int>("index");
        QTest::addColumn<Fault>("fault");
        const QList<Operation> ops = operations();
        for (int i = 0; i < ops.size(); ++i) {
            for (auto [fault, label] : {std::pair(Fault::errorEnvelope, "server error"),
                                        std::pair(Fault::transport, "transport error"),
                                        std::pair(Fault::wrongType, "payload of another type"),
                                        std::pair(Fault::noData, "no payload")})
                QTest::addRow("%s, %s", ops[i].name, label) << i << fault;
        }
    }
    void failures() {
        QFETCH(int, index);
        QFETCH(Fault, fault);
        const Operation op = operations()[index];
        Fixture f;
        // Set before the call, as otherwise the store would answer in place of the script.
        f.scripted = true;
        f.server.reply(op.action, scriptFor(op, fault));
        // Created before the call, so that nothing the call logs is missed.
        LogRecorder log;

        // Tenant 4 is looked for again in the request header and in the log context.
        const Outcome outcome = op.run(f, 4);
        const std::vector<RecordedRequest> requests = f.server.requests();
        // Guards back() below. The last request is the one checked, since a transport failure may
        // have led to more than one.
        QVERIFY(!requests.empty());
        QCOMPARE(requests.back().action(), op.action);
        QCOMPARE(requests.back().header("tenant-id"), std::optional<std::string>("4"));
        // Counts only the operation's own entries, so messages logged by other layers during the
        // call do not disturb the check.
        const QList<DebugLogEntry> logged = [&] {
            QList<DebugLogEntry> mine;
            for (const DebugLogEntry& e : log.entries) {
                if (e.message == op.logMessage)
                    mine.append(e);
            }
            return mine;
        }();

        // A list query never hands on the records before a failure; a
        // stopped stream is cancelled at the server.
        if (op.kind == Kind::stream && (fault == Fault::errorEnvelope || fault == Fault::wrongType))
            QVERIFY(f.server.waitForCancelled(requests.back().callId));

        // An error the server reports itself passes through unchanged, code and text, and the
        // repository does not log it.
        if (fault == Fault::errorEnvelope) {
            QCOMPARE(outcome.success, false);
            QCOMPARE(outcome.code, int(communicator::DATA_NOT_FOUND));
            QCOMPARE(outcome.message, QStringLiteral("Nicht gefunden"));
            QVERIFY(!outcome.hasData);
            QVERIFY(logged.isEmpty());
            return;
        }
        // For a list, nothing received is a valid empty result. A command must return its record,
        // so the same fault is an error there, with a sentence of its own but without a log entry.
        if (fault == Fault::noData && op.kind != Kind::query) {
            if (op.kind == Kind::stream) {
                QVERIFY(outcome.success);
                QCOMPARE(outcome.listSize, 0);
            } else {
                QCOMPARE(outcome.code, int(communicator::SYSTEM_INTERNAL_ERROR));
                QCOMPARE(outcome.message, QStringLiteral("Keine Rückgabe vom Server."));
            }
            QVERIFY(logged.isEmpty());
            return;
        }
        // The config query checks for missing data itself and has its own sentence. The live timer
        // query does not stop here: without a payload it goes on to the local failures below.
        if (fault == Fault::noData && op.action == communicator::WT_QUERY_OVTIME_CFG) {
            QCOMPARE(outcome.code, int(communicator::SYSTEM_INTERNAL_ERROR));
            QCOMPARE(outcome.message, QStringLiteral("Keine Konfigurationsdaten erhalten."));
            QVERIFY(logged.isEmpty());
            return;
        }
        // Local failures: logged once, the operation's fixed sentence.
        QCOMPARE(outcome.success, false);
        QCOMPARE(outcome.code, int(communicator::SYSTEM_INTERNAL_ERROR));
        QCOMPARE(outcome.message, op.failureText);
        QVERIFY(!outcome.hasData);
        // One entry per call, no matter how many requests were sent for it.
        QCOMPARE(logged.size(), 1);
        QCOMPARE(logged[0].level, LogLevel::error);
        QCOMPARE(logged[0].source, op.source);
        QVERIFY(logged[0].error.has_value());
        // Skipped for the operations without a context key, whose tenant is not checked in the log
        // either.
        if (op.contextKey) {
            QCOMPARE(dataValue(logged[0], op.contextKey).toString(), op.contextValue);
            QCOMPARE(dataValue(logged[0], "tenantId").toInt(), 4);
        }
    }

    void sampleStoreServesEveryQuery() {
        Fixture f;
        const auto config = awaitOne<RepoResult<WorktimeConfigModel>>(
            [&](auto done) { f.repository.queryWorktimeConfig(1, &f.context, done); });
        QCOMPARE(*config.data(), (WorktimeConfigModel{15, 7, 10.0, 50}));

        const auto articles = awaitOne<RepoResult<QList<ProjectArticleModel>>>(
            [&](auto done) { f.repository.queryProjectArticles(2, &f.context, done); });
        // Collected in a set, so the check is that exactly these four combinations occur, whatever
        // their number or order. Productive and unproductive articles have no work type, which
        // leaves the part after the slash empty.
        QSet<QString> kinds;
        for (const ProjectArticleModel& a : *articles.data())
            kinds << a.txtSysProductiv + "/" + a.txtSysWorktype;
        QCOMPARE(kinds, (QSet<QString>{"produktiv/", "unproduktiv/", "absenz/einzeln", "absenz/ferien"}));

        const auto hours = awaitOne<RepoResult<QList<HourModel>>>(
            [&](auto done) { f.repository.queryHours(1, &f.context, done); });
        QVERIFY(hours.data()->size() >= 200);
        // In the order the server streams them: by id.
        QVERIFY(std::is_sorted(hours.data()->cbegin(), hours.data()->cend(),
                               [](const HourModel& a, const HourModel& b) { return a.id < b.id; }));

        const auto required = awaitOne<RepoResult<QList<RequiredHoursModel>>>(
            [&](auto done) { f.repository.queryRequiredHours(1, &f.context, done); });
        QSet<double> percents;
        for (const RequiredHoursModel& r : *required.data()) {
            // The required hours are the same at 80 % as at 100 %: the percentage is kept beside
            // them and not yet applied.
            QCOMPARE(r.requiredHours, 8.4);
            // Qt counts Monday as 1, so up to 5 means that no record falls on a weekend.
            QVERIFY(r.date.dateTime().date().dayOfWeek() <= 5);
            percents << r.workTimeInPercent;
        }
        // Both percentages must occur, not just be allowed.
        QCOMPARE(percents, (QSet<double>{100.0, 80.0}));

        const auto balances = awaitOne<RepoResult<QList<YearBalanceModel>>>(
            [&](auto done) { f.repository.queryYearlyBalance(1, &f.context, done); });
        QCOMPARE(balances.data()->size(), 2);
        // Also fixes the order: the earlier year comes first, and exactly one year lies between
        // the two.
        QCOMPARE(balances.data()->at(0).perYearDate.date().addYears(1),
                 balances.data()->at(1).perYearDate.date());

        // The user clocked in this morning in the first tenant and forgot to
        // clock out three days ago in the second.
        const QDate today = AppDate::calendarDate(AppTime::now());
        for (int tenant : {1, 2}) {
            const auto running = awaitOne<RepoResult<LiveTimerModel>>(
                [&](auto done) { f.repository.queryLiveTimer(tenant, &f.context, done); });
            QVERIFY(running.isSuccess());
            QVERIFY(running.data()->isRunning);
            QCOMPARE(AppDate::calendarDate(running.data()->startTimeUtc),
                     tenant == 1 ? today : today.addDays(-3));
        }
        // No timer: the server's own error, for the caller to tell apart.
        const auto timer = awaitOne<RepoResult<LiveTimerModel>>(
            [&](auto done) { f.repository.queryLiveTimer(3, &f.context, done); });
        QVERIFY(timer.isFailure());
        // Taken from the store's error by way of the message, which is all that tells "no timer"
        // from other failures here.
        QVERIFY(timer.message()->contains("Bad state: No element"));
    }

    void commandsAreStoredAndAnswered() {
        Fixture f;
        // Taken first, so the later size is checked against the sample rather than against a fixed
        // number.
        const auto before = awaitOne<RepoResult<QList<HourModel>>>(
            [&](auto done) { f.repository.queryHours(2, &f.context, done); });
        HourModel draft = someHour();
        // Id 0 marks a new record; the store gives out the real id, which is checked below.
        draft.id = 0;
        draft.comment = QStringLiteral("Besuchsdienst");
        const auto added = awaitOne<RepoResult<HourModel>>(
            [&](auto done) { f.repository.addHour(2, draft, &f.context, done); });
        QVERIFY(added.isSuccess());
        QVERIFY(added.data()->id > 0);
        // Apart from the id, the answer must repeat the draft field by field.
        HourModel expected = draft;
        expected.id = added.data()->id;
        QCOMPARE(*added.data(), expected);

        HourModel changed = *added.data();
        changed.workHours = 3.0;
        QCOMPARE(*awaitOne<RepoResult<HourModel>>([&](auto done) {
                      f.repository.updateHour(2, changed, &f.context, done);
                  }).data(),
                 changed);
        const auto after = awaitOne<RepoResult<QList<HourModel>>>(
            [&](auto done) { f.repository.queryHours(2, &f.context, done); });
        // One more, not two: the update replaced the added record.
        QCOMPARE(after.data()->size(), before.data()->size() + 1);
        // The list comes by id and the new record has the highest, so it stands last, already with
        // the changed hours.
        QCOMPARE(after.data()->last(), changed);
        // The other tenant does not see it.
        const auto other = awaitOne<RepoResult<QList<HourModel>>>(
            [&](auto done) { f.repository.queryHours(1, &f.context, done); });
        // The comment serves as the mark of the new booking, because ids may repeat between
        // tenants.
        QVERIFY(std::none_of(other.data()->cbegin(), other.data()->cend(),
                             [&](const HourModel& h) { return h.comment == draft.comment; }));
        QVERIFY(awaitOne<RepoResult<HourModel>>([&](auto done) {
                    f.repository.deleteHour(2, changed, &f.context, done);
                }).isSuccess());

        // A timer: started, found, rolled over without a booking, finished
        // (after the sample's forgotten one is gone).
        const auto forgotten = awaitOne<RepoResult<LiveTimerModel>>(
            [&](auto done) { f.repository.queryLiveTimer(2, &f.context, done); });
        // With the sample's timer gone, the query below can only find the one started here.
        QVERIFY(awaitOne<RepoResult<LiveTimerModel>>([&](auto done) {
                    f.repository.deleteLiveTimer(2, *forgotten.data(), &f.context, done);
                }).isSuccess());
        // Id 0 again, so the store has to assign one.
        LiveTimerModel started = someTimer();
        started.id = 0;
        const auto timer = awaitOne<RepoResult<LiveTimerModel>>(
            [&](auto done) { f.repository.addLiveTimer(2, started, &f.context, done); });
        QVERIFY(timer.data()->id > 0);
        QCOMPARE(*awaitOne<RepoResult<LiveTimerModel>>([&](auto done) {
                      f.repository.queryLiveTimer(2, &f.context, done);
                  }).data(),
                 *timer.data());

        // Leaves only the rollover in the record of requests, which is unpacked below.
        f.server.clearRecords();
        const auto rolled = awaitOne<RepoResult<LiveTimerRollover>>([&](auto done) {
            f.repository.rolloverLiveTimer(2, std::nullopt, *timer.data(), &f.context, done);
        });
        // No hour was passed in, so none may come back, not even an empty one.
        QVERIFY(!rolled.data()->completedHour);
        QCOMPARE(rolled.data()->timer, *timer.data());
        worktime::ProtoRolloverLiveTimerRequest sent;
        // unpackInto returns something that tests true on failure, hence the negation.
        QVERIFY(!wire::unpackInto(f.server.requests().back().command->data(), sent));
        QVERIFY(sent.has_restarted_timer());
        // The missing hour has to be an unset field on the wire. An empty message in its place
        // would look like a booking to the server.
        QVERIFY(!sent.has_completed_hour());

        // The same rollover with an entry: the draft's id of 0 is replaced on storing, as with
        // addHour.
        const auto rolledWithEntry = awaitOne<RepoResult<LiveTimerRollover>>(
            [&](auto done) { f.repository.rolloverLiveTimer(2, draft, *timer.data(), &f.context, done); });
        QVERIFY(rolledWithEntry.data()->completedHour);
        QVERIFY(rolledWithEntry.data()->completedHour->id > 0);

        const auto booked = awaitOne<RepoResult<HourModel>>(
            [&](auto done) { f.repository.finalizeLiveTimer(2, draft, *timer.data(), &f.context, done); });
        // Ids rise with each stored hour, so a higher one proves that finalizing booked a new hour
        // and did not hand back the one from the rollover.
        QVERIFY(booked.data()->id > rolledWithEntry.data()->completedHour->id);
        QCOMPARE(booked.data()->comment, draft.comment);
        // Finalizing also removes the timer. Both rollovers before it left one in place, so this
        // failure is due to the finalizing alone.
        QVERIFY(awaitOne<RepoResult<LiveTimerModel>>([&](auto done) {
                    f.repository.queryLiveTimer(2, &f.context, done);
                }).isFailure());
    }
};

ORV_TEST_GUILESS_MAIN(TestWorktimeRepository)

} // namespace tst_worktime_repository

#include "tst_worktime_repository.moc"
