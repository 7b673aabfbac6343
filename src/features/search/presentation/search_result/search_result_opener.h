#pragma once

#include "features/search/models/result_model.h"

class QObject;

namespace orv {

class Navigator;

// What opening a hit did.
enum class SearchResultOpening {
    pushed,          // its page lies over the current one
    unknownFileType, // a document without extension: nothing opens
    noRoute,         // nothing opens; the console says so
};

// Opens a hit of a search of the tenant: pushes the route of its record
// (by route name, so that no value of the hit can change the route) and
// logs a hit that has none.
SearchResultOpening openSearchResult(Navigator& navigator, const ResultEntry& hit, int tenantId,
                                     QObject* context);

} // namespace orv
