#include "features/search/services/search_service.h"

namespace orv {

std::optional<SearchCategory> SearchService::getCategoryForLocation(const std::optional<QString>& location) {
    if (!location)
        return std::nullopt;
    if (location->startsWith(QStringLiteral("/events")))
        return SearchCategory::events;
    if (location->startsWith(QStringLiteral("/members")))
        return SearchCategory::persons;
    if (location->startsWith(QStringLiteral("/documents")))
        return SearchCategory::documents;
    return std::nullopt;
}

} // namespace orv
