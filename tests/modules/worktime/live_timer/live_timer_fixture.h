#pragma once

// The signed-in tenant with a live timer that the live-timer tests share.

#include <atomic>
#include <functional>

#include <QSignalSpy>
#include <QtTest>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/live/global_event_dispatcher.h"
#include "core/permissions/permission_mask.h"
#include "core/time/app_time.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "modules/worktime/services/live_timer/live_timer_actions.h"
#include "modules/worktime/services/live_timer/live_timer_lifecycle_coordinator.h"
#include "modules/worktime/services/saving/hour_entry_actions.h"
#include "modules/worktime/state/input/worktime_input.h"
#include "modules/worktime/state/input_live/worktime_input_live.h"
#include "modules/worktime/state/worktime_authorizations.h"
#include "modules/worktime/worktime_data_dispatcher.h"
#include "support/await_answer.h"
#include "support/log_recorder.h"
#include "support/session_fixture.h"
#include "wire/any_codec.h"
#include "worktime.pb.h"

namespace orv::test::livetimer {

using namespace std::chrono_literals;

inline constexpr int kTenant = 4;
inline constexpr int kUserId = 21;

inline QDateTime utc(const QString& iso) {
    QDateTime dt = QDateTime::fromString(iso, Qt::ISODate);
    dt.setTimeZone(QTimeZone::utc());
    return dt;
}

// A catalogue of the one start/stop action: read with bit 0, write with 1.
inline QJsonArray startStopCatalogue() {
    auto mask = [](int bit) {
        return QString::fromLatin1(PermissionMask::fromBits({bit}).bytes().toBase64());
    };
    return QJsonArray{QJsonObject{{"profileactionSys", WorktimeActionKeys::startStop},
                                  {"profileactionPermissionMaskRead", mask(0)},
                                  {"profileactionPermissionMaskWrite", mask(1)}}};
}

inline HourModel booked(int id, const QString& isoDate, double hours, int article = 1) {
    HourModel e;
    e.id = id;
    e.date = CalendarInstant(utc(isoDate));
    e.projectStructureId = 1;
    e.projectSegmentId = 1;
    e.projectArticleId = article;
    e.workHours = hours;
    return e;
}

// A signed-in user (id 21) of tenant 4 with the start/stop permission the
// test asks for; the gateway answers from the devserver's record store
// unless a test scripts it. "Now" of the live-timer actions is a manual
// clock.
struct Fixture {
    ManualClock clock{utc("2024-06-10T06:00:00Z")};
    QTemporaryDir dir;
    devserver::RecordStore store;
    devserver::FileTransfers files{store, dir.path()};
    std::atomic<bool> scripted{false};
    // More overrides of a test, applied with the fixture's own.
    std::function<void(Fixture&, AppScope&)> configure;
    SessionLife life{[this](AppScope& scope) {
        scope.overrideWith(liveTimerActionsProvider, [this](AppScope& s, const int& tenant) {
            return std::make_unique<LiveTimerActions>(s, tenant, &clock);
        });
        // The entry form, with which a clocked time is booked by hand.
        scope.overrideWith(worktimeInputProvider, [this](AppScope& s, const int& tenant) {
            return std::make_unique<WorktimeInput>(s, tenant, &clock);
        });
        scope.overrideWith(hourEntryActionsProvider, [this](AppScope& s, const int& tenant) {
            return std::make_unique<HourEntryActions>(s, tenant, &clock);
        });
        if (configure)
            configure(*this, scope);
    }};
    QObject context;
    Watch<LiveTimerActions> watched;

    explicit Fixture(QList<int> startStopBits = {1}, std::function<void(Fixture&, AppScope&)> more = {})
        : configure(std::move(more)) {
        life.auth.server.setActionPermissions(startStopCatalogue());
        life.addUser("dora", kUserId, maskClaims({{kTenant, startStopBits}}));
        devserver::installWorktimeSample(store, files, {});
        store.serve(life.gateway);
        life.gateway.setResponder([this](const RecordedRequest& request) -> std::optional<Reply> {
            if (scripted)
                return std::nullopt;
            return store.answer(request);
        });
        life.seedTokensFor("dora");
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");
        // The live input settles on "no timer" before each test sets it.
        WorktimeInputLive& l = live();
        if (!QTest::qWaitFor([&] { return !l.state().isLoading(); }, 10000))
            qFatal("the live input did not load");
        config({15, 7, 10.0, 50});
        watched = scope().watch(liveTimerActionsProvider, kTenant);
    }

