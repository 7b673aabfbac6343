#pragma once

#include <optional>
#include <span>

#include <QString>

namespace orv {

// What the global search looks for.
enum class SearchCategory { all, persons, events, documents };

// The category of a module's tab, by its permission key: persons for the
// members, events for the events, documents for the documents; none for
// every other tab (the search then keeps no category).
std::optional<SearchCategory> searchCategoryOfModule(const QString& permissionKey);

// The modules whose records the search finds, with their categories, in
// the order the search offers them.
struct SearchableModule {
    const QString& permissionKey;
    SearchCategory category;
};
std::span<const SearchableModule> searchableModules();

} // namespace orv
