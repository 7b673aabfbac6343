#pragma once

// The window and dialog lookups the working-time live screens' tests share.

#include <memory>

#include <QAbstractButton>
#include <QApplication>
#include <QLabel>
#include <QtTest>

#include "core/widgets/elided_label.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "worktime_live_timer/live_timer_fixture.h"

namespace orv::test::liveviews {

using namespace livetimer;

// A shown top-level window the screens under test sit in; dialogs open
// over it.
struct Window {
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();

    Window() {
        window->resize(700, 500);
        window->show();
    }

    // The dialogs open on the window and not closing, oldest first.
    QList<AppDialog*> dialogs() const {
        QList<AppDialog*> open;
        for (AppDialog* d : window->findChildren<AppDialog*>()) {
            if (d->isVisible() && !d->isClosing())
                open.append(d);
        }
        return open;
    }
    AppDialog* dialog() const {
        const QList<AppDialog*> open = dialogs();
        return open.size() == 1 ? open.first() : nullptr;
    }
};

inline QString titleOf(const AppDialog* dialog) {
    return dialog && dialog->titleLabel() ? dialog->titleLabel()->text() : QString();
}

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

// The live input follows the fixture's clock as well.
inline std::function<void(Fixture&, AppScope&)> liveOnFixtureClock() {
    return [](Fixture& f, AppScope& scope) {
        scope.overrideWith(worktimeInputLiveProvider, [&f](AppScope& s, const int& tenant) {
            return std::make_unique<WorktimeInputLive>(s, tenant, &f.clock);
        });
    };
}

} // namespace orv::test::liveviews
