#include "modules/worktime/services/live_timer/live_timer_actions.h"

#include <algorithm>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/system/preferences_store.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "modules/worktime/services/live_timer/live_timer_parts.h"
#include "modules/worktime/services/live_timer_day_policy.h"
#include "modules/worktime/state/input_live/worktime_input_live.h"
#include "modules/worktime/state/worktime_state_providers.h"

// The live timer's parts, the sending of one command and the providers.
// The steps live beside this file: commands (start, pause, resume, clock
// out, discard), the day change (rollover, a timer of an earlier day, the
// forgotten clock-out, a timer booked by hand), the entry a clock-out books,
// and the reload after an unknown outcome.

namespace orv {

namespace live_timer {

Parts partsOf(AppScope& scope, int tenantId) {
    return Parts{tenantId,
                 &scope.read(worktimeRepositoryProvider),
                 &scope.read(liveTimerProvider, tenantId),
                 &scope.read(hoursProvider, tenantId),
                 &scope.read(worktimeInputLiveProvider, tenantId),
                 &scope.read(errorBusProvider),
                 &scope.read(appMessageBusProvider),
                 &scope.read(appLocalizationsProvider),
                 &scope.read(sessionManagerProvider),
                 &scope.read(liveTimerCommandGuardProvider, tenantId)};
}

void withUserId(const Parts& parts, Callback<std::optional<int>> next) {
    SessionManager* session = parts.session;
    auto settle = [next](const AsyncValue<SessionModel>& state) { next(SessionManager::userIdOf(state)); };
    if (!session->state().isLoading()) {
        const AsyncValue<SessionModel> state = session->state();
        postToUi(QPointer<QObject>(parts.guard), [settle, state] { settle(state); });
        return;
    }
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(session, &StateHolder::changed, parts.guard, [session, settle, connection] {
            if (session->state().isLoading())
                return;
            QObject::disconnect(*connection);
            settle(session->state());
        });
}

void sendTimer(const Parts& parts, TimerCommand command, const LiveTimerModel& timer,
               Callback<RepoResult<LiveTimerModel>> done) {
    auto apply = [parts, command, timer, done = std::move(done)](RepoResult<LiveTimerModel> result) {
        if (result.isSuccess()) {
            if (command == TimerCommand::remove)
                parts.liveTimer->clear();
            else if (result.data())
                parts.liveTimer->set(LiveTimerActions::_withServerIdentity(timer, *result.data()));
        } else if (outcomeUnknown(result.error())) {
            // A start whose answer was lost may have made a timer, a delete
            // may have removed it: read what the server holds first.
            return reloadAfterUnknownOutcome(parts, [done, result](bool) { done(result); });
        }
        done(std::move(result));
    };
    switch (command) {
    case TimerCommand::add:
        parts.repository->addLiveTimer(parts.tenantId, timer, parts.guard, std::move(apply));
        break;
    case TimerCommand::update:
        parts.repository->updateLiveTimer(parts.tenantId, timer, parts.guard, std::move(apply));
        break;
    case TimerCommand::remove:
        parts.repository->deleteLiveTimer(parts.tenantId, timer, parts.guard, std::move(apply));
        break;
    }
}

} // namespace live_timer

namespace {

// An open booking: the timer, the ids its entries' days listed before they
// were sent, and the day and article of each entry.
struct OpenBooking {
    LiveTimerIdentity timer;
    QSet<int> before;
    QList<std::pair<qint64, int>> entries;

