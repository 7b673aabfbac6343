/*
 * Connects field definitions, search categories and the labels shown for them. Fields are sorted
 * into categories by fixed word sets, and searchCategoryFromLabel() inverts searchCategoryLabel()
 * by generating the labels again and comparing them.
 */
#include "features/search/mappers/search_result_mapper.h"

#include <QSet>

namespace orv {

SearchCategory SearchResultMapper::mapFieldToSearchCategory(const FieldModel& field) {
    static const QSet<QString> documents{QStringLiteral("document"), QStringLiteral("documents"),
                                         QStringLiteral("doc"), QStringLiteral("docs")};
    static const QSet<QString> events{QStringLiteral("event"), QStringLiteral("events"),
                                      QStringLiteral("termin"), QStringLiteral("termine")};
    // Normalised before the lookup because the sets hold lower-case words: " Termine " becomes
    // "termine" and maps to events.
    const QString word = field.fieldModulSysname.trimmed().toLower();
    if (documents.contains(word))
        return SearchCategory::documents;
    if (events.contains(word))
        return SearchCategory::events;
    // The person words and every unknown word alike.
    return SearchCategory::persons;
}

QString SearchResultMapper::searchCategoryLabel(const AppLocalizations& l10n, SearchCategory category) {
    switch (category) {
    case SearchCategory::all:
        return l10n.pick(u"Alle", u"All", u"Tous", u"Tutti");
    case SearchCategory::persons:
        return l10n.pick(u"Mitglieder", u"Members", u"Membres", u"Membri");
    case SearchCategory::events:
        return l10n.pick(u"Events", u"Events", u"Événements", u"Eventi");
    case SearchCategory::documents:
        return l10n.pick(u"Dokumente", u"Documents", u"Documents", u"Documenti");
    }
    // Reached only by a value outside the enumerators, since the switch covers each of them.
    return {};
}

SearchCategory SearchResultMapper::searchCategoryFromLabel(const AppLocalizations& l10n,
                                                           const QString& label) {
    // SearchCategory::all is left out because it is the fallback: its own label matches nothing
    // here and still returns all. The comparison is exact, so the label must come from the same
    // language as l10n.
    for (SearchCategory c : {SearchCategory::persons, SearchCategory::events, SearchCategory::documents}) {
        if (searchCategoryLabel(l10n, c) == label)
            return c;
    }
    return SearchCategory::all;
}

} // namespace orv
