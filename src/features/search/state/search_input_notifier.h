#pragma once

#include <chrono>
#include <functional>
#include <optional>

#include <QList>
#include <QTimer>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/state_holder.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "features/search/services/search_family_key.h"
#include "features/search/state/search_input_state.h"

namespace orv {

struct FieldConfSearchModel;

// The key of one search state: on the desktop layout every location of a
// tenant shares one (see SearchFamilyKey).
struct SearchInputKey {
    SearchFamilyKey key;
    int tenantId = 0;

    friend bool operator==(const SearchInputKey&, const SearchInputKey&) = default;
    friend bool operator<(const SearchInputKey& a, const SearchInputKey& b) {
        if (a.tenantId != b.tenantId)
            return a.tenantId < b.tenantId;
        return a.key < b.key;
    }
};

// The filters after typed selection-list texts were looked up.
struct ResolvedQueryFiltersState {
    SearchFilterMap filterEntriesByCategory;
    bool hasInvalidQueryFilter = false;
};

// What one search request found: a quick search fills quickResults, a
// complete one fullResults.
struct SearchLoadResult {
    QList<ResultEntry> quickResults;
    std::optional<QList<ResultEntry>> fullResults;
};

// The holder of one global search state: builds it from the user's
// permissions, search history and saved search fields, and changes it only
// through its operations. A failed build does not stick: the program's
// retry of failed loads (RebuildsWhenFailed) builds anew.
class SearchInputNotifier : public Notifier<AsyncValue<SearchInputState>>, public RebuildsWhenFailed {
public:
    // Hits per category of a quick search (a complete one gets the
    // repository's 50).
    static constexpr int kQuickLimit = 10;

    SearchInputNotifier(AppScope& scope, SearchInputKey key);

    int tenantId() const { return m_tenantId; }
    const SearchFamilyKey& searchKey() const { return m_searchKey; }
    // How many builds were started (diagnostics, tests).
    int builds() const { return m_buildGeneration; }

    void rebuildIfFailed() override;
    std::optional<FailureMark> lastFailure() const override;

    void openQuickResultsOverlay();
    void openFilterOverlay();
    void showQuickResultsPanel();
    void closeOverlay();

    void updateContainsFilter(SearchFilterValueRef value);
    void updateNotContainsFilter(SearchFilterValueRef value);
    void updateFileContentsFilter(SearchFilterValueRef value);
    void setFileContentsFilterAdded(bool added);
    // These three act on the selected category's entries only.
    void addFilterField(const FieldModel& field);
    void removeFilterField(int fieldId);
    // Sets the value of the entry of that field; fields that share its
    // selection list keep theirs.
    void updateFilterValue(int fieldId, SearchFilterValueRef value);

    // Empties the query, every filter value and every hit, and makes every
    // running request's answer stale.
    void clear();

    // The field's whole text after every change: keeps the filters in step
    // and, from two characters on, runs a quick search once typing pauses.
    void setQuery(const QString& input);
    // Commits the search and runs the complete search. With
    // applyParsedFiltersFromQuery the line decides the keyed filters,
    // otherwise the filters decide and the line is rebuilt from them.
    // Ignored only while the search fields are being saved.
    void submitSearch(bool applyParsedFiltersFromQuery = true);
    // Switches the category (none: all), rewrites the line for it and runs
    // its quick search; done runs once that is over (or overtaken).
    void setCategory(std::optional<SearchCategory> category, std::function<void()> done = {});
    // Stores the category's current filter fields as the user's choice and
    // reloads the entries from what the server then holds.
    void saveFilterConfiguration(std::optional<SearchCategory> category);

    // The pause of typing before a quick search (tests shorten it).
    void setDebounceInterval(std::chrono::milliseconds interval) { m_debounce.setInterval(interval); }
    std::chrono::milliseconds debounceInterval() const { return m_debounce.intervalAsDuration(); }

    // The filter entries of each category: the saved fields that have a
    // definition, in the definitions' order, once each.
    static SearchFilterMap _buildFilterEntriesByCategory(const QList<FieldConfSearchModel>& saved,
                                                         const QList<FieldModel>& fields);

    // Looks up the typed selection-list texts of the category in the
    // tenant's text lists, one entry after the other. A text without a
    // match, or whose list cannot be loaded, stays unresolved and marks the
    // filters invalid.
    void _resolveQueryComboFilters(std::optional<SearchCategory> category, SearchFilterMap map,
                                   QObject* context, Callback<ResolvedQueryFiltersState> done);
    // One quick or complete search of the state's canonical query.
    void _loadSearch(bool complete, const SearchInputState& state, QObject* context,
                     Callback<Result<SearchLoadResult>> done);

protected:
    // The state to change, or null when there is none (building or failed).
    const SearchInputState* current() const;
    void publish(SearchInputState next) { setState(AsyncValue<SearchInputState>::data(std::move(next))); }
    // Makes the answers of every running search stale.
    void _invalidateRunningRequests();
    // Publishes state as failed: the hint of the user's language and the
    // failure's cause, no hits. rerun runs the failed search again, when
    // the program runs its failed loads again (rebuildIfFailed).
    void _setSearchFailure(const SearchInputState& state, const Failure& failure,
                           std::function<void()> rerun = {});

    int m_queryGeneration = 0;
    int m_submitGeneration = 0;
    int m_categoryGeneration = 0;
    QTimer m_debounce;

private:
    void build();
    void buildWithSession(int generation, int userId);
    void failBuild(int generation, const Failure& failure);
    QList<SearchCategory> _resolveAvailableCategories() const;
    void resolveFrom(std::shared_ptr<ResolvedQueryFiltersState> result, SearchCategory category,
                     SearchFilterEntries entries, int index, QObject* context,
                     Callback<ResolvedQueryFiltersState> done);
    void runQuickSearch();
    void saveWith(SearchCategory category, SearchFilterEntries keep, SearchInputState fallback);
    void finishSave(const SearchInputState& fallback, std::optional<QString> failure, bool reload);
    void
    updateEntries(const std::function<std::optional<SearchFilterEntries>(const SearchFilterEntries&)>& edit);

    AppScope& m_scope;
    int m_tenantId;
    SearchFamilyKey m_searchKey;
    int m_buildGeneration = 0;
    // The quick search the debounce starts: its token and its fallback state.
    int m_pendingQueryToken = 0;
    SearchInputState m_pendingQueryState;
    bool m_saving = false;
    // How to run the search whose failure the state shows.
    std::function<void()> m_rerun;
    // When the search to run again failed.
    Moment m_searchFailedAt;
};

// Read it plainly: the state is kept for the scope's life (a watch alone
// would let it go with its last reader).
extern const Family<SearchInputNotifier, SearchInputKey> inputSearchProvider;

} // namespace orv
