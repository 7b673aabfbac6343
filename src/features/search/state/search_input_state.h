#pragma once

#include <map>
#include <memory>
#include <optional>
#include <variant>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/models/field_model.h"
#include "core/utils/result.h"
#include "features/search/models/result_model.h"
#include "features/search/models/search_category.h"

namespace orv {

// The category's name as code and keys spell it: "persons"; "null" for none.
QString searchCategoryName(std::optional<SearchCategory> category);

// Where the hits of the search stand: asked for and not answered yet, the
// search failed, or answered (with hits or with none).
enum class SearchHitsPhase { busy, failed, answered };

// Which panel the overlay under the search field shows.
enum class SearchOverlayPanel { quickResults, filters };

// An integer or a real number, as a filter value holds it.
using SearchNumber = std::variant<qint64, double>;

// The value of one filter field, or of the contains, not-contains and
// file-contents texts. No value equality: the state compares values by
// identity, so they travel as shared constants (SearchFilterValueRef).
struct SearchFilterValue {
    std::optional<QString> text = std::nullopt;
    // The id of the chosen selection-list entry, as decimal digits.
    std::optional<QString> selectedId = std::nullopt;
    std::optional<SearchNumber> number = std::nullopt;
    std::optional<bool> boolValue = std::nullopt;
    // Midnight of the date in the application zone.
    std::optional<QDateTime> date = std::nullopt;

    bool isEmpty() const;
};

using SearchFilterValueRef = std::shared_ptr<const SearchFilterValue>;

// The one value with every field absent.
const SearchFilterValueRef& emptySearchFilterValue();
SearchFilterValueRef makeFilterValue(SearchFilterValue value);

// One filter field of a category with its value (null until it was given
// one). Compared by identity, like the value.
struct SearchFilterEntry {
    FieldModel field;
    SearchFilterValueRef value = nullptr;

    // A new entry of the same field; with the given value, or the old one.
    std::shared_ptr<const SearchFilterEntry>
    copyWith(std::optional<SearchFilterValueRef> newValue = {}) const;
};

using SearchFilterEntryRef = std::shared_ptr<const SearchFilterEntry>;
SearchFilterEntryRef makeFilterEntry(FieldModel field, SearchFilterValueRef value = nullptr);

using SearchFilterEntries = QList<SearchFilterEntryRef>;
using SearchFilterMap = std::map<SearchCategory, SearchFilterEntries>;

// Everything the global search shows: what was typed and chosen, and what
// was found. Immutable; changed only through copyWith.
class SearchInputState {
public:
    // The fields copyWith may change; an absent member keeps the field. For
    // the three optional fields an inner none clears the field.
    struct Change {
        std::optional<bool> isOverlayOpen = std::nullopt;
        std::optional<SearchOverlayPanel> activePanel = std::nullopt;
        std::optional<bool> hasInvalidQueryFilter = std::nullopt;
        std::optional<QString> query = std::nullopt;
        std::optional<std::optional<SearchCategory>> selectedCategory = std::nullopt;
        std::optional<SearchFilterMap> filterEntriesByCategory = std::nullopt;
        std::optional<SearchFilterValueRef> containsFilter = std::nullopt;
        std::optional<SearchFilterValueRef> notContainsFilter = std::nullopt;
        std::optional<bool> isFileContentsFilterAdded = std::nullopt;
        std::optional<SearchFilterValueRef> fileContentsFilter = std::nullopt;
        std::optional<QList<ResultEntry>> quickResults = std::nullopt;
        std::optional<std::optional<QList<ResultEntry>>> inlineResults = std::nullopt;
        std::optional<bool> hasCommittedSearch = std::nullopt;
        std::optional<bool> isLoading = std::nullopt;
        std::optional<std::optional<QString>> errorMessage = std::nullopt;
        // Why the failed search brought no answer; a new errorMessage without
        // it has none.
        std::optional<FailureCause> errorCause = std::nullopt;
        std::optional<std::optional<QString>> saveFailure = std::nullopt;
    };