    static std::optional<OpenBooking> read(const QString& text) {
        const QJsonObject o = QJsonDocument::fromJson(text.toUtf8()).object();
        if (o.isEmpty())
            return std::nullopt;
        QDateTime start =
            QDateTime::fromString(o.value(QStringLiteral("start")).toString(), Qt::ISODateWithMs);
        OpenBooking open{{o.value(QStringLiteral("timer")).toInt(), start.toUTC()}, {}, {}};
        for (const QJsonValue& id : o.value(QStringLiteral("before")).toArray())
            open.before.insert(id.toInt());
        for (const QJsonValue& e : o.value(QStringLiteral("entries")).toArray()) {
            const QJsonObject entry = e.toObject();
            open.entries.append({qint64(entry.value(QStringLiteral("day")).toDouble()),
                                 entry.value(QStringLiteral("article")).toInt()});
        }
        return open;
    }
    QString text() const {
        QJsonArray ids;
        for (int id : before)
            ids.append(id);
        QJsonArray sent;
        for (const auto& [day, article] : entries)
            sent.append(
                QJsonObject{{QStringLiteral("day"), double(day)}, {QStringLiteral("article"), article}});
        const QJsonObject o{{QStringLiteral("timer"), timer.id},
                            {QStringLiteral("start"), timer.startTimeUtc.toUTC().toString(Qt::ISODateWithMs)},
                            {QStringLiteral("before"), ids},
                            {QStringLiteral("entries"), sent}};
        return QString::fromUtf8(QJsonDocument(o).toJson(QJsonDocument::Compact));
    }
    // What hours show of its entries, known by the ids the server gave
    // them: each one's only new entry of its day and article is there
    // (stored), none is (not stored), or it cannot be told.
    BookingByHandCheck checkIn(const QList<HourModel>& hours) const {
        int stored = 0;
        int missing = 0;
        for (const auto& [day, article] : entries) {
            const qsizetype found = entriesStoredSince(before, day, article, hours).size();
            stored += found == 1;
            missing += found == 0;
        }
        if (!entries.isEmpty() && stored == entries.size())
            return BookingByHandCheck::stored;
        if (missing == entries.size())
            return BookingByHandCheck::notStored;
        return BookingByHandCheck::unclear;
    }
};

} // namespace

void LiveTimerCommandGuard::setMarkStore(QSettings* preferences, std::function<std::optional<int>()> userId,
                                         const Hours* hours, LiveTimer* liveTimer) {
    m_preferences = preferences;
    m_userId = std::move(userId);
    m_hours = hours;
    m_liveTimer = liveTimer;
}

std::optional<QString> LiveTimerCommandGuard::bookingKey() const {
    const std::optional<int> user = m_preferences && m_userId ? m_userId() : std::nullopt;
    if (!user)
        return std::nullopt;
    return QStringLiteral("worktime/timerBookingByHand/user_%1/tenant_%2").arg(*user).arg(m_tenantId);
}

bool LiveTimerCommandGuard::openBookingStored(const LiveTimerIdentity& timer) const {
    if (m_bookingInFlight || !m_hours)
        return false;
    const std::optional<OpenBooking> open = OpenBooking::read(openBooking());
    return open && open->timer == timer && open->checkIn(m_hours->state()) == BookingByHandCheck::stored;
}

void LiveTimerCommandGuard::settleOpenBooking(const LiveTimerIdentity& timer) {
    if (const std::optional<OpenBooking> open = OpenBooking::read(openBooking());
        open && open->timer == timer)
        setOpenBooking(QString());
}

void LiveTimerCommandGuard::markBooked(const LiveTimerIdentity& timer) {
    if (m_liveTimer)
        m_liveTimer->markBookedByHand(timer);
    settleOpenBooking(timer);
}

QString LiveTimerCommandGuard::openBooking() const {
    const std::optional<QString> key = bookingKey();
    return key ? m_preferences->value(*key).toString() : m_openBooking;
}

void LiveTimerCommandGuard::setOpenBooking(const QString& booking) {
    m_openBooking = booking;
    const std::optional<QString> key = bookingKey();
    if (!key)
        return;
    if (booking.isEmpty())
        m_preferences->remove(*key);
    else
        m_preferences->setValue(*key, booking);
    m_preferences->sync();
}

void LiveTimerCommandGuard::beginBookingByHand(const LiveTimerIdentity& timer,
                                               const QList<HourModel>& entries) {
    OpenBooking open{timer, idsOnTheDaysOf(entries, m_hours ? m_hours->state() : QList<HourModel>{}), {}};
    for (const HourModel& e : entries)
        open.entries.append({e.date.dayNumber(), e.projectArticleId});
    m_bookingInFlight = true;
    setOpenBooking(open.text());
}

void LiveTimerCommandGuard::endBookingByHand(bool saved) {
    m_bookingInFlight = false;
    if (!saved)
        return;
    if (const std::optional<OpenBooking> open = OpenBooking::read(openBooking()))
        markBooked(open->timer);
}

BookingByHandCheck LiveTimerCommandGuard::resolveBookingByHand(const QList<HourModel>& hours) {
    if (m_bookingInFlight)
        return BookingByHandCheck::none;
    const std::optional<OpenBooking> open = OpenBooking::read(openBooking());
    if (!open)
        return BookingByHandCheck::none;
    const BookingByHandCheck check = open->checkIn(hours);
    // Unclear, the timer is not taken as booked in silence: its time stays
    // on it, and the caller asks the user to look at the day's entries.
    if (check == BookingByHandCheck::stored)
        markBooked(open->timer);
    else
        setOpenBooking(QString());
    return check;
}

std::optional<LiveTimerCommandLock> LiveTimerCommandLock::tryAcquire(LiveTimerCommandGuard& guard) {
    if (!guard.acquire())
        return std::nullopt;
    auto token = std::make_shared<Token>();
    token->guard = &guard;
    return LiveTimerCommandLock(std::move(token));
}

LiveTimerActions::LiveTimerActions(AppScope& scope, int tenantId, const AppClock* clock)
    : m_scope(scope), m_tenantId(tenantId), m_clock(clock) {}

std::optional<WorktimeInputLiveState> LiveTimerActions::liveState() const {
    const AsyncValue<WorktimeInputLiveState>& state =
        m_scope.read(worktimeInputLiveProvider, m_tenantId).state();
    if (state.hasValue())
        return state.value();
    return state.previousValue();
}

QDateTime LiveTimerActions::nowUtc() const {
    return AppClock::orCurrent(m_clock).now().toUtc();
}

std::optional<LiveTimerCommandLock> LiveTimerActions::tryLock() {
    return LiveTimerCommandLock::tryAcquire(m_scope.read(liveTimerCommandGuardProvider, m_tenantId));
}

LiveTimerModel LiveTimerActions::_stateToModel(const WorktimeInputLiveState& state, int userId) const {
    LiveTimerModel m;
    m.id = state.liveTimerId;
    m.userId = userId;
    m.projectStructureId = state.projectStructureId.value_or(0);
    m.projectSegementId = state.projectSegementId.value_or(0);
    m.projectArticleId = state.projectArticleId.value_or(0);
    m.startTimeUtc = state.startTimeUtc.value_or(nowUtc());
    m.breakStartTimeUtc = state.breakStartTimeUtc;
    m.breakDuration = state.breakDuration;
    m.isRunning = state.isRunning;
    m.note = state.note.value_or(QString());
    return m;
}

LiveTimerModel LiveTimerActions::_withServerIdentity(const LiveTimerModel& sent,
                                                     const LiveTimerModel& stored) {
    LiveTimerModel m = sent;
    m.id = stored.id;
    m.userId = stored.userId;
    return m;
}

void LiveTimerActions::_showFailure(const std::optional<RepoError>& error, const QString& fallback) const {
    live_timer::partsOf(m_scope, m_tenantId).showFailure(error, fallback);
}

void LiveTimerActions::addLiveTimer(const LiveTimerModel& timer, QObject* context,
                                    Callback<RepoResult<LiveTimerModel>> done) {
    using namespace live_timer;
    sendTimer(partsOf(m_scope, m_tenantId), TimerCommand::add, timer, guarded(context, std::move(done)));
}

void LiveTimerActions::updateLiveTimer(const LiveTimerModel& timer, QObject* context,
                                       Callback<RepoResult<LiveTimerModel>> done) {
    using namespace live_timer;
    sendTimer(partsOf(m_scope, m_tenantId), TimerCommand::update, timer, guarded(context, std::move(done)));
}

void LiveTimerActions::deleteLiveTimer(const LiveTimerModel& timer, QObject* context,
                                       Callback<RepoResult<LiveTimerModel>> done) {
    using namespace live_timer;
    sendTimer(partsOf(m_scope, m_tenantId), TimerCommand::remove, timer, guarded(context, std::move(done)));
}

bool LiveTimerActions::timerExists() const {
    const std::optional<WorktimeInputLiveState> state = liveState();
    return state && state->startTimeUtc;
}

bool LiveTimerActions::needsForgottenClockOut() const {
    const std::optional<WorktimeInputLiveState> state = liveState();
    return state && state->startTimeUtc &&
           LiveTimerDayPolicy::isFromPreviousLocalDay(AppInstant::fromDateTime(*state->startTimeUtc),
                                                      m_clock);
}

std::optional<LiveTimerIdentity> LiveTimerActions::currentTimer() const {
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || !state->startTimeUtc)
        return std::nullopt;
    return LiveTimerIdentity{state->liveTimerId, *state->startTimeUtc};
}

