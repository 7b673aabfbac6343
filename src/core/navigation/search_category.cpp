#include "core/navigation/search_category.h"

namespace orv {

std::optional<SearchCategory> searchCategoryForTab(const QString& permissionKey) {
    if (permissionKey == QLatin1String("personendaten"))
        return SearchCategory::persons;
    if (permissionKey == QLatin1String("dokumentverwaltung"))
        return SearchCategory::documents;
    if (permissionKey == QLatin1String("raumverwaltung"))
        return SearchCategory::events;
    return std::nullopt;
}

} // namespace orv
