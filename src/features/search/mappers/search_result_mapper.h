#pragma once

#include <QString>

#include "core/l10n/app_localizations.h"
#include "core/models/field_model.h"
#include "features/search/models/search_category.h"

namespace orv {

// Categories of field definitions and their labels in the user's language.
class SearchResultMapper {
public:
    // By the field's module word, trimmed and lower-cased; persons for an
    // empty or unknown word.
    static SearchCategory mapFieldToSearchCategory(const FieldModel& field);
    static QString searchCategoryLabel(const AppLocalizations& l10n, SearchCategory category);
    // The category whose label (in l10n's language) equals the text; all
    // for any other text.
    static SearchCategory searchCategoryFromLabel(const AppLocalizations& l10n, const QString& label);
};

} // namespace orv
