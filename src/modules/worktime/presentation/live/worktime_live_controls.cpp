/*
 * Drives a tenant's live timer from two buttons and lets an entry that clocking out could not save
 * be booked by hand. refresh() derives the timer state from the live input; that state, the write
 * right and m_busy decide what can be pressed. A click that starts an action sets m_busy until the
 * action's callback clears it, so one action runs at a time. A clock-out goes from onStop() to
 * afterFirstClockOut(), on failure through a dialog, and ends in finishClockOut(). A timer from an
 * earlier day is passed to the forgotten clock-out requests instead.
 */
#include "modules/worktime/presentation/live/worktime_live_controls.h"

#include <exception>

#include <QPointer>
#include <QPushButton>

#include "core/components/widgets/flow_layout.h"
#include "core/errors/error_bus.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "modules/worktime/presentation/work_input/worktime_input_content.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "modules/worktime/services/live_timer/live_timer_actions.h"
#include "modules/worktime/state/input_live/worktime_input_live.h"
#include "modules/worktime/state/worktime_authorizations.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

constexpr int kIconSize = 18;

// The texts are filled by position: title, message, discard, keep, retry. The retry text is given
// even when a retry is not possible; showSaveFailedDialog() is told that by its own argument.
SaveFailedDialogTexts clockOutFailedTexts(const AppLocalizations& l10n,
                                          const LiveTimerClockOutResult& result) {
    return {
        result.retryable
            ? l10n.pick(u"Speichern fehlgeschlagen", u"Saving failed", u"Échec de l'enregistrement",
                        u"Salvataggio non riuscito")
            : l10n.pick(u"Erfassung nicht speicherbar", u"Entry cannot be saved",
                        u"La saisie ne peut pas être enregistrée", u"Registrazione non salvabile"),
        result.failureMessage,
        l10n.pick(u"Erfassung verwerfen", u"Discard entry", u"Supprimer la saisie", u"Scarta registrazione"),
        l10n.pick(u"Erfassung behalten", u"Keep entry", u"Conserver la saisie", u"Mantieni registrazione"),
        l10n.pick(u"Erneut versuchen", u"Retry", u"Réessayer", u"Riprova")};
}

} // namespace

WorktimeLiveControls::WorktimeLiveControls(AppScope& scope, int tenantId, bool showWhenIdle,
                                           std::function<void()> onClockedOut, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenantId(tenantId), m_showWhenIdle(showWhenIdle),
      m_onClockedOut(std::move(onClockedOut)), m_live(scope.read(worktimeInputLiveProvider, tenantId)),
      m_authorizations(scope.read(worktimeAuthorizationsProvider, tenantId)),
      m_actions(scope.watch(liveTimerActionsProvider, tenantId)) {
    setObjectName(QStringLiteral("worktimeLiveControls"));
    auto* row = new FlowLayout(this, 12, 4);
    row->setContentsMargins(0, 0, 0, 0);
    row->setLineAlignment(Qt::AlignRight);
    m_stop = new QPushButton(this);
    m_stop->setObjectName(QStringLiteral("worktimeLiveStop"));
    m_startPause = new QPushButton(this);
    m_startPause->setObjectName(QStringLiteral("worktimeLiveStartPause"));
    for (QPushButton* b : {m_stop, m_startPause}) {
        b->setCursor(Qt::PointingHandCursor);
        row->addWidget(b);
    }
    // Both clicks go through guarded(), since an exception must not escape from a slot into Qt's
    // event loop.
    connect(m_stop, &QPushButton::clicked, this, [this] { guarded([this] { onStop(); }); });
    connect(m_startPause, &QPushButton::clicked, this, [this] { guarded([this] { onStartPause(); }); });
    connect(&m_live, &StateHolder::changed, this, &WorktimeLiveControls::refresh);
    connect(&m_authorizations, &StateHolder::changed, this, &WorktimeLiveControls::refresh);
    bindUi(this, [this] { refresh(); });
}

WorktimeLiveControls::~WorktimeLiveControls() = default;

void WorktimeLiveControls::refresh() {
    const AsyncValue<WorktimeInputLiveState>& live = m_live.state();
    // A reload keeps showing the value it replaces.
    const std::optional<WorktimeInputLiveState> state =
        live.hasValue() ? live.valueOrNull() : live.previousValue();
    const WorktimeAuthorizationLevel level = m_authorizations.state().startStop;
    // Without a value, or with one that has no start time, there is no timer; isRunning then
    // separates running from paused.
    m_timer = !state || !state->startTimeUtc ? TimerState::none
              : state->isRunning             ? TimerState::running
                                             : TimerState::paused;
    const bool shown =
        state && level != WorktimeAuthorizationLevel::none && (m_timer != TimerState::none || m_showWhenIdle);
    setVisible(shown);
    if (!shown)
        return;
    // Reading is enough to see the buttons, but pressing them takes the write right and no action
    // under way.
    const bool canAct = level == WorktimeAuthorizationLevel::write && !m_busy;
    const Result<bool> canStart = m_live.canLiveStart();
    // Both enabled states must be set before applyTexts(), which picks the colours from
    // isEnabled().
    m_stop->setEnabled(canAct && m_timer != TimerState::none);
    // canLiveStart() is asked for pausing and resuming too, not just for a start. A failed result
    // disables the button, and value() is read only after isOk().
    m_startPause->setEnabled(canAct && canStart.isOk() && canStart.value());
    applyTexts();
}

void WorktimeLiveControls::applyTexts() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const ColorScheme& colors = BuildContextX::colors(this);
    const bool timer = m_timer != TimerState::none;
    m_stop->setText(timer ? l10n.pick(u"Ausstempeln", u"Clock out", u"Pointer la sortie", u"Timbra uscita")
                          : l10n.pick(u"Stop", u"Stop", u"Arrêter", u"Stop"));
    applyButtonStyle(m_stop, BuildContextX::textButtonStyle(m_stop, UIRegion::content));
    const bool alarm = m_stop->isEnabled();
    QColor iconColour = toQColor(alarm ? colors.error : colors.onSurface);
    // A disabled button's icon gets the onSurface colour at 38 % opacity; the start-pause icon
    // below is treated alike.
    if (!alarm)
        iconColour.setAlphaF(0.38);
    m_stop->setStyleSheet(alarm ? QStringLiteral("QPushButton { color: %1; }").arg(cssColor(colors.error))
                                : QString());
    m_stop->setIcon(materialIcon(QStringLiteral("stop"), kIconSize, iconColour));

    QString text;
    QString icon = QStringLiteral("play_arrow");
    switch (m_timer) {
    case TimerState::none:
        text = l10n.pick(u"Start", u"Start", u"Démarrer", u"Avvia");
        break;
    case TimerState::paused:
        text = l10n.pick(u"Fortsetzen", u"Resume", u"Reprendre", u"Riprendi");
        break;
    case TimerState::running:
        text = l10n.pick(u"Pause", u"Pause", u"Pause", u"Pausa");
        icon = QStringLiteral("pause");
        break;
    }
    m_startPause->setText(text);
    m_startPause->setProperty("iconName", icon);
    applyButtonStyle(m_startPause, BuildContextX::filledButtonStyle(m_startPause, UIRegion::content));
    QColor playColour = toQColor(m_startPause->isEnabled() ? colors.onPrimary : colors.onSurface);
    if (!m_startPause->isEnabled())
        playColour.setAlphaF(0.38);
    m_startPause->setIcon(materialIcon(icon, kIconSize, playColour));
}