    AppScope& scope() { return life.scope(); }
    LiveTimerActions& actions() { return *watched; }
    WorktimeInputLive& live() { return scope().read(worktimeInputLiveProvider, kTenant); }
    LiveTimer& liveTimer() { return scope().read(liveTimerProvider, kTenant); }
    Hours& hours() { return scope().read(hoursProvider, kTenant); }
    ErrorBus& errors() { return scope().read(errorBusProvider); }
    void config(WorktimeConfigModel c) {
        lastConfig = c;
        scope().read(worktimeConfigProvider, kTenant).set(c);
    }
    WorktimeConfigModel lastConfig;

    // The program ends here and starts again on the same server and
    // preferences file: what was in flight is dropped and the session is
    // restored from its stored tokens; nothing of working time is read yet.
    void startAgain() {
        watched.reset();
        life.root.reset();
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session after the restart");
    }
    // The same, and the live input loads anew.
    void restart() {
        startAgain();
        WorktimeInputLive& l = live();
        if (!QTest::qWaitFor([&] { return !l.state().isLoading(); }, 10000))
            qFatal("the live input did not load after the restart");
        config(lastConfig);
        watched = scope().watch(liveTimerActionsProvider, kTenant);
    }

    // The store answers every request; the answers to queries of action
    // wait, held by the gateway, while hold is set.
    void holdQueries(int action, const std::atomic<bool>& hold) {
        life.gateway.setResponder(
            [this, action, &hold](const RecordedRequest& request) -> std::optional<Reply> {
                std::optional<Reply> reply = store.answer(request);
                if (reply && hold && request.query && request.action() == action)
                    reply->held();
                return reply;
            });
    }

    void select() {
        if (!live().setSelectedProject(1, 1, 1, 2).isOk())
            qFatal("no selection");
    }
    void setTimer(const LiveTimerModel& t) { live().applyLiveTimerUpdate(t); }

    std::vector<RecordedRequest> commands(int action) const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : life.gateway.requests())
            if (r.command && r.action() == action)
                out.push_back(r);
        return out;
    }
    worktime::ProtoLiveTimer sentTimer(const RecordedRequest& r) const {
        worktime::ProtoLiveTimer t;
        if (wire::unpackInto(r.command->data(), t))
            qFatal("not a live timer");
        return t;
    }

    // Opens the live stream with the module's dispatcher, so what the store
    // pushes reaches the tenant's holders as in the program.
    void openLiveStream() {
        scope()
            .read(globalEventDispatcherProvider)
            .registerDispatcher(WorktimeDataDispatcher::kActions, [this]() -> ModuleEventDispatcher* {
                return &scope().read(worktimeDataDispatcherProvider);
            });
        if (!life.openLiveStream(&context))
            qFatal("live stream did not open");
    }
    // The user's timer as the server holds it, none when it has none.
    std::optional<LiveTimerModel> storedTimer() {
        return store.withRecords([](devserver::Records& r) -> std::optional<LiveTimerModel> {
            const auto& timers = r.all(kTenant, "live_timer");
            if (timers.empty())
                return std::nullopt;
            worktime::ProtoLiveTimer t;
            if (!timers.begin()->second.UnpackTo(&t))
                qFatal("not a live timer");
            return WorktimeMapper::liveTimerToModel(t);
        });
    }
    // Another device of the user changes the stored timer; the server pushes
    // the change to every open stream.
    void otherDevice(const std::function<void(LiveTimerModel&)>& change) {
        store.withRecords([&](devserver::Records& r) {
            const auto& timers = r.all(kTenant, "live_timer");
            if (timers.empty())
                qFatal("no timer stored");
            const qint64 id = timers.begin()->first;
            worktime::ProtoLiveTimer t;
            if (!timers.begin()->second.UnpackTo(&t))
                qFatal("not a live timer");
            LiveTimerModel m = WorktimeMapper::liveTimerToModel(t);
            change(m);
            worktime::ProtoLiveTimer next = WorktimeMapper::liveTimerToProto(m);
            next.set_id(int(id));
            r.put(kTenant, "live_timer", id, wire::pack(next));
            return 0;
        });
        pushStored();
    }
    // Another device ends the user's timer; the removal is pushed.
    void otherDeviceEnds() {
        const std::optional<LiveTimerModel> old = storedTimer();
        if (!old)
            qFatal("no timer stored");
        store.withRecords([&](devserver::Records& r) { return r.remove(kTenant, "live_timer", old->id); });
        store.push(
            {devserver::RecordStore::pushOf(communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_DELETE,
                                            kTenant, wire::pack(WorktimeMapper::liveTimerToProto(*old)))});
    }
    // Another device starts a timer, which is pushed. Returns it as stored.
    LiveTimerModel otherDeviceStarts(LiveTimerModel next) {
        worktime::ProtoLiveTimer proto = WorktimeMapper::liveTimerToProto(next);
        store.withRecords([&](devserver::Records& r) {
            proto.set_id(0);
            return r.insert(kTenant, "live_timer", proto);
        });
        next.id = proto.id();
        store.push({devserver::RecordStore::pushOf(communicator::WT_COMMAND_LIVE_TIMER,
                                                   communicator::CRUD_ADD, kTenant, wire::pack(proto))});
        return next;
    }
    // Another device ends the user's timer and starts the next one; both
    // changes are pushed. Returns the new timer as stored.
    LiveTimerModel otherDeviceReplaces(LiveTimerModel next) {
        otherDeviceEnds();
        return otherDeviceStarts(std::move(next));
    }
    // Pushes the stored timer as the server announces a change of it.
    void pushStored() {
        const std::optional<LiveTimerModel> t = storedTimer();
        if (!t)
            qFatal("no timer stored");
        store.push(
            {devserver::RecordStore::pushOf(communicator::WT_COMMAND_LIVE_TIMER, communicator::CRUD_UPDATE,
                                            kTenant, wire::pack(WorktimeMapper::liveTimerToProto(*t)))});
    }

    template <class T, class Call> T await(Call call) { return awaitOne<T>(std::move(call)); }
    bool start() {
        return await<bool>([&](QObject* c, Callback<bool> d) { actions().start(c, d); });
    }
    LiveTimerClockOutResult clockOut(std::optional<QDateTime> end = std::nullopt) {
        return await<LiveTimerClockOutResult>([&](QObject* c, Callback<LiveTimerClockOutResult> d) {
            actions().finalizeCurrentTimer(end, c, d);
        });
    }
};

