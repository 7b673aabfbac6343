#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "core/utils/callback.h"

namespace orv {

// What to do after a save failed.
enum class SaveFailedDecision { retry, discard, keepRunning };

// The texts the caller gives, already in the interface language.
struct SaveFailedDialogTexts {
    QString title;
    QString message;
    QString discardLabel;
    QString keepRunningLabel;
    QString retryLabel;
};

// A button of the first dialog, in the order shown.
struct SaveFailedButton {
    enum class Look { text, destructiveText, filled };
    SaveFailedDecision answer = SaveFailedDecision::keepRunning;
    QString label;
    Look look = Look::text;

    bool operator==(const SaveFailedButton&) const = default;
};

// Keep running, discard (in the error colour) and, only when retrying is
// offered, retry as the filled button.
QList<SaveFailedButton> saveFailedButtons(bool offerRetry, const SaveFailedDialogTexts& texts);

// The fixed confirmation asked before discarding.
struct SaveFailedConfirmTexts {
    static QString title();
    static QString message();
    static QString cancelLabel();
    static QString confirmLabel();
};

// After the first dialog: either the result, or the discard must be confirmed.
struct SaveFailedStep {
    bool askConfirmation = false;
    std::optional<SaveFailedDecision> result; // when not asking; none = dismissed
};

// Any answer but discard is the result. A discard is confirmed first, unless
// the screen that asked is gone: then nothing is discarded behind the user's
// back and the answer is keepRunning.
SaveFailedStep saveFailedAfterChoice(std::optional<SaveFailedDecision> answer, bool callerStillShown);

// The confirmation's answer: yes discards; no or a dismissal keeps running.
SaveFailedDecision saveFailedAfterConfirmation(std::optional<bool> confirmed);

// The whole flow over two dialogs that a view opens: askChoice shows the
// first dialog and calls back with its answer (none when dismissed),
// askConfirmation the second (none when dismissed); callerStillShown tells
// whether the asking screen is still on display once the first answer is in.
// done runs once, when the last dialog needed has answered; a dialog that
// never answers (its window destroyed) ends the flow without done.
struct SaveFailedDialogs {
    std::function<void(Callback<std::optional<SaveFailedDecision>>)> askChoice;
    std::function<void(Callback<std::optional<bool>>)> askConfirmation;
    std::function<bool()> callerStillShown;
};

void runSaveFailedFlow(SaveFailedDialogs dialogs, Callback<std::optional<SaveFailedDecision>> done);

} // namespace orv
