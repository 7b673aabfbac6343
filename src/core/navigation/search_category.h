#pragma once

#include <optional>

#include <QString>

namespace orv {

// What the global search looks for.
enum class SearchCategory { all, persons, events, documents };

// The category that fits a module tab, by its permission key: persons for
// the members, documents for the documents, events for the events tab; none
// for every other tab (the search then keeps no category).
std::optional<SearchCategory> searchCategoryForTab(const QString& permissionKey);

} // namespace orv
