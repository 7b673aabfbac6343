#pragma once

#include <optional>

#include <QString>

#include "features/search/models/search_category.h"
#include "features/search/state/result_view_key.h"

namespace orv {

class AppLocalizations;

// The texts and icons of the result pane and the full result page (the
// failure and no-results texts are the quick result panel's).
struct SearchResultTexts {
    // A Material glyph with a title and a text, as an empty placeholder shows them.
    struct Placeholder {
        char16_t icon = 0;
        QString title;
        QString message;
    };

    static QString missingTenant(const AppLocalizations& l10n);
    static QString paneSearchHeader(const AppLocalizations& l10n);
    static QString paneFolderHeader(const AppLocalizations& l10n);
    static QString unknownFileType(const AppLocalizations& l10n);
    // The header line of the full result page: over all categories, or one.
    static QString header(const AppLocalizations& l10n, std::optional<SearchCategory> category,
                          const QString& label);
    // The title of a category's section (persons, documents, events, others).
    static QString categoryTitle(const AppLocalizations& l10n, SearchCategory category);
    static char16_t categoryIcon(SearchCategory category);

    // Nothing found (a search or the page): titled by emptyTitle when given.
    static Placeholder noResults(const AppLocalizations& l10n, const std::optional<QString>& emptyTitle = {});
    static Placeholder noDocumentContents(const AppLocalizations& l10n);
    static Placeholder notSubmitted(const AppLocalizations& l10n);
    // An empty module list, by the kind of the selected node.
    static Placeholder emptyList(const AppLocalizations& l10n, ResultNodeType type);
};

} // namespace orv
