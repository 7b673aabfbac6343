/*
 * Sends single commands on a tenant's live timer and brings the tenant's state in line with the
 * answers. The public add, update and delete gather their Parts and go through sendTimer, which
 * updates the LiveTimer holder on success and reloads after an unknown outcome before it answers.
 * The tenant's guard receives the answers and, through LiveTimerCommandLock, admits one command at
 * a time; sendTimer does not take that claim itself, so whoever starts a command has to hold it.
 * The queries read the live input state and the holders and send nothing.
 */
#include "modules/worktime/services/live_timer/live_timer_actions.h"

#include <algorithm>

#include <QSet>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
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

// Collects pointers to the scope's objects, so that a pending answer can work on its own copy of
// Parts without the LiveTimerActions that asked. Nothing is owned here.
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

// Passes the session's user id to next, at once if the session has settled and otherwise after it
// stops loading. The guard is the context in both cases, so the wait does not depend on a screen.
void withUserId(const Parts& parts, Callback<std::optional<int>> next) {
    SessionManager* session = parts.session;
    auto settle = [next](const AsyncValue<SessionModel>& state) { next(SessionManager::userIdOf(state)); };
    if (!session->state().isLoading()) {
        // A copy, so the posted call reports the session as it is now even if it changes before
        // the call runs. Posting keeps next from running inside this function, as in the waiting
        // case below.
        const AsyncValue<SessionModel> state = session->state();
        postToUi(QPointer<QObject>(parts.guard), [settle, state] { settle(state); });
        return;
    }
    // The slot must cut its own connection, but connect returns it only after the lambda is built.
    // The shared pointer is captured empty and filled by the assignment.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        QObject::connect(session, &StateHolder::changed, parts.guard, [session, settle, connection] {
            // A change that is still loading keeps the connection. The first settled one cuts it
            // before answering, so a later session change cannot call next again.
            if (session->state().isLoading())
                return;
            QObject::disconnect(*connection);
            settle(session->state());
        });
}