// Refreshes at once, so the buttons are disabled before the action begins and follow the current
// state again once it ends.
void WorktimeLiveControls::setBusy(bool busy) {
    m_busy = busy;
    refresh();
}

// Catches only what step throws while it runs. A callback that arrives later is outside this try,
// which is why the callbacks of a clock-out wrap their own work again. Busy is cleared before the
// error is shown; otherwise the buttons would stay disabled after a failed step.
void WorktimeLiveControls::guarded(const std::function<void()>& step) {
    try {
        step();
    } catch (const std::exception& e) {
        setBusy(false);
        m_scope.read(errorBusProvider).show(QString::fromUtf8(e.what()));
    }
}

void WorktimeLiveControls::onStartPause() {
    if (m_busy || !m_actions)
        return;
    // A timer from an earlier day is closed on its start day: resuming it
    // would count the night as break.
    if (m_timer != TimerState::none && m_actions->needsForgottenClockOut()) {
        // Only a request is made here, so busy is not set and no callback has to clear it.
        m_scope.read(forgottenClockOutRequestsProvider).request(m_tenantId);
        return;
    }
    // This also runs refresh(), which derives m_timer anew, so the switch below acts on the state
    // of this moment.
    setBusy(true);
    // Success and failure both just release the buttons; the new timer state arrives through the
    // live input's change signal.
    auto done = [this](bool) { setBusy(false); };
    switch (m_timer) {
    case TimerState::none:
        m_actions->start(this, done);
        break;
    case TimerState::paused:
        m_actions->resume(this, done);
        break;
    case TimerState::running:
        m_actions->pause(this, done);
        break;
    }
}

void WorktimeLiveControls::onStop() {
    if (m_busy || !m_actions)
        return;
    // A timer from an earlier day would be booked past midnight; its end is
    // asked for on its start day instead.
    if (m_actions->needsForgottenClockOut()) {
        m_scope.read(forgottenClockOutRequestsProvider).request(m_tenantId);
        return;
    }
    setBusy(true);
    // Noted before the clock-out begins, because the failure dialog is answered later, when the
    // current timer may be a different one. onFailureDecision() acts on this identity.
    m_clockingOut = m_actions->currentTimer();
    m_actions->finalizeCurrentTimer(std::nullopt, this, [this](LiveTimerClockOutResult result) {
        guarded([this, &result] { afterFirstClockOut(result); });
    });
}

