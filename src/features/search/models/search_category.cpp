/*
 * Keeps one table of searchable modules and their categories, which both the listing and the
 * lookup by permission key read, so a new module needs one new row.
 */
#include "features/search/models/search_category.h"

#include "core/permissions/module_keys.h"

namespace orv {

std::span<const SearchableModule> searchableModules() {
    // Static because the returned span only points at the array.
    static const SearchableModule modules[] = {{ModuleKeys::members, SearchCategory::persons},
                                               {ModuleKeys::events, SearchCategory::events},
                                               {ModuleKeys::documents, SearchCategory::documents}};
    return modules;
}

std::optional<SearchCategory> searchCategoryOfModule(const QString& permissionKey) {
    for (const SearchableModule& module : searchableModules()) {
        if (module.permissionKey == permissionKey)
            return module.category;
    }
    return std::nullopt;
}

} // namespace orv
