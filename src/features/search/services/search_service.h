#pragma once

#include <optional>

#include <QString>

#include "core/navigation/search_category.h"

namespace orv {

class SearchService {
public:
    // The category of a module's locations, by prefix (so "/eventsx" is
    // events too); none for every other location.
    static std::optional<SearchCategory> getCategoryForLocation(const std::optional<QString>& location);
};

} // namespace orv