    // The state before anything was built: no category, no categories
    // available, no filters, nothing found.
    SearchInputState();
    // The state a build publishes.
    SearchInputState(std::optional<SearchCategory> selectedCategory,
                     QList<SearchCategory> availableCategories, SearchFilterMap filterEntriesByCategory,
                     QList<ResultEntry> recentResults);

    SearchInputState copyWith(Change change) const;

    bool isOverlayOpen() const { return m_isOverlayOpen; }
    SearchOverlayPanel activePanel() const { return m_activePanel; }
    bool hasInvalidQueryFilter() const { return m_hasInvalidQueryFilter; }
    const QString& query() const { return m_query; }
    std::optional<SearchCategory> selectedCategory() const { return m_selectedCategory; }
    const QList<SearchCategory>& availableCategories() const { return m_availableCategories; }
    const SearchFilterMap& filterEntriesByCategory() const { return m_filterEntriesByCategory; }
    const SearchFilterValueRef& containsFilter() const { return m_containsFilter; }
    const SearchFilterValueRef& notContainsFilter() const { return m_notContainsFilter; }
    bool isFileContentsFilterAdded() const { return m_isFileContentsFilterAdded; }
    const SearchFilterValueRef& fileContentsFilter() const { return m_fileContentsFilter; }
    const QList<ResultEntry>& recentResults() const { return m_recentResults; }
    const QList<ResultEntry>& quickResults() const { return m_quickResults; }
    const std::optional<QList<ResultEntry>>& inlineResults() const { return m_inlineResults; }
    bool hasCommittedSearch() const { return m_hasCommittedSearch; }
    bool isLoading() const { return m_isLoading; }
    // The failed search's why: the server's message, or the failure's own
    // text when no answer came (errorCause says why).
    const std::optional<QString>& errorMessage() const { return m_errorMessage; }
    // Why the search of errorMessage brought no answer of the server.
    FailureCause errorCause() const { return m_errorCause; }
    // The failed search as a view says it; none while it did not fail.
    std::optional<Failure> searchFailure() const;
    // Why the last save of the filter choice failed: the save's own
    // failure, not the search's, whose hits stay.
    const std::optional<QString>& saveFailure() const { return m_saveFailure; }
    // The phase of the inline hits: a search under way that has brought no
    // hits yet is busy, not a search that found nothing.
    SearchHitsPhase inlineHitsPhase() const;

    // The entries of a category; empty when the map has none for it.
    SearchFilterEntries entriesOf(std::optional<SearchCategory> category) const;

    // Every field equal; values, entries and hits by identity.
    friend bool operator==(const SearchInputState& a, const SearchInputState& b);
    QString toString() const;

private:
    bool m_isOverlayOpen = false;
    SearchOverlayPanel m_activePanel = SearchOverlayPanel::quickResults;
    bool m_hasInvalidQueryFilter = false;
    QString m_query;
    std::optional<SearchCategory> m_selectedCategory;
    QList<SearchCategory> m_availableCategories;
    SearchFilterMap m_filterEntriesByCategory;
    SearchFilterValueRef m_containsFilter;
    SearchFilterValueRef m_notContainsFilter;
    bool m_isFileContentsFilterAdded = false;
    SearchFilterValueRef m_fileContentsFilter;
    QList<ResultEntry> m_recentResults;
    QList<ResultEntry> m_quickResults;
    std::optional<QList<ResultEntry>> m_inlineResults;
    bool m_hasCommittedSearch = false;
    bool m_isLoading = false;
    std::optional<QString> m_errorMessage;
    FailureCause m_errorCause = FailureCause::none;
    std::optional<QString> m_saveFailure;
};

size_t qHash(const SearchInputState& state, size_t seed = 0);

} // namespace orv
