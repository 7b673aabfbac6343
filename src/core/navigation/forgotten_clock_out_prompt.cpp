/*
 * Watches a tenant's live timer and opens a dialog when a running one began on an earlier local
 * day. Each reported timer passes through onTimer, which filters it and posts raise; the dialog's
 * answer then discards the timer, books its end or does nothing. m_lastKey keeps a timer from
 * prompting again on every report, while m_open spans the dialog and the action that follows it.
 */
#include "core/navigation/forgotten_clock_out_prompt.h"

#include <QPointer>

#include "core/time/live_timer_day_policy.h"

namespace orv {

ForgottenClockOutPrompt::ForgottenClockOutPrompt(ShellHooks::LiveTimerSlot liveTimer, OpenDialog openDialog,
                                                 QObject* parent)
    : QObject(parent), m_liveTimer(std::move(liveTimer)), m_openDialog(std::move(openDialog)) {}

void ForgottenClockOutPrompt::watch(int tenantId) {
    // Let go first, so the former tenant is no longer followed even when there is no watch
    // function.
    m_watch.reset();
    if (!m_liveTimer.watch)
        return;
    // The QPointer turns null when the prompt is destroyed, so a report arriving later is dropped.
    QPointer<ForgottenClockOutPrompt> self(this);
    m_watch = m_liveTimer.watch(tenantId, [self, tenantId](const std::optional<ShellLiveTimer>& timer) {
        if (self)
            self->onTimer(tenantId, timer);
    });
}

void ForgottenClockOutPrompt::stop() {
    m_watch.reset();
    m_lastKey.reset();
}

void ForgottenClockOutPrompt::onTimer(int tenantId, const std::optional<ShellLiveTimer>& timer) {
    if (!timer) {
        // With no timer the memory is cleared, so a timer seen again later can prompt anew.
        m_lastKey.reset();
        return;
    }
    // A paused timer of an earlier day is settled by the working-time
    // module itself.
    if (!timer->isRunning || !LiveTimerDayPolicy::isFromPreviousLocalDay(timer->startTimeUtc))
        return;
    // The start is part of the key: the same id with a changed start counts as a new case.
    const QString key = QString::number(timer->id) + QLatin1Char(':') +
                        timer->startTimeUtc.toUtc().toString(Qt::ISODateWithMs);
    if (m_open || key == m_lastKey)
        return;
    // Remembered before posting, so a repeated report cannot queue the same prompt twice while
    // raise is pending.
    m_lastKey = key;
    postToUi(this, [this, tenantId, start = timer->startTimeUtc] { raise(tenantId, start); });
}

void ForgottenClockOutPrompt::raise(int tenantId, AppInstant start) {
    // Checked again because two different timers may both have been posted before the first dialog
    // opened.
    if (m_open || !m_openDialog)
        return;
    m_open = true;
    m_openDialog(start, this, [this, tenantId](std::optional<ForgottenClockOutResult> result) {
        auto done = [this](bool) { closed(); };
        if (!result) {
            closed();
        } else if (result->decision == ForgottenClockOutDecision::discard &&
                   m_liveTimer.discardPreviousDayTimer) {
            m_liveTimer.discardPreviousDayTimer(tenantId, this, done);
        } else if (result->decision == ForgottenClockOutDecision::clockOut && result->endUtc &&
                   m_liveTimer.finishForgottenClockOut) {
            m_liveTimer.finishForgottenClockOut(tenantId, *result->endUtc, this, done);
        } else {
            // Also taken for a clock-out without an end time, or when the needed function is not
            // set; otherwise m_open would stay true and block later prompts.
            closed();
        }
    });
}

void ForgottenClockOutPrompt::closed() {
    m_open = false;
}

} // namespace orv
