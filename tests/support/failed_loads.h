#pragma once

// A view's failed load as the user finds it on screen, and its button.

#include <QPushButton>
#include <QWidget>

#include "core/components/widgets/failed_load_view.h"
#include "support/user_input.h"

namespace orv::test {

// The failed load on show in a view, in place of its data or in a line
// above it; null when none shows.
inline FailedLoadView* shownFailure(QWidget* view) {
    for (FailedLoadView* failure : view->findChildren<FailedLoadView*>()) {
        if (failure->isVisible())
            return failure;
    }
    return nullptr;
}

// "Erneut versuchen" of a failure, clicked where it shows in its window.
inline void clickRetry(FailedLoadView* failure) {
    QPushButton* retry = failure->retryButton();
    QWidget* window = retry->window();
    clickAt(window, retry->mapTo(window, retry->rect().center()));
}

} // namespace orv::test
