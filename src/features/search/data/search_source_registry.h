#pragma once

#include <functional>
#include <map>
#include <memory>

#include "core/scope/provider.h"
#include "features/search/data/search_source.h"
#include "features/search/models/search_category.h"

namespace orv {

class AppScope;

// The search sources of the modules, one per category. Each module
// registers its own in its registration step; the search names no module.
// A category without a source has no hits and no history.
class SearchSourceRegistry {
public:
    // Makes the source in the scope once the search is first used, so that
    // a registration does not build what the source reads.
    using Factory = std::function<std::unique_ptr<SearchSource>(AppScope&)>;

    // The source of persons, events or documents; a later registration of
    // the same category replaces the earlier one. "all" is not a category
    // of its own and is refused.
    void set(SearchCategory category, Factory factory);
    bool has(SearchCategory category) const { return m_factories.contains(category); }

    // One source of each registered category.
    SearchSources make(AppScope& scope) const;

private:
    std::map<SearchCategory, Factory> m_factories;
};

extern const Provider<SearchSourceRegistry> searchSourceRegistryProvider;

} // namespace orv
