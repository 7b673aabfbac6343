#pragma once

#include <QWidget>

#include "core/components/widgets/failed_load_view.h"

namespace orv::test {

// The failed load a user sees within root, in place of the data or above
// it; null when none shows.
inline FailedLoadView* shownFailedLoad(const QWidget* root) {
    for (FailedLoadView* view : root->findChildren<FailedLoadView*>())
        if (view->isVisible())
            return view;
    return nullptr;
}

} // namespace orv::test
