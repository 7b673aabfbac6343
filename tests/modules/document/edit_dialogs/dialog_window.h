#pragma once

#include <memory>

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QtTest>

#include "shared/dialogs/widgets/app_dialog.h"
#include "support/open_dialogs.h"
#include "support/screenshot.h"
#include "support/ui_test_context.h"

namespace orv::test {

// A shown window with a page in it; the page asks, as a screen would.
struct DialogWindow {
    UiTestContext ui;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    QPointer<QWidget> page = new QWidget(window.get());

    DialogWindow() {
        window->resize(1000, 760);
        page->setGeometry(0, 0, 1000, 760);
        window->show();
    }

    QList<AppDialog*> dialogs() const { return openDialogs(window.get()); }
    // For looking at: saved when ORV_SCREENSHOT_DIR is set.
    void keep(const QString& name) const {
        keepScreenshot(window->grab().toImage(), name + QStringLiteral(".png"));
    }

    AppDialog* dialog() const {
        const QList<AppDialog*> open = dialogs();
        return open.size() == 1 ? open.first() : nullptr;
    }
};

inline QStringList buttonTexts(const AppDialog* dialog) {
    QStringList texts;
    for (QAbstractButton* b : dialog->actions())
        texts << b->text();
    return texts;
}

inline QAbstractButton* buttonOf(const AppDialog* dialog, const QString& text) {
    for (QAbstractButton* b : dialog->actions()) {
        if (b->text() == text)
            return b;
    }
    return nullptr;
}

// Every label's text in the dialog's body, top to bottom.
inline QStringList bodyTexts(const AppDialog* dialog) {
    QStringList texts;
    for (QLabel* l : dialog->body()->findChildren<QLabel*>())
        if (!l->text().isEmpty())
            texts << l->text();
    if (auto* l = qobject_cast<QLabel*>(dialog->body()))
        texts << l->text();
    return texts;
}

inline void clickBeside(AppDialog* dialog) {
    QTest::mouseClick(dialog, Qt::LeftButton, {}, QPoint(4, 4));
}

} // namespace orv::test
