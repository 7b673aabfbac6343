/*
 * Builds ready-made questions on top of AppDialog: a yes/no confirmation, a one-line text prompt
 * and the choice after a failed save. They go through showAlert(), which sets up the dialog, while
 * an action builder makes the buttons whose clicks close it with a typed value. The functions
 * return at once and the answer arrives later through a callback. The plain confirmation turns a
 * dismissal into false; the text prompt passes it on as no value.
 */
#include "shared/dialogs/widgets/question_dialogs.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include "core/components/widgets/app_text_field.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/dialogs/widgets/app_dialog.h"

namespace orv {

namespace {

// Body and initial focus are set before openDialogForAnswer(), because that call adds the buttons
// and opens the dialog. The true in the parameters lets Escape and a click outside dismiss it.
// With a null context nothing opens and done is not called.
template <class T>
void showAlert(QWidget* context, const QString& title, QWidget* body, bool onWindow,
               const AppDialogActionsBuilder<T>& actions, Callback<std::optional<T>> done,
               QWidget* initialFocus = nullptr) {
    auto* dialog = new AppDialog(context, AppDialog::Params{AppDialog::Look::alert, title, true, onWindow});
    dialog->setBody(body);
    dialog->setInitialFocus(initialFocus);
    openDialogForAnswer<T>(dialog, context, actions, std::move(done));
}

// The confirmation as a yes/no answer; none when it was dismissed.
void askConfirmation(QWidget* context, const QString& message, const QString& title,
                     const ConfirmationDialogLabels& labels, bool onWindow,
                     Callback<std::optional<bool>> done) {
    // Two buttons, three outcomes: cancel closes with false, confirm with true, and a dismissal
    // leaves the optional empty, so the caller can tell a clicked "no" from Escape.
    showAlert<bool>(
        context, title, makeDialogMessage(message), onWindow,
        [labels](const AppDialogHandle<bool>& dialog) {
            QPushButton* cancel = makeDialogButton(labels.cancelLabel, ButtonKind::text);
            QPushButton* confirm = makeDialogButton(labels.confirmLabel, ButtonKind::filled);
            // The handle is copied into the click handlers. It watches the dialog through a
            // QPointer, so a click after the dialog is gone does nothing.
            QObject::connect(cancel, &QPushButton::clicked, [dialog] { dialog.close(false); });
            QObject::connect(confirm, &QPushButton::clicked, [dialog] { dialog.close(true); });
            return QList<QAbstractButton*>{cancel, confirm};
        },
        std::move(done));
}

} // namespace

// The button comes without a parent, so the caller must hand it over, as setActions() does for an
// action row. The style is looked up inside the binding with the button itself as the context.
QPushButton* makeDialogButton(const QString& label, ButtonKind kind) {
    auto* button = new QPushButton(label);
    button->setCursor(Qt::PointingHandCursor);
    bindUi(button, [button, kind] {
        switch (kind) {
        case ButtonKind::filled:
            applyButtonStyle(button, BuildContextX::filledButtonStyle(button, UIRegion::dialog));
            break;
        case ButtonKind::outlined:
            applyButtonStyle(button, BuildContextX::outlinedButtonStyle(button, UIRegion::dialog));
            break;
        case ButtonKind::text:
            applyButtonStyle(button, BuildContextX::textButtonStyle(button, UIRegion::dialog));
            break;
        }
    });
    return button;
}

// The plain text format shows angle brackets in a message as typed instead of reading them as rich
// text. The label has no parent until setBody() takes it over.
QLabel* makeDialogMessage(const QString& text) {
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    label->setTextFormat(Qt::PlainText);
    bindUi(label, [label] {
        applyTextStyle(label, BuildContextX::textStyle(label, UITextRole::body, UIRegion::dialog));
    });
    return label;
}

void showConfirmationDialog(QWidget* context, const QString& message, const QString& title,
                            const ConfirmationDialogLabels& labels, Callback<bool> done) {
    // Escape gives an empty answer, which value_or() turns into false, so here it counts the same
    // as the cancel button.
    askConfirmation(context, message, title, labels, false,
                    [done = std::move(done)](std::optional<bool> answer) {
                        if (done)
                            done(answer.value_or(false));
                    });
}

void showConfirmationDialog(QWidget* context, const QString& message, const QString& title,
                            Callback<bool> done) {
    showConfirmationDialog(context, message, title, ConfirmationDialogLabels{}, std::move(done));
}

void showCustomInputDialog(QWidget* context, const QString& title, const QString& label,
                           const QString& content, Callback<std::optional<QString>> done) {
    auto* field = new AppTextField(label);
    field->setText(content);
    QLineEdit* edit = field->lineEdit();
    showAlert<QString>(
        context, title, field, false,
        [field, edit](const AppDialogHandle<QString>& dialog) {
            // Shared by the OK button and the field's submitted signal. The text is read before
            // the focus leaves the edit and the dialog closes. When customInputAnswer() returns
            // nothing, the dialog is dismissed and done gets the same empty answer as for the
            // cancel button. A second submit while the dialog is closing changes nothing.
            const auto submit = [field, edit, dialog] {
                const std::optional<QString> answer = customInputAnswer(field->text());
                edit->clearFocus();
                if (answer)
                    dialog.close(*answer);
                else
                    dialog.dismiss();
            };
            QPushButton* cancel = makeDialogButton(DialogTexts::cancel(), ButtonKind::text);
            QPushButton* ok = makeDialogButton(DialogTexts::ok(), ButtonKind::filled);
            QObject::connect(cancel, &QPushButton::clicked, [edit, dialog] {
                edit->clearFocus();
                dialog.dismiss();
            });
            QObject::connect(ok, &QPushButton::clicked, submit);
            QObject::connect(field, &AppTextField::submitted, submit);
            return QList<QAbstractButton*>{cancel, ok};
        },
        std::move(done), edit);
}

// Only supplies the three callbacks that runSaveFailedFlow() works with: ask what to do, ask for
// confirmation, and tell whether the caller is still visible. They can run after this function has
// returned, so they hold the caller in a QPointer and copy offerRetry and texts instead of
// referring to the parameters.
void showSaveFailedDialog(QWidget* context, bool offerRetry, const SaveFailedDialogTexts& texts,
                          Callback<std::optional<SaveFailedDecision>> done) {
    using Decision = SaveFailedDecision;
    QPointer<QWidget> caller(context);
    SaveFailedDialogs dialogs{
        [caller, offerRetry, texts](Callback<std::optional<Decision>> answer) {
            if (!caller)
                return;
            showAlert<Decision>(
                caller, texts.title, makeDialogMessage(texts.message), true,
                [offerRetry, texts](const AppDialogHandle<Decision>& dialog) {
                    QList<QAbstractButton*> buttons;
                    for (const SaveFailedButton& b : saveFailedButtons(offerRetry, texts)) {
                        const bool filled = b.look == SaveFailedButton::Look::filled;
                        QPushButton* button =
                            makeDialogButton(b.label, filled ? ButtonKind::filled : ButtonKind::text);
                        // A second binding, made after the text style that makeDialogButton() has
                        // bound; it gives the button the theme's error colour.
                        if (b.look == SaveFailedButton::Look::destructiveText) {
                            bindUi(button, [button] {
                                button->setStyleSheet(
                                    QStringLiteral("color: %1;")
                                        .arg(cssColor(BuildContextX::colors(button).error)));
                            });
                        }
                        // The decision is copied out of b, because b ends with its loop pass while
                        // the click comes later.
                        QObject::connect(button, &QPushButton::clicked,
                                         [dialog, decision = b.answer] { dialog.close(decision); });
                        buttons.append(button);
                    }
                    return buttons;
                },
                std::move(answer));
        },
        [caller](Callback<std::optional<bool>> answer) {
            // Asked only from the first dialog's answer, which comes only
            // while the caller lives; a caller gone ends the flow unanswered.
            if (!caller)
                return;
            askConfirmation(caller, SaveFailedConfirmTexts::message(), SaveFailedConfirmTexts::title(),
                            {SaveFailedConfirmTexts::cancelLabel(), SaveFailedConfirmTexts::confirmLabel()},
                            true, std::move(answer));
        },
        [caller] { return caller && caller->isVisible(); },
    };
    runSaveFailedFlow(std::move(dialogs), std::move(done));
}

} // namespace orv
