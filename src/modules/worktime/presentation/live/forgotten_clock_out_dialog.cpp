/*
 * Asks what should happen to a timer left running from an earlier day: book it with its actual
 * end, discard it, or, when its time is already booked, just remove it. The body widget holds the
 * chosen time and checks it against the start and the latest possible end. The free functions
 * build the prompts around it, turn button clicks into a decision and hand that to the caller.
 * Both prompts share one frame, so they behave alike on closing and on a context that has gone.
 */
#include "modules/worktime/presentation/live/forgotten_clock_out_dialog.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/components/widgets/app_text_field.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "modules/worktime/services/live_timer_day_policy.h"
#include "shared/controls/time_picker/widgets/time_field_trigger.h"
#include "shared/dialogs/save_failed_decision.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

// Eight hours: a timer started at 08:00 proposes 16:00 as its end.
constexpr qint64 kProposedWorkSeconds = 8 * 3600;

} // namespace

// The texts are passed by position, so they have to stay in the order German, English, French,
// Italian.
QString forgottenClockOutHint(const AppLocalizations& l10n) {
    return l10n.pick(
        u"Du hast vermutlich das Ausstempeln vergessen. Wähle nur die tatsächliche Endzeit der "
        u"Erfassung.",
        u"You probably forgot to clock out. Select only the actual end time of the entry.",
        u"Vous avez probablement oublié de pointer la sortie. Sélectionnez uniquement l'heure de "
        u"fin réelle.",
        u"Probabilmente hai dimenticato di timbrare l'uscita. Seleziona solo l'orario di fine "
        u"effettivo.");
}

// m_latestEnd is computed from m_startLocal, so the class has to declare m_startLocal first:
// members are initialised in declaration order.
ForgottenClockOutBody::ForgottenClockOutBody(AppInstant start, std::optional<AppInstant> pausedAt,
                                             QWidget* parent)
    : QWidget(parent), m_start(start), m_startLocal(AppTime::inAppZone(start.toDateTime())),
      // The day's end as a clock-out and the midnight rollover book it;
      // found from the next midnight so that a month's last day stays in
      // its month.
      m_latestEnd(LiveTimerDayPolicy::endOfDay(m_startLocal)) {
    setObjectName(QStringLiteral("forgottenClockOutBody"));
    // Running, or paused only after its day: it holds minutes of the next.
    const bool afterMidnight = !pausedAt || pausedAt->toDateTime() > m_latestEnd;
    // A timer paused within its day counted nothing after the pause, so a pause at 17:20 makes
    // 17:20 the latest end. This has to follow afterMidnight, which compares with the unchanged
    // end of the day.
    if (pausedAt && pausedAt->toDateTime() < m_latestEnd)
        m_latestEnd = AppTime::inAppZone(pausedAt->toDateTime());
    QDateTime proposal = m_startLocal.addSecs(kProposedWorkSeconds);
    // A start at 20:00 would propose 04:00 of the next day; the cap keeps the proposal on the
    // start's day, or at the pause.
    if (proposal > m_latestEnd)
        proposal = m_latestEnd;
    // Cutting the seconds rounds down, so the proposal cannot pass the latest end: a pause at
    // 17:20:40 proposes 17:20.
    const QTime local = AppTime::inAppZone(proposal).time();
    m_selected = QTime(local.hour(), local.minute());

    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    // Created empty; applyTexts fills in the wording.
    m_hint = makeDialogMessage(QString());
    column->addWidget(m_hint);
    if (afterMidnight) {
        column->addSpacing(8);
        m_afterMidnight = makeDialogMessage(QString());
        m_afterMidnight->setObjectName(QStringLiteral("forgottenClockOutAfterMidnight"));
        column->addWidget(m_afterMidnight);
    }
    column->addSpacing(16);
    // A choice in the field goes through setSelectedTime, the same way as a time preset from
    // outside.
    m_field = new TimeFieldTrigger({.time = m_selected, .onChanged = [this](QTime t) { setSelectedTime(t); }},
                                   this);
    m_field->setObjectName(QStringLiteral("forgottenClockOutEnd"));
    column->addWidget(m_field);
    // Bound last, because applyTexts uses the hint and the field without checking them.
    bindUi(this, [this] { applyTexts(); });
}

// Touches labels and messages only; the chosen time and a reason shown at the field stay.
void ForgottenClockOutBody::applyTexts() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_hint->setText(forgottenClockOutHint(l10n));
    if (m_afterMidnight)
        m_afterMidnight->setText(l10n.pick(
            u"Die Zeit ab Mitternacht bleibt, was du auch wählst, auf einer Erfassung ab 00:00.",
            u"Whatever you choose, the time since midnight stays on an entry from 00:00.",
            u"Quel que soit votre choix, le temps depuis minuit reste sur une saisie à partir de 00:00.",
            u"Qualunque cosa tu scelga, il tempo dalla mezzanotte resta su una registrazione dalle 00:00."));
    m_field->field()->setLabel(l10n.pick(u"Tatsächliche Endzeit", u"Actual end time", u"Heure de fin réelle",
                                         u"Orario di fine effettivo"));
}

