/*
 * Picks the search category by comparing a tab's permission key exactly; other keys give an empty
 * optional, which is distinct from SearchCategory::all.
 */
#include "core/navigation/search_category.h"

#include "core/permissions/module_keys.h"

namespace orv {

std::optional<SearchCategory> searchCategoryForTab(const QString& permissionKey) {
    if (permissionKey == ModuleKeys::members)
        return SearchCategory::persons;
    if (permissionKey == ModuleKeys::documents)
        return SearchCategory::documents;
    if (permissionKey == ModuleKeys::events)
        return SearchCategory::events;
    return std::nullopt;
}

} // namespace orv