bool LiveTimerActions::isBookedByHand(const LiveTimerIdentity& timer) const {
    return m_scope.read(liveTimerProvider, m_tenantId).isMarkedBookedByHand(timer) ||
           m_scope.read(liveTimerCommandGuardProvider, m_tenantId).openBookingStored(timer);
}

bool LiveTimerActions::currentIsBookedByHand() const {
    const std::optional<LiveTimerIdentity> current = currentTimer();
    return current && isBookedByHand(*current);
}

const Family<LiveTimerCommandGuard, int> liveTimerCommandGuardProvider{
    QStringLiteral("liveTimerCommandGuardProvider"), [](AppScope& scope, const int& tenantId) {
        // Read first, so they outlive the guard that answers reach them by.
        scope.read(worktimeRepositoryProvider);
        scope.read(liveTimerProvider, tenantId);
        scope.read(hoursProvider, tenantId);
        scope.read(worktimeInputLiveProvider, tenantId);
        scope.read(errorBusProvider);
        scope.read(appMessageBusProvider);
        scope.read(appLocalizationsProvider);
        scope.read(forgottenClockOutRequestsProvider);
        QSettings& preferences = scope.read(preferencesStoreProvider);
        SessionManager* session = &scope.read(sessionManagerProvider);
        auto guard = std::make_unique<LiveTimerCommandGuard>(tenantId);
        guard->setMarkStore(
            &preferences, [session] { return SessionManager::userIdOf(session->state()); },
            &scope.read(hoursProvider, tenantId), &scope.read(liveTimerProvider, tenantId));
        return guard;
    }};

const Family<LiveTimerActions, int> liveTimerActionsProvider{
    QStringLiteral("liveTimerActionsProvider"),
    [](AppScope& scope, const int& tenantId) { return std::make_unique<LiveTimerActions>(scope, tenantId); }};

} // namespace orv
