/*
 * Holds the state of one search field: the typed line, the filters per category, the overlay and
 * the hits. build() gathers the session, the history, the fields and the stored field choices into
 * the first state. After that, typing, submitting and switching the category each parse the line
 * into filters, look up texts typed for list fields and load hits; typing also waits for a pause.
 * Each kind of run has a counter, and an answer with an outdated token is dropped. Continuations
 * start from current() again, so an overlay opened during a wait stays open.
 */
#include "features/search/state/search_input_notifier.h"

#include <QPointer>
#include <QSet>

#include "core/core_data/core_data_providers.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/repository/core_repository.h"
#include "core/session/session_manager.h"
#include "features/search/data/search_repository.h"
#include "features/search/mappers/search_result_mapper.h"
#include "features/search/services/search_service.h"
#include "features/search/state/search_query_translation.h"

namespace orv {

namespace {

// The pause after the last edit before a quick search goes out; setQuery() starts it anew for each
// line it accepts.
constexpr std::chrono::milliseconds kDebounce{250};

// True for a selection-list entry that has typed text but no chosen id yet. Once resolveFrom() has
// stored an id, the entry is not looked up again. A field with a blank fieldSys names no list to
// read, so its text passes as typed.
bool needsLookup(const SearchFilterEntryRef& entry) {
    if (SearchQueryTranslation::fieldKind(entry->field) != SearchFieldKind::selectionList || !entry->value ||
        entry->value->isEmpty())
        return false;
    if (entry->value->selectedId && !entry->value->selectedId->trimmed().isEmpty())
        return false;
    return entry->value->text && !entry->value->text->trimmed().isEmpty() &&
           !entry->field.fieldSys.trimmed().isEmpty();
}

QList<FieldModel> searchableOf(const QList<FieldModel>& fields) {
    QList<FieldModel> searchable;
    for (const FieldModel& f : fields) {
        if (f.fieldSearchable)
            searchable.append(f);
    }
    return searchable;
}

// A tab switch, typing or a click into the field while the state was built
// published a state of its own; the built one keeps the category and the
// line it chose, and the panel it opened.
SearchInputState withChoicesMadeMeanwhile(const SearchInputState& built, const SearchInputState* meanwhile) {
    // build() publishes a loading state first, so a value found here was published while the build
    // ran. Without one there is nothing to carry over.
    if (!meanwhile)
        return built;
    // What is not named here comes from the built state, above all the filter entries by category:
    // a state made during the build started out empty and knows nothing of the stored field
    // choices.
    return built.copyWith({.isOverlayOpen = meanwhile->isOverlayOpen(),
                           .activePanel = meanwhile->activePanel(),
                           .query = meanwhile->query(),
                           .selectedCategory = meanwhile->selectedCategory(),
                           .containsFilter = meanwhile->containsFilter(),
                           .notContainsFilter = meanwhile->notContainsFilter()});
}

} // namespace

SearchInputNotifier::SearchInputNotifier(AppScope& scope, SearchInputKey key)
    : m_scope(scope), m_tenantId(key.tenantId), m_searchKey(std::move(key.key)) {
    // Single shot, so a burst of edits ends in one runQuickSearch(): each start() begins the pause
    // again instead of adding a second timeout.
    m_debounce.setSingleShot(true);
    // To the millisecond: a coarse timer may let the query wait a twentieth
    // longer than the pause it is given.
    m_debounce.setTimerType(Qt::PreciseTimer);
    m_debounce.setInterval(kDebounce);
    connect(&m_debounce, &QTimer::timeout, this, &SearchInputNotifier::runQuickSearch);
    build();
}

// --- build -----------------------------------------------------------------

void SearchInputNotifier::rebuildIfFailed() {
    if (state().hasError())
        return build();
    // A failed search is a failed load too: its page keeps the failure
    // until the search runs again.
    const SearchInputState* s = current();
    // The function is taken out of m_rerun before it is called. The run may fail again and store a
    // new one, which would otherwise destroy the function while it executes. Until then m_rerun is
    // empty, so a second call here starts nothing.
    if (s && s->inlineHitsPhase() == SearchHitsPhase::failed && m_rerun)
        std::exchange(m_rerun, {})();
}

// A failed build comes before a failed search. The search is reported under the same condition
// under which rebuildIfFailed() runs it again, so a failure named here has something to rerun. Its
// moment is the one _setSearchFailure() noted.
std::optional<FailureMark> SearchInputNotifier::lastFailure() const {
    if (state().hasError())
        return state().failureMark();
    const SearchInputState* s = current();
    if (s && s->inlineHitsPhase() == SearchHitsPhase::failed && m_rerun)
        return FailureMark{s->errorCause(), m_searchFailedAt};
    return std::nullopt;
}

void SearchInputNotifier::build() {
    // Raising the counter silences the chain of an earlier build: each of its steps compares its
    // own number before going on.
    const int generation = ++m_buildGeneration;
    // Loading without the old value, unlike a reload that keeps it. The setters that need a state
    // do nothing until one is published, while setQuery() and setCategory() start from an empty
    // state.
    if (!state().isLoading())
        setState(AsyncValue<SearchInputState>::loading());
    SessionManager& session = m_scope.read(sessionManagerProvider);
    // Looks at the session when it runs, not when build() began, because the session may have
    // changed in between. It ends in a failure, in the next step of the build, or in a new build()
    // that waits.
    auto settle = [this, generation, &session] {
        const AsyncValue<SessionModel>& s = session.state();
        if (s.hasError())
            failBuild(generation, s.failure());
        else if (s.hasValue())
            buildWithSession(generation, s.value().userId);
        else
            build(); // the session is being built again by now: wait for it
    };
    if (!session.state().isLoading()) {
        // Posted even though the session is at hand, so this work does not run inside the
        // constructor, which calls build(). Another build() may start before the post runs, hence
        // the second look at the generation.
        postToUi(QPointer<QObject>(this), [this, generation, settle] {
            if (generation == m_buildGeneration)
                settle();
        });
        return;
    }
    // Waits for the session that is still being built; one build listens.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection =
        connect(&session, &StateHolder::changed, this, [this, generation, settle, connection, &session] {
            if (generation != m_buildGeneration) {
                // The listener of an outdated build takes itself off at the next session change.
                // It reaches its own connection through the shared pointer, because connect()
                // returns the handle only after the lambda has been made.
                disconnect(*connection);
                return;
            }
            if (session.state().isLoading())
                return;
            // Disconnected before settle(), which may start a new build or publish: a further
            // session change must not settle the same build twice.
            disconnect(*connection);
            settle();
        });
}

// The rest of the build as a chain: the history, then the tenant's fields, then the stored field
// choices. Each answer checks the generation, so a build() started in between ends this chain
// without a word. The history arrives as a plain list with no failure to handle; a failure of the
// fields or the choices ends in failBuild().
void SearchInputNotifier::buildWithSession(int generation, int userId) {
    const std::optional<SearchCategory> initial = SearchService::getCategoryForLocation(
        m_searchKey.location.isEmpty() ? std::nullopt : std::optional(m_searchKey.location));
    const QList<SearchCategory> available = _resolveAvailableCategories();
    SearchRepository& repository = m_scope.read(searchRepositoryProvider);
    repository.fetchHistory(
        m_tenantId, userId, initial, available, this,
        [this, generation, initial, available](QList<ResultEntry> recent) {
            if (generation != m_buildGeneration)
                return;
            m_scope.read(fieldsProvider, m_tenantId)
                .get(this, [this, generation, initial, available, recent](Result<QList<FieldModel>> fields) {
                    if (generation != m_buildGeneration)
                        return;
                    if (!fields) {
                        failBuild(generation, fields.failure());
                        return;
                    }
                    // Both the stored choices and the fields are needed for the entries: a choice
                    // carries only a field id, and the field behind it decides the category.
                    const QList<FieldModel> searchable = searchableOf(fields.value());
                    m_scope.read(fieldConfSearchProvider, m_tenantId)
                        .get(this, [this, generation, initial, available, recent,
                                    searchable](Result<QList<FieldConfSearchModel>> saved) {
                            if (generation != m_buildGeneration)
                                return;
                            if (!saved) {
                                failBuild(generation, saved.failure());
                                return;
                            }
                            const SearchInputState built(
                                initial, available, _buildFilterEntriesByCategory(saved.value(), searchable),
                                recent);
                            publish(withChoicesMadeMeanwhile(built, current()));
                        });
                });
        });
}

// Checks the generation itself, because the error would otherwise replace the state of a newer
// build.
void SearchInputNotifier::failBuild(int generation, const Failure& failure) {
    if (generation == m_buildGeneration)
        setState(AsyncValue<SearchInputState>::error(failure));
}

// Asks for the permissions at each call instead of keeping the list, so _loadSearch() goes by the
// permissions of the moment and not by those of the build. The categories keep the order of
// searchableModules().
QList<SearchCategory> SearchInputNotifier::_resolveAvailableCategories() const {
    const ActionPermissionsManager& permissions = m_scope.read(actionPermissionsManagerProvider);
    QList<SearchCategory> available;
    for (const SearchableModule& module : searchableModules()) {
        if (permissions.checkPermission(module.permissionKey, m_tenantId) > 0)
            available.append(module.category);
    }
    return available;
}

// Entries follow the order of the fields, not that of the stored choices. Stored ids 7, 3, 7 with
// fields 3, 5, 7 give entries for 3 and 7: the set folds the duplicate, and a choice without a
// matching field gives no entry.
SearchFilterMap SearchInputNotifier::_buildFilterEntriesByCategory(const QList<FieldConfSearchModel>& saved,
                                                                   const QList<FieldModel>& fields) {
    QSet<int> ids;
    for (const FieldConfSearchModel& s : saved)
        ids.insert(s.fieldId);
    // The three module categories are present from the start, so a category with nothing stored
    // has an empty list rather than no key.
    SearchFilterMap map{
        {SearchCategory::persons, {}}, {SearchCategory::documents, {}}, {SearchCategory::events, {}}};
    for (const FieldModel& field : fields) {
        if (ids.contains(field.id))
            map[SearchResultMapper::mapFieldToSearchCategory(field)].append(makeFilterEntry(field));
    }
    return map;
}

// --- plain operations ------------------------------------------------------

const SearchInputState* SearchInputNotifier::current() const {
    // The pointer leads into the held state, so it must not be used after a publish() or across a
    // wait. Methods that go on after either copy the state first; callbacks ask again. Null means
    // that the state is loading or has failed.
    return state().hasValue() ? &state().value() : nullptr;
}

void SearchInputNotifier::openQuickResultsOverlay() {
    const SearchInputState* s = current();
    // When the panel is already showing, nothing is published. The other overlay methods likewise
    // leave before publishing when there is nothing to change.
    if (!s || (s->isOverlayOpen() && s->activePanel() == SearchOverlayPanel::quickResults))
        return;
    publish(s->copyWith({.isOverlayOpen = true, .activePanel = SearchOverlayPanel::quickResults}));
}

void SearchInputNotifier::openFilterOverlay() {
    const SearchInputState* s = current();
    if (!s || (s->isOverlayOpen() && s->activePanel() == SearchOverlayPanel::filters))
        return;
    publish(s->copyWith({.isOverlayOpen = true, .activePanel = SearchOverlayPanel::filters}));
}

// Changes the panel only: an overlay that is closed stays closed, unlike with
// openQuickResultsOverlay().
void SearchInputNotifier::showQuickResultsPanel() {
    const SearchInputState* s = current();
    if (!s || s->activePanel() == SearchOverlayPanel::quickResults)
        return;
    publish(s->copyWith({.activePanel = SearchOverlayPanel::quickResults}));
}

void SearchInputNotifier::closeOverlay() {
    const SearchInputState* s = current();
    if (!s || !s->isOverlayOpen())
        return;
    publish(s->copyWith({.isOverlayOpen = false}));
}

// Stores the value and leaves the typed line alone. The line catches up when submitSearch() or
// setCategory() builds it anew from the state.
void SearchInputNotifier::updateContainsFilter(SearchFilterValueRef value) {
    if (const SearchInputState* s = current())
        publish(s->copyWith({.containsFilter = std::move(value)}));
}

void SearchInputNotifier::updateNotContainsFilter(SearchFilterValueRef value) {
    if (const SearchInputState* s = current())
        publish(s->copyWith({.notContainsFilter = std::move(value)}));
}

void SearchInputNotifier::updateFileContentsFilter(SearchFilterValueRef value) {
    if (const SearchInputState* s = current())
        publish(s->copyWith({.fileContentsFilter = std::move(value)}));
}

void SearchInputNotifier::setFileContentsFilterAdded(bool added) {
    const SearchInputState* s = current();
    if (!s)
        return;
    // Taking the filter away empties its value too, or the state would keep a value that no longer
    // belongs to an added filter.
    publish(s->copyWith({.isFileContentsFilterAdded = added,
                         .fileContentsFilter = added ? s->fileContentsFilter() : emptySearchFilterValue()}));
}

// The common path for changing the entries of the selected category. edit gets the present list
// and returns the new one, or nothing to leave the state unpublished. Without a state or a
// selected category edit is not called. It runs before this method returns, so callers may capture
// their arguments by reference.
void SearchInputNotifier::updateEntries(
    const std::function<std::optional<SearchFilterEntries>(const SearchFilterEntries&)>& edit) {
    const SearchInputState* s = current();
    if (!s || !s->selectedCategory())
        return;
    std::optional<SearchFilterEntries> next = edit(s->entriesOf(s->selectedCategory()));
    if (!next)
        return;
    SearchFilterMap map = s->filterEntriesByCategory();
    map[*s->selectedCategory()] = std::move(*next);
    publish(s->copyWith({.filterEntriesByCategory = std::move(map)}));
}

void SearchInputNotifier::addFilterField(const FieldModel& field) {
    updateEntries([&field](const SearchFilterEntries& entries) -> std::optional<SearchFilterEntries> {
        // A field already in the category is not added again: removal and value changes go by
        // field id and would hit both entries.
        for (const SearchFilterEntryRef& e : entries) {
            if (e->field.id == field.id)
                return std::nullopt;
        }
        SearchFilterEntries next = entries;
        next.append(makeFilterEntry(field));
        return next;
    });
}

void SearchInputNotifier::removeFilterField(int fieldId) {
    // Hands back a list even when no entry has the id; removing a field that is not there leaves
    // the entries as they were.
    updateEntries([fieldId](const SearchFilterEntries& entries) -> std::optional<SearchFilterEntries> {
        SearchFilterEntries next;
        for (const SearchFilterEntryRef& e : entries) {
            if (e->field.id != fieldId)
                next.append(e);
        }
        return next;
    });
}

void SearchInputNotifier::updateFilterValue(int fieldId, SearchFilterValueRef value) {
    updateEntries(
        [fieldId, &value](const SearchFilterEntries& entries) -> std::optional<SearchFilterEntries> {
            SearchFilterEntries next;
            // Entries keep their places, so the rows do not move. copyWith() makes a new entry for
            // the changed field, and the others are shared with the earlier state.
            for (const SearchFilterEntryRef& e : entries)
                next.append(e->field.id == fieldId ? e->copyWith(value) : e);
            return next;
        });
}

// Makes the answers of running queries, submits and category switches outdated. The requests
// themselves go on; their callbacks see a newer counter and leave the state alone. The reruns kept
// for a failure compare the same counters. A build or a save is not touched.
void SearchInputNotifier::_invalidateRunningRequests() {
    ++m_queryGeneration;
    ++m_submitGeneration;
    ++m_categoryGeneration;
}

void SearchInputNotifier::clear() {
    const SearchInputState* s = current();
    if (!s)
        return;
    // Both come before the reset is published: a search still waiting for its pause, or an answer
    // on its way, would otherwise fill the cleared state with hits again.
    m_debounce.stop();
    _invalidateRunningRequests();
    SearchFilterMap map = s->filterEntriesByCategory();
    // Only the values go. The entries stay in each category, so the user's chosen filter rows
    // remain, now empty.
    for (auto& [category, entries] : map) {
        for (SearchFilterEntryRef& e : entries)
            e = e->copyWith(emptySearchFilterValue());
    }
    // A field left out of the change keeps its value, here the category and the overlay. Resetting
    // an optional field therefore takes an explicit empty optional. For inlineResults that is not
    // the same as an empty list: none goes with no search, the empty list with one that is
    // running, failed or without hits.
    publish(s->copyWith({.query = QString(),
                         .filterEntriesByCategory = std::move(map),
                         .containsFilter = emptySearchFilterValue(),
                         .notContainsFilter = emptySearchFilterValue(),
                         .fileContentsFilter = emptySearchFilterValue(),
                         .quickResults = QList<ResultEntry>{},
                         .inlineResults = std::optional<QList<ResultEntry>>{},
                         .hasCommittedSearch = false,
                         .isLoading = false,
                         .errorMessage = std::optional<QString>{}}));
}

// --- search runs -----------------------------------------------------------

void SearchInputNotifier::_setSearchFailure(const SearchInputState& state, const Failure& failure,
                                            std::function<void()> rerun) {
    // Rerun and moment are stored before the state is published, since a watcher told of the
    // failure may ask lastFailure() at once, which needs both.
    m_rerun = std::move(rerun);
    m_searchFailedAt = momentNow();
    publish(state.copyWith({.quickResults = QList<ResultEntry>{},
                            .inlineResults = QList<ResultEntry>{},
                            .isLoading = false,
                            .errorMessage = failure.message,
                            .errorCause = failure.cause}));
}

// Takes each edit of the line. It parses the text into filters, resolves list texts, and then goes
// by the trimmed length: 0 resets the search, 1 waits for more, and 2 or more starts the pause
// before runQuickSearch().
void SearchInputNotifier::setQuery(const QString& input) {
    // Typing may come before the build has published anything. An empty state stands in then, and
    // withChoicesMadeMeanwhile() carries the line into the built one.
    const SearchInputState taken = current() ? *current() : SearchInputState();
    // The waiting search belongs to the previous line. The new one starts its pause only after the
    // lookups, which may take longer than what is left of the old pause.
    m_debounce.stop();
    const int token = ++m_queryGeneration;
    const ParsedInputState parsed = SearchQueryTranslation::parseInputIntoState(true, taken, input);
    _resolveQueryComboFilters(
        taken.selectedCategory(), parsed.filterEntriesByCategory, this,
        [this, token, taken, parsed, input](ResolvedQueryFiltersState resolved) {
            // A newer line (or a reset) came while the lists were read.
            if (token != m_queryGeneration)
                return;
            // Built on the state of this moment rather than on taken, so an overlay opened or
            // closed during the lookups is kept. The line is stored as typed, spaces included;
            // only the length below is counted without them.
            const SearchInputState next =
                (current() ? *current() : taken)
                    .copyWith({.hasInvalidQueryFilter = resolved.hasInvalidQueryFilter,
                               .query = input,
                               .filterEntriesByCategory = resolved.filterEntriesByCategory,
                               .containsFilter = parsed.containsFilter,
                               .notContainsFilter = parsed.notContainsFilter,
                               .errorMessage = std::optional<QString>{}});
            const qsizetype length = input.trimmed().size();
            if (length == 0) {
                publish(next.copyWith({.quickResults = QList<ResultEntry>{},
                                       .inlineResults = std::optional<QList<ResultEntry>>{},
                                       .hasCommittedSearch = false,
                                       .isLoading = false}));
            } else if (length == 1) {
                // One character is too short to search for: " a " counts as 1. The quick hits go,
                // while inlineResults and hasCommittedSearch stay as they were.
                publish(next.copyWith({.quickResults = QList<ResultEntry>{}, .isLoading = false}));
            } else {
                // The loading state is shown from the start of the pause, not only once the
                // request goes out.
                const SearchInputState loading = next.copyWith({.quickResults = QList<ResultEntry>{},
                                                                .inlineResults = QList<ResultEntry>{},
                                                                .isLoading = true});
                publish(loading);
                // The timer calls runQuickSearch() without arguments, so the token and the state
                // wait here.
                m_pendingQueryToken = token;
                m_pendingQueryState = loading;
                m_debounce.start();
            }
        });
}

void SearchInputNotifier::runQuickSearch() {
    const int token = m_pendingQueryToken;
    // Differs when setQuery(), submitSearch() or clear() has raised the counter since the pause
    // began; the pending line is no longer wanted then.
    if (token != m_queryGeneration)
        return;
    // Read after the pause, so filters changed while it ran are part of the request.
    const SearchInputState taken = current() ? *current() : m_pendingQueryState;
    _loadSearch(false, taken, this, [this, token, taken](Result<SearchLoadResult> answer) {
        if (token != m_queryGeneration)
            return;
        const SearchInputState base = current() ? *current() : taken;
        if (!answer) {
            // A rerun goes through setQuery() with the line of that moment, so it parses, looks up
            // and pauses again. It does nothing once a newer query, submit or reset has raised the
            // counter.
            _setSearchFailure(base, answer.failure(), [this, token] {
                if (token == m_queryGeneration && current())
                    setQuery(current()->query());
            });
            return;
        }
        publish(base.copyWith({.quickResults = answer.value().quickResults, .isLoading = false}));
    });
}

void SearchInputNotifier::submitSearch(bool applyParsedFiltersFromQuery) {
    const SearchInputState* published = current();
    // Enter is never dropped, except while the chosen fields are saved.
    if (!published || m_saving)
        return;
    const SearchInputState taken = *published;
    // With nothing to search for, Enter takes back the earlier outcome and asks no server:
    // inlineResults becomes none and the search no longer counts as committed.
    if (!SearchQueryTranslation::isSearchable(taken)) {
        publish(taken.copyWith({.quickResults = QList<ResultEntry>{},
                                .inlineResults = std::optional<QList<ResultEntry>>{},
                                .hasCommittedSearch = false,
                                .isLoading = false,
                                .errorMessage = std::optional<QString>{}}));
        return;
    }
    m_debounce.stop();
    _invalidateRunningRequests();
    // Taken after _invalidateRunningRequests(), which raises this counter too. From 4, that call
    // makes it 5 and the token is 6; a token taken before the call would be outdated at once.
    const int token = ++m_submitGeneration;
    const ParsedInputState parsed =
        SearchQueryTranslation::parseInputIntoState(applyParsedFiltersFromQuery, taken, taken.query());
    _resolveQueryComboFilters(
        taken.selectedCategory(), parsed.filterEntriesByCategory, this,
        [this, token, taken, parsed](ResolvedQueryFiltersState resolved) {
            if (token != m_submitGeneration)
                return;
            const SearchInputState next =
                (current() ? *current() : taken)
                    .copyWith({.hasInvalidQueryFilter = resolved.hasInvalidQueryFilter,
                               .filterEntriesByCategory = resolved.filterEntriesByCategory,
                               .containsFilter = parsed.containsFilter,
                               .notContainsFilter = parsed.notContainsFilter});
            // Needs next with its resolved filters, because the line is built from them. The field
            // then shows the canonical text, and _loadSearch() builds its request from this same
            // state.
            const SearchInputState loading =
                next.copyWith({.query = SearchQueryTranslation::buildQueryFromState(next),
                               .quickResults = QList<ResultEntry>{},
                               .inlineResults = QList<ResultEntry>{},
                               .hasCommittedSearch = true,
                               .isLoading = true,
                               .errorMessage = std::optional<QString>{}});
            publish(loading);
            _loadSearch(true, loading, this, [this, token, loading](Result<SearchLoadResult> answer) {
                if (token != m_submitGeneration)
                    return;
                const SearchInputState base = current() ? *current() : loading;
                if (!answer) {
                    // The state holds the line and filters sent: they decide again.
                    _setSearchFailure(base, answer.failure(), [this, token] {
                        if (token == m_submitGeneration)
                            submitSearch(false);
                    });
                    return;
                }
                // An answer without a complete list gives an empty list, not none: a committed
                // search that found nothing is still a search.
                publish(
                    base.copyWith({.inlineResults = answer.value().fullResults.value_or(QList<ResultEntry>{}),
                                   .isLoading = false}));
            });
        });
}

// Switches the tab and loads quick hits for it without a pause. done, if given, is called once
// however the run ends: outdated, with nothing to search for, failed or loaded. A new way out of
// this method has to call finish() as well.
void SearchInputNotifier::setCategory(std::optional<SearchCategory> category, std::function<void()> done) {
    const auto finish = [done = std::move(done)] {
        if (done)
            done();
    };
    const SearchInputState taken = current() ? *current() : SearchInputState();
    m_debounce.stop();
    const int token = ++m_categoryGeneration;
    const SearchInputState s1 =
        taken.copyWith({.selectedCategory = category, .errorMessage = std::optional<QString>{}});
    // The keyed tokens of the category left behind leave the line; their
    // values stay in that category's entries.
    const QString canonical = SearchQueryTranslation::buildQueryFromState(s1);
    const ParsedInputState parsed = SearchQueryTranslation::parseInputIntoState(true, s1, canonical);
    _resolveQueryComboFilters(
        category, parsed.filterEntriesByCategory, this,
        [this, token, s1, parsed, canonical, category, finish](ResolvedQueryFiltersState resolved) {
            if (token != m_categoryGeneration) {
                finish();
                return;
            }
            // s1 was only a working copy, so the category and the canonical line are written here
            // over the present state. The tab appears switched from the publish below, also when
            // no search follows.
            const SearchInputState s2 =
                (current() ? *current() : s1)
                    .copyWith({.hasInvalidQueryFilter = resolved.hasInvalidQueryFilter,
                               .query = canonical,
                               .selectedCategory = category,
                               .filterEntriesByCategory = resolved.filterEntriesByCategory,
                               .containsFilter = parsed.containsFilter,
                               .notContainsFilter = parsed.notContainsFilter,
                               .errorMessage = std::optional<QString>{}});
            if (!SearchQueryTranslation::isSearchable(s2)) {
                publish(s2.copyWith({.quickResults = QList<ResultEntry>{},
                                     .inlineResults = std::optional<QList<ResultEntry>>{},
                                     .isLoading = false}));
                finish();
                return;
            }
            const SearchInputState loading = s2.copyWith({.quickResults = QList<ResultEntry>{},
                                                          .inlineResults = QList<ResultEntry>{},
                                                          .isLoading = true});
            publish(loading);
            _loadSearch(false, loading, this,
                        [this, token, loading, canonical, category, finish](Result<SearchLoadResult> answer) {
                            if (token != m_categoryGeneration) {
                                finish();
                                return;
                            }
                            // The hits belong to this line and category, so both are set again
                            // with the outcome, whatever the state held when the answer came.
                            const SearchInputState base =
                                (current() ? *current() : loading)
                                    .copyWith({.query = canonical, .selectedCategory = category});
                            if (!answer) {
                                // The rerun passes no done: the failed run calls finish() below
                                // and has told its caller already.
                                _setSearchFailure(base, answer.failure(), [this, token, category] {
                                    if (token == m_categoryGeneration)
                                        setCategory(category);
                                });
                            } else {
                                // Hits of a tab switch go into the quick results. inlineResults
                                // becomes none, because the complete list of a committed search is
                                // loaded by submitSearch() alone.
                                publish(base.copyWith({.quickResults = answer.value().quickResults,
                                                       .inlineResults = std::optional<QList<ResultEntry>>{},
                                                       .hasCommittedSearch = false,
                                                       .isLoading = false}));
                            }
                            finish();
                        });
        });
}

// --- saved search fields ---------------------------------------------------

void SearchInputNotifier::saveFilterConfiguration(std::optional<SearchCategory> category) {
    const SearchInputState* published = current();
    if (!published)
        return;
    const SearchInputState taken = *published;
    // Holds back submitSearch() until finishSave() clears it. Each path from here on has to end in
    // finishSave(), or Enter would stay without effect and the state would keep loading.
    m_saving = true;
    // The search's own outcome (its hits or its failure) stays as it is.
    publish(taken.copyWith({.isLoading = true, .saveFailure = std::optional<QString>{}}));
    // All categories have no fields of their own: nothing to store.
    if (!category || *category == SearchCategory::all) {
        postToUi(QPointer<QObject>(this), [this, taken] { finishSave(taken, std::nullopt, false); });
        return;
    }
    // The entries are taken as they are at this moment; rows added while the save runs are not
    // part of it.
    saveWith(*category, taken.entriesOf(category), taken);
}

// Brings the stored choices of one category in line with keep. It reads the fields and the stored
// choices, works out what to add and what to delete, and sends the commands one by one. Failures
// before the first command end without a reload, since nothing has changed on the server. fallback
// serves as the state only if none is published at the end.
void SearchInputNotifier::saveWith(SearchCategory category, SearchFilterEntries keep,
                                   SearchInputState fallback) {
    const AsyncValue<SessionModel>& session = m_scope.read(sessionManagerProvider).state();
    // This does not wait for a session as build() does: one that has neither value nor error ends
    // the save as not signed in.
    if (!session.hasValue()) {
        const QString message = session.hasError() ? session.errorMessage()
                                                   : QString::fromLatin1(SessionManager::notSignedInText);
        postToUi(QPointer<QObject>(this),
                 [this, fallback, message] { finishSave(fallback, message, false); });
        return;
    }
    const int userId = session.value().userId;
    m_scope.read(fieldsProvider, m_tenantId)
        .get(this, [this, category, keep, fallback, userId](Result<QList<FieldModel>> fields) {
            if (!fields) {
                finishSave(fallback, fields.errorMessage(), false);
                return;
            }
            m_scope.read(fieldConfSearchProvider, m_tenantId)
                .get(this, [this, category, keep, fallback, userId,
                            fields = fields.value()](Result<QList<FieldConfSearchModel>> saved) {
                    if (!saved) {
                        finishSave(fallback, saved.errorMessage(), false);
                        return;
                    }
                    // Only searchable fields are filters: a stored choice of
                    // any other field is not the panel's to remove.
                    QHash<int, SearchCategory> categoryOf;
                    for (const FieldModel& f : fields) {
                        if (f.fieldSearchable)
                            categoryOf.insert(f.id, SearchResultMapper::mapFieldToSearchCategory(f));
                    }
                    QSet<int> wanted;
                    for (const SearchFilterEntryRef& e : keep)
                        wanted.insert(e->field.id);
                    // Every stored choice of a field no longer wanted goes,
                    // duplicates included, or the field would come back.
                    QSet<int> stored;
                    QList<FieldConfSearchModel> toDelete;
                    for (const FieldConfSearchModel& choice : saved.value()) {
                        // A field missing from categoryOf counts as "all", which category cannot
                        // be here, since saveFilterConfiguration() handles that case itself. Such
                        // a choice is skipped: neither deleted nor noted as stored.
                        if (categoryOf.value(choice.fieldId, SearchCategory::all) != category)
                            continue;
                        stored.insert(choice.fieldId);
                        if (!wanted.contains(choice.fieldId))
                            toDelete.append(choice);
                    }
                    QList<FieldConfSearchModel> commands;
                    QSet<int> adding;
                    for (const SearchFilterEntryRef& e : keep) {
                        const int id = e->field.id;
                        // adding catches a field that stands twice in keep, which would otherwise
                        // be stored twice.
                        if (!stored.contains(id) && !adding.contains(id)) {
                            adding.insert(id);
                            commands.append(FieldConfSearchModel{0, id, userId});
                        }
                    }
                    // Marks where the additions end and the deletions begin. With fields 3 and 5
                    // kept and 5, 8, 8 stored, the commands are add 3, delete 8, delete 8, and
                    // additions is 1: index 0 is sent as an add, 1 and 2 as deletes.
                    const qsizetype additions = commands.size();
                    commands.append(toDelete);
                    if (commands.isEmpty()) {
                        finishSave(fallback, std::nullopt, false);
                        return;
                    }
                    // Sends the command at index and, once it has succeeded, calls itself for the
                    // next, so a failure stops the rest. The function holds a pointer to itself,
                    // which keeps it alive between answers; both ways out have to empty it to
                    // break that cycle.
                    auto send = std::make_shared<std::function<void(qsizetype)>>();
                    *send = [this, send, commands, additions, fallback](qsizetype index) {
                        if (index == commands.size()) {
                            // Must come before send is emptied: that destroys the running function
                            // along with its fallback, so nothing but the return may follow it.
                            finishSave(fallback, std::nullopt, true);
                            *send = nullptr; // ends the cycle through send
                            return;
                        }
                        const auto operation =
                            index < additions ? communicator::CRUD_ADD : communicator::CRUD_DELETE;
                        m_scope.read(coreRepositoryProvider)
                            .commandFieldConfSearch(
                                m_tenantId, commands.at(index), operation, this,
                                [this, send, index, fallback](RepoResult<FieldConfSearchModel> answer) {
                                    if (answer.isFailure()) {
                                        // What reached the server stays; reload it
                                        // so a retry adds nothing twice.
                                        finishSave(fallback,
                                                   QStringLiteral("Exception: ") +
                                                       answer.message().value_or(QString()),
                                                   true);
                                        *send = nullptr;
                                        return;
                                    }
                                    (*send)(index + 1);
                                });
                    };
                    (*send)(0);
                });
        });
}

void SearchInputNotifier::finishSave(const SearchInputState& fallback, std::optional<QString> failure,
                                     bool reload) {
    // Without a reload the entries stay as they are, and only the end of the loading is published,
    // with the failure if there is one. Left unset, saveFailure keeps the none that
    // saveFilterConfiguration() wrote at the start.
    if (!reload) {
        m_saving = false;
        SearchInputState::Change change{.isLoading = false};
        if (failure)
            change.saveFailure = failure;
        publish((current() ? *current() : fallback).copyWith(std::move(change)));
        return;
    }
    FieldConfSearchNotifier& choices = m_scope.read(fieldConfSearchProvider, m_tenantId);
    // Comes before get(), because the list held so far was read before the commands were sent.
    // m_saving stays set until both lists have answered.
    choices.refresh();
    choices.get(this, [this, fallback, failure](Result<QList<FieldConfSearchModel>> saved) {
        m_scope.read(fieldsProvider, m_tenantId)
            .get(this, [this, fallback, failure, saved](Result<QList<FieldModel>> fields) {
                m_saving = false;
                SearchInputState::Change change{.isLoading = false};
                // The entries are rebuilt only when both lists are there; after a failed reload
                // the rows on show stay.
                if (saved && fields)
                    change.filterEntriesByCategory =
                        _buildFilterEntriesByCategory(saved.value(), searchableOf(fields.value()));
                // The failure of the save itself goes before one of the reload, as only one
                // message can be held.
                if (failure)
                    change.saveFailure = failure;
                else if (!saved || !fields)
                    change.saveFailure = saved ? fields.errorMessage() : saved.errorMessage();
                publish((current() ? *current() : fallback).copyWith(std::move(change)));
            });
    });
}

// --- translation with waits ------------------------------------------------

void SearchInputNotifier::_resolveQueryComboFilters(std::optional<SearchCategory> category,
                                                    SearchFilterMap map, QObject* context,
                                                    Callback<ResolvedQueryFiltersState> done) {
    // The result is shared because it travels through a chain of callbacks until done takes it.
    // The flag starts as false, and one text without a match is enough to set it.
    auto result =
        std::make_shared<ResolvedQueryFiltersState>(ResolvedQueryFiltersState{std::move(map), false});
    // Without a category there are no entries to look through, so the map goes back as it came.
    if (!category) {
        deliver(QPointer<QObject>(context), std::move(done), std::move(*result));
        return;
    }
    // Only this category's entries are looked up; those of the others pass unchanged. A category
    // missing from the map gets an empty list, and resolveFrom() is finished at once.
    SearchFilterEntries entries = result->filterEntriesByCategory[*category];
    resolveFrom(result, *category, std::move(entries), 0, context, std::move(done));
}

// Reads the lists one after another, each answer going on at the next index. For a date entry, a
// list entry with typed text and a text entry, the loop skips to index 1, the lookup continues at
// 2, and the loop then reaches 3, the size, and delivers. The changed entries go back into the map
// only at that point.
void SearchInputNotifier::resolveFrom(std::shared_ptr<ResolvedQueryFiltersState> result,
                                      SearchCategory category, SearchFilterEntries entries, int index,
                                      QObject* context, Callback<ResolvedQueryFiltersState> done) {
    while (index < entries.size() && !needsLookup(entries.at(index)))
        ++index;
    if (index == entries.size()) {
        result->filterEntriesByCategory[category] = std::move(entries);
        deliver(QPointer<QObject>(context), std::move(done), std::move(*result));
        return;
    }
    const SearchFilterEntryRef entry = entries.at(index);
    const TxtsKey listKey{m_tenantId, entry->field.fieldSys.trimmed()};
    m_scope.read(txtsProvider, listKey)
        .get(this, [this, result, category, entries = std::move(entries), index,
                    guard = QPointer<QObject>(context),
                    done = std::move(done)](Result<QList<TxtModel>> list) mutable {
            // The request is tied to this notifier, while the answer is for context, which may be
            // another object. If that is gone, the chain ends here and done is not called.
            if (!guard)
                return;
            const SearchFilterEntryRef entry = entries.at(index);
            // Value and text may be dereferenced without a check: needsLookup() lets through only
            // entries that have a text which is not blank.
            const QString text = entry->value->text->trimmed();
            const std::optional<int> match =
                list ? SearchQueryTranslation::matchTypedText(list.value(), text) : std::nullopt;
            // A list that cannot be had counts as no match: the text is sent
            // as typed and the filter shows as invalid.
            if (match)
                entries[index] =
                    entry->copyWith(makeFilterValue({.text = text, .selectedId = QString::number(*match)}));
            else
                result->hasInvalidQueryFilter = true;
            resolveFrom(result, category, std::move(entries), index + 1, guard, std::move(done));
        });
}

// Sends the line and filters of the given state, not of the current one, and turns two kinds of
// answers into one result: a complete search fills fullResults, a quick one fills quickResults.
void SearchInputNotifier::_loadSearch(bool complete, const SearchInputState& state, QObject* context,
                                      Callback<Result<SearchLoadResult>> done) {
    SearchRepository& repository = m_scope.read(searchRepositoryProvider);
    // The server always gets the canonical line, not the text as typed.
    const core::ProtoSearchText text =
        buildProtoSearchText(SearchQueryTranslation::buildQueryFromState(state), state);
    const QList<communicator::ProtoFilter> filters =
        SearchQueryTranslation::buildProtoFiltersFromState(state);
    // Generic because the two requests answer with different types. An answer that reports success
    // but holds no data is passed on as a failure too.
    const auto failure = [](const auto& answer) {
        return Result<SearchLoadResult>::fail(answer.failureOr(QString()));
    };
    // A module the tenant lacks is not asked, over all categories either.
    const QList<SearchCategory> available = _resolveAvailableCategories();
    if (complete) {
        repository.fetchCompleteSearch(m_tenantId, text, filters, state.selectedCategory(), available,
                                       context, [done, failure](RepoResult<SearchResultsByCategory> answer) {
                                           if (answer.isFailure() || !answer.data()) {
                                               done(failure(answer));
                                               return;
                                           }
                                           // The hits of the categories are joined into one flat
                                           // list, in the order in which the answer holds them.
                                           QList<ResultEntry> all;
                                           for (const auto& [category, hits] : *answer.data())
                                               all.append(hits);
                                           done(Result<SearchLoadResult>::ok({{}, std::move(all)}));
                                       });
        return;
    }
    repository.fetchQuickSearch(m_tenantId, kQuickLimit, text, filters, state.selectedCategory(), available,
                                context, [done, failure](RepoResult<QList<ResultEntry>> answer) {
                                    if (answer.isFailure() || !answer.data()) {
                                        done(failure(answer));
                                        return;
                                    }
                                    // No complete list was asked for, so fullResults is none
                                    // rather than empty.
                                    done(Result<SearchLoadResult>::ok({*answer.data(), std::nullopt}));
                                });
}

// Makes the notifier for a tenant and search key; its constructor starts the build, so no further
// call is needed.
const Family<SearchInputNotifier, SearchInputKey> inputSearchProvider{
    QStringLiteral("inputSearchProvider"), [](AppScope& scope, const SearchInputKey& key) {
        return std::make_unique<SearchInputNotifier>(scope, key);
    }};

} // namespace orv