inline LiveTimerModel timerAt(const QString& startIso, bool running,
                              std::optional<QString> breakStartIso = {},
                              AppDuration breakDuration = AppDuration(0)) {
    LiveTimerModel t;
    t.id = 31;
    t.userId = kUserId;
    t.projectStructureId = 1;
    t.projectSegementId = 1;
    t.projectArticleId = 2;
    t.startTimeUtc = utc(startIso);
    if (breakStartIso)
        t.breakStartTimeUtc = utc(*breakStartIso);
    t.breakDuration = breakDuration;
    t.note = "Sitzung";
    t.isRunning = running;
    return t;
}

// The project, structure, segment and article the fixture's timers run on,
// as the tenant's lists hold them.
inline void knownProjects(Fixture& f) {
    f.scope().read(projectsProvider, kTenant).set({{1, "Pfarrei Test"}});
    f.scope().read(projectStructuresProvider, kTenant).set({{1, "Mitarbeitende", 1}});
    f.scope().read(projectSegmentsProvider, kTenant).set({{1, "Allgemein", 1}});
    f.scope().read(projectArticlesProvider, kTenant).set({{2, "Verwaltung", 1, 1, "produktiv", ""}});
}

// Keeps what the coordinator armed so a test reads the delay and fires it.
struct ArmedMidnight {
    std::optional<std::chrono::milliseconds> delay;
    std::function<void()> fire;
    int armed = 0;

    // Fires what is armed; false when nothing is.
    bool trigger() {
        std::function<void()> f = fire;
        if (!f)
            return false;
        f();
        return true;
    }
};

class TestScheduler final : public MidnightScheduler {
public:
    explicit TestScheduler(std::shared_ptr<ArmedMidnight> armed) : m_armed(std::move(armed)) {}
    ~TestScheduler() override { cancel(); }
    void arm(std::chrono::milliseconds delay, std::function<void()> fire) override {
        m_armed->delay = delay;
        m_armed->fire = std::move(fire);
        ++m_armed->armed;
    }
    void cancel() override {
        m_armed->delay.reset();
        m_armed->fire = nullptr;
    }

private:
    std::shared_ptr<ArmedMidnight> m_armed;
};

} // namespace orv::test::livetimer
