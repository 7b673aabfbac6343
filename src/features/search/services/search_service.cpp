/*
 * Maps locations to search categories and back, using the permission key that links a tab to a
 * searchable module.
 */
#include "features/search/services/search_service.h"

#include "core/navigation/app_tab.h"

namespace orv {

std::optional<SearchCategory> SearchService::getCategoryForLocation(const std::optional<QString>& location) {
    if (!location)
        return std::nullopt;
    for (const AppTabItem& tab : appTabs()) {
        // Matches by prefix and the first tab wins, so the order of appTabs matters when one path
        // begins another.
        if (location->startsWith(tab.path))
            return searchCategoryOfModule(tab.permissionKey);
    }
    return std::nullopt;
}

std::optional<QString> SearchService::locationOfCategory(SearchCategory category) {
    for (const SearchableModule& module : searchableModules()) {
        if (module.category != category)
            continue;
        // A module without a tab is passed over, and a later one of the same category may still
        // supply the path.
        if (const std::optional<AppTabItem> tab = getTabForAction(module.permissionKey))
            return tab->path;
    }
    return std::nullopt;
}

} // namespace orv
