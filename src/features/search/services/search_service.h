#pragma once

#include <optional>

#include <QString>

#include "features/search/models/search_category.h"

namespace orv {

class SearchService {
public:
    // The category of a module's locations, by prefix (so "/eventsx" is
    // events too); none for every other location.
    static std::optional<SearchCategory> getCategoryForLocation(const std::optional<QString>& location);
    // The start of the tab whose module's records the category finds; none
    // for "all".
    static std::optional<QString> locationOfCategory(SearchCategory category);
};

} // namespace orv