// Updates the holder before calling done, so done already finds the new timer there. The guard is
// the repository's context: the answer is applied even when the asking screen is gone.
void sendTimer(const Parts& parts, TimerCommand command, const LiveTimerModel& timer,
               Callback<RepoResult<LiveTimerModel>> done) {
    auto apply = [parts, command, timer, done = std::move(done)](RepoResult<LiveTimerModel> result) {
        if (result.isSuccess()) {
            // Any successful delete clears the holder. An add or update that succeeds without data
            // leaves it unchanged, since there is no server identity to take over.
            if (command == TimerCommand::remove)
                parts.liveTimer->clear();
            else if (result.data())
                parts.liveTimer->set(LiveTimerActions::_withServerIdentity(timer, *result.data()));
        } else if (outcomeUnknown(result.error())) {
            // A start whose answer was lost may have made a timer, a delete
            // may have removed it: read what the server holds first.
            return reloadAfterUnknownOutcome(parts, [done, result](bool) { done(result); });
        }
        // Reached after a success and after a failure whose outcome is known; such a failure
        // leaves the holder as it was. An unknown outcome has returned above and calls done only
        // after the reload, with the original error.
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

namespace live_timer {

// Compares the hours now listed with those from before the booking, entry by entry, and decides
// only when all entries agree. It changes nothing; acting on the answer is up to the caller.
BookingByHandCheck checkBookingByHand(const OpenBookingByHand& open, const QList<HourModel>& hours) {
    // Each entry's only new entry of its day and article is there (stored),
    // none is (not stored), or it cannot be told.
    int stored = 0;
    int missing = 0;
    // An entry with two or more matches raises neither counter. So matches of 1, 1 and 0 give
    // stored 2 and missing 1 of 3, and a single entry with 2 matches gives 0 and 0: both are
    // unclear.
    for (const auto& [day, article] : open.entries) {
        const qsizetype found = entriesStoredSince(open.before, day, article, hours).size();
        stored += found == 1;
        missing += found == 0;
    }
    // Without the empty test, a booking with no entries would pass as stored, 0 of 0. It falls to
    // the next test instead and counts as not stored.
    if (!open.entries.isEmpty() && stored == open.entries.size())
        return BookingByHandCheck::stored;
    if (missing == open.entries.size())
        return BookingByHandCheck::notStored;
    return BookingByHandCheck::unclear;
}

} // namespace live_timer

std::optional<LiveTimerCommandLock> LiveTimerCommandLock::tryAcquire(LiveTimerCommandGuard& guard) {
    if (!guard.acquire())
        return std::nullopt;
    // Built only once the claim is won: the token's destructor gives the claim up, so a token made
    // for a refused try would free the claim of the command still waiting.
    auto token = std::make_shared<Token>();
    token->guard = &guard;
    return LiveTimerCommandLock(std::move(token));
}

LiveTimerActions::LiveTimerActions(AppScope& scope, int tenantId, const AppClock* clock)
    : m_scope(scope), m_tenantId(tenantId), m_clock(clock) {}

std::optional<WorktimeInputLiveState> LiveTimerActions::liveState() const {
    const AsyncValue<WorktimeInputLiveState>& state =
        m_scope.read(worktimeInputLiveProvider, m_tenantId).state();
    // While the input has no current value its previous one is used, so a reload does not make a
    // running timer seem gone. None is left when there was no value before either.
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

// Fills what the input lacks: 0 for a missing structure, segment or article, the current time for
// a missing start, an empty note. The result therefore does not show whether a timer was really
// started; timerExists tells that.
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

// Takes only the two ids from the server's answer. Start, break and note stay as sent, so a
// differing answer does not alter the times on display.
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
    // Only the caller's done is bound to context; the update of the holder inside sendTimer is
    // not.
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

// Decided by the start's local day, not by the time elapsed: a timer begun at 23:50 counts from
// midnight on, ten minutes later.
bool LiveTimerActions::needsForgottenClockOut() const {
    const std::optional<WorktimeInputLiveState> state = liveState();
    return state && state->startTimeUtc &&
           LiveTimerDayPolicy::isFromPreviousLocalDay(AppInstant::fromDateTime(*state->startTimeUtc),
                                                      m_clock);
}

// None also while the live state has no value, so it does not prove that the tenant has no timer.
std::optional<LiveTimerIdentity> LiveTimerActions::currentTimer() const {
    const std::optional<WorktimeInputLiveState> state = liveState();
    if (!state || !state->startTimeUtc)
        return std::nullopt;
    return LiveTimerIdentity{state->liveTimerId, *state->startTimeUtc};
}

bool LiveTimerActions::isBookedByHand(const LiveTimerIdentity& timer) const {
    const LiveTimer& holder = m_scope.read(liveTimerProvider, m_tenantId);
    if (holder.isMarkedBookedByHand(timer))
        return true;
    // A booking of it whose save no longer waits, and whose entries the
    // tenant's hours list: its time is booked, as if it were marked so.
    const std::optional<OpenBookingByHand> open = holder.openBookingByHand();
    // The open booking may belong to another timer, hence the comparison before the hours are
    // checked. Only a clear stored counts: with notStored or unclear the timer is still treated as
    // not booked. Nothing is marked here.
    return open && !holder.isBookingByHandSent() && open->timer == timer &&
           live_timer::checkBookingByHand(*open, m_scope.read(hoursProvider, m_tenantId).state()) ==
               BookingByHandCheck::stored;
}

// One guard per tenant id, so a command of one tenant does not block another's. Whatever a pending
// answer uses through Parts has to be read here before the guard is made; a new member of Parts
// needs its read here too.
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
        scope.read(sessionManagerProvider);
        return std::make_unique<LiveTimerCommandGuard>(tenantId);
    }};

// Built without a clock, so these actions run on the process clock. They hold no timer state or
// claim of their own and can be dropped and made anew while a command is waiting.
const Family<LiveTimerActions, int> liveTimerActionsProvider{
    QStringLiteral("liveTimerActionsProvider"),
    [](AppScope& scope, const int& tenantId) { return std::make_unique<LiveTimerActions>(scope, tenantId); }};

} // namespace orv
