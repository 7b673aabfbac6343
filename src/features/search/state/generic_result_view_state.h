#pragma once

#include <optional>

#include <QHashFunctions>
#include <QList>
#include <QString>

#include "features/search/models/result_model.h"
#include "features/search/state/result_view_key.h"

namespace orv {

// The state of one module result list. Entries compare by identity, so
// two lists of equal records loaded twice are two states.
struct GenericResultViewState {
    // Always true in a published state: before the first load the holder
    // is loading, not holding a state.
    bool hasLoadedOnce = true;
    QString headerTitle = {};
    QList<ResultEntry> results = {};
    ResultNodeType resultNodeType = ResultNodeType::none;
    ResultEntry selectedItem = {}; // null: nothing selected
    int activeNodeId = 0;

    GenericResultViewState withSelectedItem(ResultEntry item) const {
        GenericResultViewState next = *this;
        next.selectedItem = std::move(item);
        next.hasLoadedOnce = true;
        return next;
    }

    // hasLoadedOnce takes no part; entries by identity, in order.
    friend bool operator==(const GenericResultViewState& a, const GenericResultViewState& b) {
        return a.headerTitle == b.headerTitle && a.resultNodeType == b.resultNodeType &&
               a.selectedItem == b.selectedItem && a.activeNodeId == b.activeNodeId && a.results == b.results;
    }
};

inline size_t qHash(const GenericResultViewState& state, size_t seed = 0) {
    size_t h = qHashMulti(seed, state.headerTitle, int(state.resultNodeType), state.selectedItem.get(),
                          state.activeNodeId);
    for (const ResultEntry& entry : state.results)
        h = qHashMulti(h, entry.get());
    return h;
}

} // namespace orv
