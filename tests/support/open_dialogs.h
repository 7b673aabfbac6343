#pragma once

// The dialogs a user sees: header-only, for the tests that link the
// dialogs' library.

#include <QApplication>
#include <QFileDialog>
#include <QList>
#include <QPushButton>
#include <QWidget>

#include "shared/dialogs/widgets/app_dialog.h"

namespace orv::test {

// The dialogs open on the window (shown, not closing), oldest first.
inline QList<AppDialog*> openDialogs(const QWidget* window) {
    QList<AppDialog*> open;
    for (AppDialog* d : window->findChildren<AppDialog*>()) {
        if (d->isVisible() && !d->isClosing())
            open.append(d);
    }
    return open;
}

// The oldest dialog open on the window, or null.
inline AppDialog* openDialog(const QWidget* window) {
    const QList<AppDialog*> open = openDialogs(window);
    return open.isEmpty() ? nullptr : open.first();
}

// The action button with this text of a dialog open on the window, or null.
inline QPushButton* openDialogButton(const QWidget* window, const QString& text) {
    for (AppDialog* d : openDialogs(window)) {
        for (QAbstractButton* b : d->actions()) {
            if (b->text() == text && b->isVisible())
                return qobject_cast<QPushButton*>(b);
        }
    }
    return nullptr;
}

// The file picker on screen, or null.
inline QFileDialog* openFileDialog() {
    for (QWidget* w : QApplication::topLevelWidgets()) {
        if (auto* d = qobject_cast<QFileDialog*>(w); d && d->isVisible())
            return d;
    }
    return nullptr;
}

} // namespace orv::test
