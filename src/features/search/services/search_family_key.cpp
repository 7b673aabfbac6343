/*
 * Makes the search key from a location and a device type; desktop keys carry the location too,
 * though comparison ignores it.
 */
#include "features/search/services/search_family_key.h"

namespace orv {

SearchFamilyKey SearchFamilyKey::fromContext(const QString& location, DeviceType device) {
    return SearchFamilyKey{.location = location, .isDesktop = isDesktopLayout(device)};
}

} // namespace orv