// Keeps hours and minutes. The error is cleared with each new time, because it was about the
// previous one.
void ForgottenClockOutBody::setSelectedTime(QTime time) {
    m_selected = QTime(time.hour(), time.minute());
    m_field->setTime(m_selected);
    m_error.reset();
    m_field->setErrorText(std::nullopt);
}

// Shows a reason that comes from outside, for instance from the request; it stays until another
// time is set or acceptedEnd refuses one.
void ForgottenClockOutBody::showReason(const QString& reason) {
    m_error = reason;
    m_field->setErrorText(m_error);
}

// Joins the chosen time with the day the timer started, not with today. A refusal shows its reason
// at the field and returns nothing, so the caller must not close the dialog then.
std::optional<AppInstant> ForgottenClockOutBody::acceptedEnd() {
    const QDate day = m_startLocal.date();
    // 00:00 can never end a timer after it started that day: it stands for
    // the midnight that ends the day.
    const AppInstant end =
        m_selected == QTime(0, 0)
            ? AppInstant::fromDateTime(LiveTimerDayPolicy::endOfDay(m_startLocal))
            : AppTime::instantAt(day.year(), day.month(), day.day(), m_selected.hour(), m_selected.minute());
    // The start itself is refused, the latest end is accepted. With a start at 08:00 and a pause
    // at exactly 17:20, an end at 17:20 passes, while 08:00 and 17:21 do not.
    if (end > m_start && end <= AppInstant::fromDateTime(m_latestEnd))
        return end;
    m_error =
        BuildContextX::l10n(this).pick(u"Die Endzeit muss nach dem Start und noch am selben Tag liegen.",
                                       u"End time must be after start time and still on the same day.",
                                       u"L'heure de fin doit être après le début et encore le même jour.",
                                       u"L'orario di fine deve essere dopo l'inizio e nello stesso giorno.");
    m_field->setErrorText(m_error);
    return std::nullopt;
}

namespace {

// The prompt's frame, whichever body it shows: its title, no way out but
// its buttons, and its answer only while context lives.
void showPrompt(QWidget* parent, QWidget* body, AppDialogActionsBuilder<ForgottenClockOutResult> buttons,
                QObject* context, Callback<std::optional<ForgottenClockOutResult>> done) {
    const AppLocalizations& l10n = BuildContextX::l10n(parent);
    AppDialogOptions options{.title =
                                 l10n.pick(u"Laufender Timer vom Vortag", u"Running timer from previous day",
                                           u"Minuteur en cours depuis la veille",
                                           u"Timer in esecuzione dal giorno precedente"),
                             .barrierDismissible = false,
                             .useRootNavigator = true};
    // The context is held as a QPointer, which turns null when the object is destroyed while the
    // prompt is open.
    showAppDialog<ForgottenClockOutResult>(parent, body, std::move(options), std::move(buttons),
                                           [context = QPointer<QObject>(context), done = std::move(done)](
                                               std::optional<ForgottenClockOutResult> r) {
                                               // A context that was null from the start also drops
                                               // the answer, so a caller has to pass a living
                                               // object to hear it.
                                               if (context && done)
                                                   done(std::move(r));
                                           });
}

// The timer's time is booked by hand and only its removal failed: nothing
// is left to choose but removing it (which books nothing) or later.
void showBookedTimerLeft(QWidget* parent, QObject* context,
                         Callback<std::optional<ForgottenClockOutResult>> done) {
    const AppLocalizations& l10n = BuildContextX::l10n(parent);
    QLabel* body = makeDialogMessage(l10n.pick(
        u"Die Erfassung ist gebucht, aber der Timer konnte nicht entfernt werden. „Timer entfernen“ entfernt "
        u"ihn, ohne die Zeit nochmals zu buchen.",
        u"The entry is booked, but the timer could not be removed. “Remove timer” removes it without booking "
        u"the time again.",
        u"La saisie est enregistrée, mais le minuteur n'a pas pu être supprimé. « Supprimer le minuteur » le "
        u"supprime sans comptabiliser le temps une seconde fois.",
        u"La registrazione è salvata, ma il timer non è stato rimosso. «Rimuovi timer» lo rimuove senza "
        u"registrare di nuovo il tempo."));
    body->setObjectName(QStringLiteral("forgottenClockOutBooked"));
    // The labels are copied into the builder, which then needs no reference to the localizations
    // when it runs.
    const QString laterLabel = l10n.pick(u"Später", u"Later", u"Plus tard", u"Più tardi");
    const QString removeLabel =
        l10n.pick(u"Timer entfernen", u"Remove timer", u"Supprimer le minuteur", u"Rimuovi timer");
    showPrompt(
        parent, body,
        [laterLabel, removeLabel](const AppDialogHandle<ForgottenClockOutResult>& dialog) {
            QPushButton* later = makeDialogButton(laterLabel, ButtonKind::text);
            later->setObjectName(QStringLiteral("forgottenClockOutLater"));
            QPushButton* remove = makeDialogButton(removeLabel, ButtonKind::filled);
            remove->setObjectName(QStringLiteral("forgottenClockOutRemove"));
            // Leaves without a decision, so the timer stays for a later prompt.
            QObject::connect(later, &QPushButton::clicked, [dialog] { dialog.dismiss(); });
            // Carries no end time, because the entry is already booked and an end would have no
            // use.
            QObject::connect(remove, &QPushButton::clicked, [dialog] {
                dialog.close({ForgottenClockOutDecision::removeBooked, std::nullopt});
            });
            return QList<QAbstractButton*>{later, remove};
        },
        context, std::move(done));
}

} // namespace