// Three ways on: success ends the clock-out; an entry that can be edited, together with the timer
// it came from, opens the booking by hand; any other failure asks whether to retry, keep or
// discard. Both optionals are tested because both are dereferenced.
void WorktimeLiveControls::afterFirstClockOut(const LiveTimerClockOutResult& result) {
    if (result.success) {
        finishClockOut(true);
        return;
    }
    if (result.editable && result.editableFrom) {
        // Only booked counts as done. With bookedTimerLeft the entry is saved but the timer still
        // exists, so the live input is not reset and m_onClockedOut is not called.
        bookLiveTimerByHand(
            m_scope, m_tenantId, this, *result.editable, *result.editableFrom, result.failureMessage, this,
            [this](ByHandOutcome booked) { finishClockOut(booked == ByHandOutcome::booked); });
        return;
    }
    showSaveFailedDialog(this, result.retryable, clockOutFailedTexts(BuildContextX::l10n(this), result),
                         [this](std::optional<SaveFailedDecision> decision) {
                             guarded([this, decision] { onFailureDecision(decision); });
                         });
}

void WorktimeLiveControls::onFailureDecision(std::optional<SaveFailedDecision> decision) {
    // Closing the dialog without an answer counts as keeping the timer: nothing is booked or
    // deleted, and the buttons are released.
    if (!decision || *decision == SaveFailedDecision::keepRunning || !m_actions || !m_clockingOut) {
        finishClockOut(false);
        return;
    }
    // Both answers are about the timer the dialog was opened for; one ended
    // or replaced meanwhile (another device) is not this one, and the data
    // side says so.
    if (*decision == SaveFailedDecision::retry) {
        // One more try; its failure was reported by the data side.
        m_actions->finalizeTimer(*m_clockingOut, this,
                                 [this](LiveTimerClockOutResult result) { finishClockOut(result.success); });
        return;
    }
    // Discarding deletes the timer without booking it. If the deletion fails, the clock-out ends
    // as not done.
    m_actions->deleteTimer(*m_clockingOut, this, [this](bool deleted) { finishClockOut(deleted); });
}

// The common end of a clock-out. With done false it only releases the buttons, leaving timer and
// live input as they are. The callback comes last, so the owner's code runs when the live input
// and the buttons are already settled.
void WorktimeLiveControls::finishClockOut(bool done) {
    // Another timer may be the tenant's by now (a push); the live input
    // follows it then.
    if (done && !(m_actions && m_actions->timerExists()))
        m_live.reset();
    setBusy(false);
    if (done && m_onClockedOut)
        m_onClockedOut();
}

// Shows the reason on the error bus and opens a dialog filled with the entry. The answer comes
// later through booked: notBooked when the dialog closed without saving, booked when the entry was
// saved and the timer removed, bookedTimerLeft when it was saved but the timer stayed.
void bookLiveTimerByHand(AppScope& scope, int tenantId, QWidget* parent, const HourModel& entry,
                         const LiveTimerIdentity& timer, const QString& reason, QObject* context,
                         Callback<ByHandOutcome> booked) {
    const AppLocalizations& l10n = BuildContextX::l10n(parent);
    scope.read(errorBusProvider).show(reason);
    // The calendar day is taken in UTC: midnight UTC on the 3rd would read as the 2nd in a zone
    // behind UTC, and the form would open on the wrong day.
    const QDate day = entry.date.dateTime().toUTC().date();
    auto* dialog = new AppDialog(
        parent, AppDialog::Params{.title = l10n.pick(u"Erfassung buchen", u"Book entry",
                                                     u"Enregistrer la saisie", u"Registra la voce")});
    dialog->setObjectName(QStringLiteral("worktimeLiveBookByHand"));
    QPointer<AppDialog> guard(dialog);
    dialog->setBody(new WorktimeInputContent(
        scope, tenantId, 0, AppTime::dateTime(day.year(), day.month(), day.day()), HourEntryType::work,
        [guard](bool saved) {
            // The form's callback may come when the dialog is already gone; the QPointer is null
            // then.
            if (guard)
                guard->done(saved ? AppDialog::Accepted : AppDialog::Rejected);
        },
        nullptr, entry, scope.read(liveTimerActionsProvider, tenantId).bookingByHand(timer)));
    auto done = guarded(context, std::move(booked));
    // Both ways of closing arrive here, with only the code to tell them apart. timer and tenantId
    // are copied, as the arguments may be gone by then; scope is held by reference and has to
    // outlive the dialog.
    QObject::connect(dialog, &AppDialog::finished, context,
                     [&scope, tenantId, timer, done, context](int code) {
                         // Closed otherwise: the timer runs on. Booked by hand: the timer's
                         // time is in the entry now, so only the timer it came from goes.
                         if (code != AppDialog::Accepted)
                             return done(ByHandOutcome::notBooked);
                         scope.read(liveTimerActionsProvider, tenantId)
                             .discardBookedTimer(timer, context, [done](bool removed) {
                                 // The entry is saved by now, so a failed removal must not be
                                 // reported as notBooked: a caller could then have the same time
                                 // booked twice.
                                 done(removed ? ByHandOutcome::booked : ByHandOutcome::bookedTimerLeft);
                             });
                     });
    dialog->open();
}

} // namespace orv
