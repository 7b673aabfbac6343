#pragma once

#include <algorithm>
#include <functional>
#include <iterator>
#include <vector>

namespace orv {

// Whether a list shows only active records or all of them.
enum class ActiveDataViewMode { activeOnly, allData };

// The records a mode shows, in their order: all of them for allData, the
// active ones for activeOnly. Works on any container of records.
template <class Container, class IsActive>
auto visibleForActiveDataViewMode(const Container& records, ActiveDataViewMode mode, IsActive isActive) {
    using T = std::decay_t<decltype(*std::begin(records))>;
    std::vector<T> out;
    for (const auto& r : records) {
        if (mode == ActiveDataViewMode::allData || isActive(r))
            out.push_back(r);
    }
    return out;
}

// A new list with the active records before the inactive ones; within each
// group ordered by less (a strict weak order, as for std::sort). Stable, so
// records that compare equal keep their order.
template <class Container, class IsActive, class Less>
auto sortedWithActiveDataFirst(const Container& records, IsActive isActive, Less less) {
    using T = std::decay_t<decltype(*std::begin(records))>;
    std::vector<T> out(std::begin(records), std::end(records));
    std::stable_sort(out.begin(), out.end(), [&](const T& a, const T& b) {
        const bool aa = isActive(a);
        const bool ba = isActive(b);
        if (aa != ba)
            return aa;
        return less(a, b);
    });
    return out;
}

} // namespace orv
