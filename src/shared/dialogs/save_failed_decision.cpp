/*
 * Decides what follows a failed save and drives up to two dialogs through callbacks. The first
 * answer goes through saveFailedAfterChoice, which either yields the result or calls for the
 * confirmation, whose answer saveFailedAfterConfirmation turns into discard or keepRunning. The
 * flow's state is held by shared pointers inside the callbacks, so it outlasts runSaveFailedFlow
 * when a dialog answers later.
 */
#include "shared/dialogs/save_failed_decision.h"

#include <memory>
#include <utility>

namespace orv {

QList<SaveFailedButton> saveFailedButtons(bool offerRetry, const SaveFailedDialogTexts& texts) {
    using Look = SaveFailedButton::Look;
    QList<SaveFailedButton> buttons{
        {SaveFailedDecision::keepRunning, texts.keepRunningLabel, Look::text},
        {SaveFailedDecision::discard, texts.discardLabel, Look::destructiveText},
    };
    if (offerRetry)
        buttons.append({SaveFailedDecision::retry, texts.retryLabel, Look::filled});
    return buttons;
}

QString SaveFailedConfirmTexts::title() {
    return QStringLiteral("Wirklich beenden?");
}

QString SaveFailedConfirmTexts::message() {
    return QStringLiteral(
        "Das beendet die Session ohne zu speichern. Das kann nicht rückgängig gemacht werden.");
}

QString SaveFailedConfirmTexts::cancelLabel() {
    return QStringLiteral("Abbrechen");
}

QString SaveFailedConfirmTexts::confirmLabel() {
    return QStringLiteral("Trotzdem beenden");
}

SaveFailedStep saveFailedAfterChoice(std::optional<SaveFailedDecision> answer, bool callerStillShown) {
    // An empty optional compares unequal to discard, so a dismissal passes through here as an
    // empty result.
    if (answer != SaveFailedDecision::discard)
        return SaveFailedStep{false, answer};
    if (!callerStillShown)
        return SaveFailedStep{false, SaveFailedDecision::keepRunning};
    return SaveFailedStep{true, std::nullopt};
}

SaveFailedDecision saveFailedAfterConfirmation(std::optional<bool> confirmed) {
    return confirmed.value_or(false) ? SaveFailedDecision::discard : SaveFailedDecision::keepRunning;
}

void runSaveFailedFlow(SaveFailedDialogs dialogs, Callback<std::optional<SaveFailedDecision>> done) {
    // A dialog that answers twice cannot finish the flow twice.
    auto finish = std::make_shared<Callback<std::optional<SaveFailedDecision>>>(std::move(done));
    // The callback is taken out before it is called, so an answer arriving while done is still
    // running finds nothing left to call.
    auto complete = [finish](std::optional<SaveFailedDecision> result) {
        if (Callback<std::optional<SaveFailedDecision>> once = std::exchange(*finish, nullptr))
            once(result);
    };
    // Guards the first dialog separately: finish stays full until the confirmation answers, so a
    // repeated discard would otherwise open a second confirmation.
    auto answered = std::make_shared<bool>(false);
    // The answer's callback carries only what the later steps need, so a view
    // that keeps it inside its dialog makes no ownership cycle with the flow.
    dialogs.askChoice([askConfirmation = std::move(dialogs.askConfirmation),
                       callerStillShown = std::move(dialogs.callerStillShown), complete,
                       answered](std::optional<SaveFailedDecision> answer) {
        if (std::exchange(*answered, true))
            return;
        // With no callerStillShown function set, the caller counts as gone and a discard becomes
        // keepRunning.
        const SaveFailedStep step = saveFailedAfterChoice(answer, callerStillShown && callerStillShown());
        if (!step.askConfirmation) {
            complete(step.result);
            return;
        }
        askConfirmation(
            [complete](std::optional<bool> confirmed) { complete(saveFailedAfterConfirmation(confirmed)); });
    });
}

} // namespace orv