void showForgottenClockOutDialog(QWidget* parent, const ForgottenClockOutAsk& ask, QObject* context,
                                 Callback<std::optional<ForgottenClockOutResult>> done) {
    // Without a parent nothing is shown and done is never called, so a caller must not wait for an
    // answer.
    if (!parent)
        return;
    // Decided before the body is built: this prompt takes no end time and ignores ask.endUtc and
    // ask.reason.
    if (ask.bookedAlready)
        return showBookedTimerLeft(parent, context, std::move(done));
    const AppLocalizations& l10n = BuildContextX::l10n(parent);
    auto* body = new ForgottenClockOutBody(ask.start, ask.pausedAt);
    // A given end replaces the eight-hour proposal. Only its time of day is taken over; the day
    // remains that of the start.
    if (ask.endUtc) {
        const QTime local = AppTime::inAppZone(ask.endUtc->toDateTime()).time();
        body->setSelectedTime(local);
    }
    // Has to come after setSelectedTime, which would clear the reason again.
    if (!ask.reason.isEmpty())
        body->showReason(ask.reason);
    const QString discardLabel =
        l10n.pick(u"Erfassung verwerfen", u"Discard entry", u"Supprimer la saisie", u"Scarta registrazione");
    const QString clockOutLabel =
        l10n.pick(u"Ausstempeln vergessen", u"Forgot to clock out", u"Sortie oubliée", u"Uscita dimenticata");
    showPrompt(
        parent, body,
        [body, discardLabel, clockOutLabel](const AppDialogHandle<ForgottenClockOutResult>& dialog) {
            QPushButton* discard = makeDialogButton(discardLabel, ButtonKind::text);
            discard->setObjectName(QStringLiteral("forgottenClockOutDiscard"));
            // The colour is set through bindUi, so it is read from the button's own theme each
            // time the binding runs.
            bindUi(discard, [discard] {
                discard->setStyleSheet(QStringLiteral("QPushButton { color: %1; }")
                                           .arg(cssColor(BuildContextX::colors(discard).error)));
            });
            QPushButton* clockOut = makeDialogButton(clockOutLabel, ButtonKind::filled);
            clockOut->setObjectName(QStringLiteral("forgottenClockOutConfirm"));
            // The clocked time is lost with a discard: asked once more, as
            // the live controls ask before they discard.
            QObject::connect(discard, &QPushButton::clicked, [dialog, discard] {
                showConfirmationDialog(
                    discard, SaveFailedConfirmTexts::message(), SaveFailedConfirmTexts::title(),
                    {SaveFailedConfirmTexts::cancelLabel(), SaveFailedConfirmTexts::confirmLabel()},
                    [dialog](bool confirmed) {
                        // Declining closes just the confirmation; the prompt stays open with the
                        // chosen time.
                        if (confirmed)
                            dialog.close({ForgottenClockOutDecision::discard, std::nullopt});
                    });
            });
            // The connection has no receiver object that would end it along with the body, so the
            // QPointer check guards against a click after the body is gone.
            QObject::connect(clockOut, &QPushButton::clicked, [dialog, body = QPointer(body)] {
                if (!body)
                    return;
                // The end is read at the click, so it is the time shown at that moment. Without an
                // accepted end the dialog stays open and another time can be chosen.
                if (const std::optional<AppInstant> end = body->acceptedEnd())
                    dialog.close({ForgottenClockOutDecision::clockOut, end});
            });
            return QList<QAbstractButton*>{discard, clockOut};
        },
        context, std::move(done));
}

} // namespace orv
