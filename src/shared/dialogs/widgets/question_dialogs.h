#pragma once

#include <optional>

#include <QString>

#include "core/theme/app_theme.h"
#include "core/utils/callback.h"
#include "shared/dialogs/dialog_answers.h"
#include "shared/dialogs/save_failed_decision.h"

class QLabel;
class QPushButton;
class QWidget;

namespace orv {

// A button of a dialog's action row in the dialog region's style.
QPushButton* makeDialogButton(const QString& label, ButtonKind kind);
// A dialog's message in the dialog region's body style, wrapped.
QLabel* makeDialogMessage(const QString& text);

struct ConfirmationDialogLabels {
    QString cancelLabel = DialogTexts::cancel();
    QString confirmLabel = DialogTexts::ok();
};

// A yes/no question on the nearest dialog host. done gets true only for
// the confirm button; the cancel button, Escape and a click outside give
// false. It runs only while context lives.
void showConfirmationDialog(QWidget* context, const QString& message, const QString& title,
                            const ConfirmationDialogLabels& labels, Callback<bool> done);
void showConfirmationDialog(QWidget* context, const QString& message, const QString& title,
                            Callback<bool> done);

// A one-line text prompt, pre-filled with content and focused. "OK" or
// Enter answers the text trimmed of surrounding blanks, or none when only
// blanks are left; "Abbrechen", Escape and a click outside answer none.
void showCustomInputDialog(QWidget* context, const QString& title, const QString& label,
                           const QString& content, Callback<std::optional<QString>> done);

// What to do after a save failed, on the window: keep running, discard
// (asked once more) or, when offered, retry. done gets the decision, or
// none when the first dialog was dismissed without a choice. A discard
// answered after context was hidden keeps running instead.
void showSaveFailedDialog(QWidget* context, bool offerRetry, const SaveFailedDialogTexts& texts,
                          Callback<std::optional<SaveFailedDecision>> done);

} // namespace orv
