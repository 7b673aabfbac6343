#pragma once

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/widgets/elided_label.h"
#include "modules/document/edit_dialogs/dialog_window.h"
#include "modules/document/templates/templates_fixture.h"
#include "shared/dialogs/widgets/app_dialog.h"

namespace orv::test {

// The documents' sample back end with a shown window for the dialogs.
struct TemplateDialogScreen : TemplatesFixture {
    DialogWindow w;

    void setLanguage(AppLanguage language) { w.ui.scopes.scope().read(appLocaleProvider).set(language); }

    // The dialog on top.
    AppDialog* top() const {
        const QList<AppDialog*> open = w.dialogs();
        return open.isEmpty() ? nullptr : open.last();
    }

    // Whether a label of the widget shows the text to the user.
    static bool shows(const QWidget* root, const QString& text) {
        for (QLabel* l : root->findChildren<QLabel*>())
            if (l->text() == text && l->isVisibleTo(root->window()))
                return true;
        for (ElidedLabel* l : root->findChildren<ElidedLabel*>())
            if (l->text() == text && l->isVisibleTo(root->window()))
                return true;
        return false;
    }

    // Answers the one-line prompt on top with text and its OK button.
    void answerPrompt(const QString& text) {
        AppDialog* prompt = top();
        QVERIFY(prompt);
        auto* edit = prompt->findChild<QLineEdit*>();
        QVERIFY(edit);
        edit->setText(text);
        QTest::keyClick(edit, Qt::Key_Return);
    }

    void press(const QString& buttonText) {
        AppDialog* dialog = top();
        QVERIFY(dialog);
        QAbstractButton* button = buttonOf(dialog, buttonText);
        QVERIFY2(button, qPrintable(buttonTexts(dialog).join(u", ")));
        button->click();
    }
};

} // namespace orv::test
