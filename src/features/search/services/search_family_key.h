#pragma once

#include <QHashFunctions>
#include <QString>

#include "core/theme/device_type.h"

namespace orv {

// The key of the global search state. On the desktop layout every location
// shares one search (all desktop keys are equal); on a narrow layout every
// location, query included, has its own.
struct SearchFamilyKey {
    QString location = {}; // path and query
    bool isDesktop = true;

    // From what a screen knows: the router's current location and the
    // scope's device type.
    static SearchFamilyKey fromContext(const QString& location, DeviceType device);

    friend bool operator==(const SearchFamilyKey& a, const SearchFamilyKey& b) {
        return a.isDesktop == b.isDesktop && (a.isDesktop || a.location == b.location);
    }
    // The order of a keyed family, consistent with equality.
    friend bool operator<(const SearchFamilyKey& a, const SearchFamilyKey& b) {
        if (a.isDesktop != b.isDesktop)
            return a.isDesktop < b.isDesktop;
        return !a.isDesktop && a.location < b.location;
    }
};

inline size_t qHash(const SearchFamilyKey& key, size_t seed = 0) {
    if (key.isDesktop)
        return qHashMulti(seed, true);
    return qHashMulti(seed, key.location, key.isDesktop);
}

} // namespace orv
