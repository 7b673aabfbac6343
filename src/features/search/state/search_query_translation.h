#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QSet>
#include <QString>

#include "communicator.pb.h"
#include "core.pb.h"
#include "core/models/txt_model.h"
#include "features/search/services/search_query_parser.h"
#include "features/search/state/search_input_state.h"

namespace orv {

// How a filter field reads a value typed into the search line.
enum class SearchFieldKind { date, number, toggle, selectionList, text };

// The contains, not-contains texts and filters a search line sets.
struct ParsedInputState {
    SearchFilterMap filterEntriesByCategory;
    SearchFilterValueRef containsFilter;
    SearchFilterValueRef notContainsFilter;
};

// Keeps the search line and the filter values in step, and builds the
// server's request from the state. Everything reads the state it is given
// and changes nothing; the typed selection-list values are resolved by the
// search state holder, which needs the tenant's text lists.
class SearchQueryTranslation {
public:
    static SearchFieldKind fieldKind(const FieldModel& field);
    // Trimmed and lower-cased; empty when the field cannot be set by a key.
    static QString searchKeyOf(const FieldModel& field);

    static QSet<QString> allowedSearchKeysForCategory(std::optional<SearchCategory> category,
                                                      const SearchFilterMap& map);
    // Reads the line; with applyParsedFilters the line decides the keyed
    // filters of the selected category and the two texts, otherwise the
    // state's values stay.
    static ParsedInputState parseInputIntoState(bool applyParsedFilters, const SearchInputState& state,
                                                const QString& input);
    // Every keyed entry of the category gets the empty value.
    static SearchFilterMap clearSearchKeyFiltersForCategory(SearchCategory category,
                                                            const SearchFilterMap& map);
    static SearchFilterMap applyParsedFiltersToCategory(SearchCategory category,
                                                        const QList<ParsedSearchFilter>& filters,
                                                        const SearchFilterMap& map);
    // "d.M.yyyy", a real calendar date; midnight of it in the application
    // zone.
    static std::optional<QDateTime> tryParseQueryDate(const QString& text);
    // An integer, or a real number with "." or "," as decimal mark.
    static std::optional<SearchNumber> tryParseQueryNumber(const QString& text);

    // The id of the first text entry whose name, trimmed, equals the typed
    // text in any letter case.
    static std::optional<int> matchTypedText(const QList<TxtModel>& list, const QString& text);

    // The canonical line: filters, free text, excluded words.
    static QString buildQueryFromState(const SearchInputState& state);
    static QList<ParsedSearchFilter> buildParsedFiltersFromEntries(const SearchFilterEntries& entries);
    static std::optional<QString> serializeFilterValueForQuery(const SearchFilterValue& value);
    static std::optional<QString> serializeFilterValueForProto(const SearchFilterValue& value);
    static QList<communicator::ProtoFilter> buildProtoFiltersFromState(const SearchInputState& state);

    static bool hasActiveFiltersForCategory(std::optional<SearchCategory> category,
                                            const SearchFilterMap& map);
    static bool hasActiveFileContentsFilter(const SearchInputState& state);
    // Whether the state holds anything to search for.
    static bool isSearchable(const SearchInputState& state);
};

core::ProtoSearchText buildProtoSearchText(const QString& rawQuery, const SearchInputState& state);

} // namespace orv
