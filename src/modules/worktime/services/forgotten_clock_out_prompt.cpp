#include "modules/worktime/services/forgotten_clock_out_prompt.h"

#include <QPointer>

#include "modules/worktime/services/live_timer_day_policy.h"

namespace orv {

const Provider<ForgottenClockOutRequests> forgottenClockOutRequestsProvider{
    QStringLiteral("forgottenClockOutRequestsProvider"),
    [](AppScope&) { return std::make_unique<ForgottenClockOutRequests>(); }};

ForgottenClockOutPrompt::ForgottenClockOutPrompt(LiveTimerSlot liveTimer, OpenDialog openDialog,
                                                 ForgottenClockOutRequests* requests, QObject* parent)
    : QObject(parent), m_liveTimer(std::move(liveTimer)), m_openDialog(std::move(openDialog)) {
    if (requests)
        connect(requests, &ForgottenClockOutRequests::requested, this, &ForgottenClockOutPrompt::ask);
}

QString ForgottenClockOutPrompt::keyOf(const ShellLiveTimer& timer) {
    return QString::number(timer.id) + QLatin1Char(':') +
           timer.startTimeUtc.toUtc().toString(Qt::ISODateWithMs);
}

void ForgottenClockOutPrompt::watch(int tenantId) {
    m_watch.reset();
    m_current.reset();
    m_tenant = tenantId;
    if (!m_liveTimer.watch)
        return;
    QPointer<ForgottenClockOutPrompt> self(this);
    m_watch = m_liveTimer.watch(tenantId, [self, tenantId](const std::optional<ShellLiveTimer>& timer) {
        if (self)
            self->onTimer(tenantId, timer);
    });
}

void ForgottenClockOutPrompt::stop() {
    m_watch.reset();
    m_tenant.reset();
    m_current.reset();
    m_lastKey.reset();
}

namespace {

// A timer only the user can close: one running since an earlier day, or
// one whose pause began after its start day (booking it up to its pause
// would end on another day). One paused on its own day is booked by the
// module's day handling.
bool needsItsEnd(const ShellLiveTimer& timer) {
    if (!LiveTimerDayPolicy::isFromPreviousLocalDay(timer.startTimeUtc))
        return false;
    return timer.isRunning || (timer.breakStartUtc && LiveTimerDayPolicy::isPausedAfterItsDay(
                                                          timer.startTimeUtc, *timer.breakStartUtc));
}

} // namespace

ForgottenClockOutAsk ForgottenClockOutPrompt::askFor(int tenantId, const ShellLiveTimer& timer) const {
    ForgottenClockOutAsk ask{.start = timer.startTimeUtc};
    if (!timer.isRunning)
        ask.pausedAt = timer.breakStartUtc;
    ask.bookedAlready = m_liveTimer.isBookedByHand && m_liveTimer.isBookedByHand(tenantId, timer);
    return ask;
}

void ForgottenClockOutPrompt::onTimer(int tenantId, const std::optional<ShellLiveTimer>& timer) {
    m_current = timer;
    if (!timer) {
        m_lastKey.reset();
        return;
    }
    askIfDue(tenantId);
}

void ForgottenClockOutPrompt::askIfDue(int tenantId) {
    if (!m_current || !needsItsEnd(*m_current))
        return;
    const QString key = keyOf(*m_current);
    if (m_open || key == m_lastKey)
        return;
    m_lastKey = key;
    postToUi(this, [this, tenantId, t = *m_current] { raise(tenantId, t, askFor(tenantId, t)); });
}

void ForgottenClockOutPrompt::ask(int tenantId) {
    if (m_open || m_tenant != tenantId || !m_current ||
        !LiveTimerDayPolicy::isFromPreviousLocalDay(m_current->startTimeUtc))
        return;
    m_lastKey = keyOf(*m_current);
    raise(tenantId, *m_current, askFor(tenantId, *m_current));
}

void ForgottenClockOutPrompt::raise(int tenantId, const ShellLiveTimer& timer,
                                    const ForgottenClockOutAsk& ask) {
    if (m_open || !m_openDialog)
        return;
    m_open = true;
    m_openDialog(ask, this, [this, tenantId, timer](std::optional<ForgottenClockOutResult> result) {
        if (!result) {
            // Closed without a choice: the timer is not answered.
            m_open = false;
            m_lastKey.reset();
            return;
        }
        const std::optional<AppInstant> end = result->endUtc;
        auto done = [this, tenantId, timer, end](ForgottenClockOutOutcome outcome) {
            answered(tenantId, timer, end, outcome);
        };
        if (result->decision == ForgottenClockOutDecision::discard && m_liveTimer.discardPreviousDayTimer)
            m_liveTimer.discardPreviousDayTimer(tenantId, timer, this, done);
        else if (result->decision == ForgottenClockOutDecision::removeBooked && m_liveTimer.removeBookedTimer)
            m_liveTimer.removeBookedTimer(tenantId, timer, this, done);
        else if (result->decision == ForgottenClockOutDecision::clockOut && end &&
                 m_liveTimer.finishForgottenClockOut)
            m_liveTimer.finishForgottenClockOut(tenantId, *end, this, done);
        else
            m_open = false;
    });
}

void ForgottenClockOutPrompt::answered(int tenantId, const ShellLiveTimer& timer,
                                       const std::optional<AppInstant>& end,
                                       const ForgottenClockOutOutcome& outcome) {
    if (outcome.status.isOk()) {
        m_open = false;
        // The answer may have carried the minutes after midnight to a timer
        // that needs its end too, shown while the prompt was still open.
        if (m_tenant == tenantId)
            askIfDue(tenantId);
        return;
    }
    const QString reason = outcome.status.errorMessage();
    if (outcome.bookByHand) {
        // Still open while the entry is booked by hand; closed without
        // booking, the prompt asks again.
        outcome.bookByHand(this, [this, tenantId, timer, end, reason](ByHandOutcome byHand) {
            m_open = false;
            // Booked but not removed: asked again, the prompt finds the
            // booking and offers only the removal.
            if (byHand != ByHandOutcome::booked)
                askAgain(tenantId, timer, end, byHand == ByHandOutcome::notBooked ? reason : QString());
        });
        return;
    }
    m_open = false;
    askAgain(tenantId, timer, end, reason);
}

void ForgottenClockOutPrompt::askAgain(int tenantId, const ShellLiveTimer& timer,
                                       const std::optional<AppInstant>& end, const QString& reason) {
    // Asked again with the reason while that timer is still the tenant's,
    // so the user can choose another end or discard.
    if (m_tenant != tenantId || !m_current || keyOf(*m_current) != keyOf(timer))
        return;
    postToUi(this, [this, tenantId, timer = *m_current, end, reason] {
        ForgottenClockOutAsk again = askFor(tenantId, timer);
        again.reason = reason;
        again.endUtc = end;
        raise(tenantId, timer, again);
    });
}

ForgottenClockOutShellPrompt::ForgottenClockOutShellPrompt(LiveTimerSlot liveTimer, QWidget* shell,
                                                           ForgottenClockOutRequests* requests)
    : m_liveTimer(liveTimer), m_prompt(std::move(liveTimer), dialogOver(m_liveTimer, shell), requests) {}

ForgottenClockOutPrompt::OpenDialog ForgottenClockOutShellPrompt::dialogOver(const LiveTimerSlot& liveTimer,
                                                                             QWidget* shell) {
    if (!liveTimer.showDialog)
        return {};
    // The shell owns this prompt, so it is there whenever the prompt asks.
    return [show = liveTimer.showDialog, shell](const ForgottenClockOutAsk& ask, QObject* context,
                                                Callback<std::optional<ForgottenClockOutResult>> done) {
        show(shell, ask, context, std::move(done));
    };
}

void ForgottenClockOutShellPrompt::follow(int tenantId) {
    // The start-up starts the tenant's watcher only the first time; a
    // switch away stopped it, so a return starts it again.
    if (m_liveTimer.startWatcher)
        m_liveTimer.startWatcher(tenantId);
    m_prompt.watch(tenantId);
}

void ForgottenClockOutShellPrompt::left(int tenantId) {
    if (m_liveTimer.stopWatcher)
        m_liveTimer.stopWatcher(tenantId);
    m_prompt.forget();
}

} // namespace orv
