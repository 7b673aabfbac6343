/*
 * Supplies what a hit falls back on when its kind overrides nothing: a plain tile, and a target of
 * kind none that opens no page.
 */
#include "features/search/models/result_model.h"

namespace orv {

QString searchResultTypeName(SearchResultType type) {
    switch (type) {
    case SearchResultType::normal:
        break;
    }
    return QStringLiteral("normal");
}

ResultTileContent ResultModel::tileContent(const AppLocalizations&) const {
    return {.kind = ResultTileContent::Kind::plain,
            .title = name(),
            .subtitle = subtitle().value_or(QString()),
            .fileType = {}};
}

// The caller has already compared the base fields, and the plain tile shows nothing beyond them.
bool ResultModel::showsSameAs(const ResultModel&) const {
    return true;
}

ResultOpenTarget ResultModel::openTarget(int) const {
    return {};
}

} // namespace orv
