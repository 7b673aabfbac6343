/*
 * Holds the state of the search field for one tenant and location: builds it, applies edits and
 * turns it into search requests. A build waits for the session, then loads history, fields and the
 * saved filter choice one after another, and publishes a fresh state at the end. Edits read the
 * present state through current(), copy it with changes and publish the copy. Replies can arrive
 * late, so a build carries a generation number and its steps stop once a newer build has begun.
 * Typed selection-list texts get their ids through resolveFrom, which asks for one list at a time.
 */
#include "features/search/states/search_input_notifier.h"

#include <QPointer>
#include <QSet>

#include "core/core_data/core_data_providers.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/session/session_manager.h"
#include "features/search/data/search_repository.h"
#include "features/search/helpers/search_query_translation.h"
#include "features/search/mappers/search_result_mapper.h"
#include "features/search/services/search_service.h"

namespace orv {

namespace {

constexpr std::chrono::milliseconds kDebounce{250};

// True for a selection-list entry that has typed text but no id yet. Once resolveFrom has stored
// an id, the entry no longer qualifies and is not looked up again. fieldSys names the list to
// load, so an entry with a blank one is passed over and keeps its text.
bool needsLookup(const SearchFilterEntryRef& entry) {
    if (SearchQueryTranslation::fieldKind(entry->field) != SearchFieldKind::selectionList || !entry->value ||
        entry->value->isEmpty())
        return false;
    if (entry->value->selectedId && !entry->value->selectedId->trimmed().isEmpty())
        return false;
    return entry->value->text && !entry->value->text->trimmed().isEmpty() &&
           !entry->field.fieldSys.trimmed().isEmpty();
}

} // namespace

SearchInputNotifier::SearchInputNotifier(AppScope& scope, SearchInputKey key)
    : m_scope(scope), m_tenantId(key.tenantId), m_searchKey(std::move(key.key)) {
    // Fires once per start, so a pending run can be dropped with stop(), as clear() does.
    m_debounce.setSingleShot(true);
    m_debounce.setInterval(kDebounce);
    build();
}

// --- build -----------------------------------------------------------------

void SearchInputNotifier::rebuildIfFailed() {
    // A build that is still loading or has published a state is left alone; restarting it would
    // throw away what was typed.
    if (state().hasError())
        build();
}

void SearchInputNotifier::build() {
    // The new number makes the steps of earlier builds stale. If build 1 still waits for the
    // history when build 2 starts, the reply of build 1 finds 2 here and returns without
    // publishing.
    const int generation = ++m_buildGeneration;
    if (!state().isLoading())
        setState(AsyncValue<SearchInputState>::loading());
    SessionManager& session = m_scope.read(sessionManagerProvider);
    // Reads the session when it runs, not when it is made, because the waiting path below calls it
    // after the session has changed.
    auto settle = [this, generation, &session] {
        const AsyncValue<SessionModel>& s = session.state();
        if (s.hasError())
            failBuild(generation, s.errorMessage());
        else
            buildWithSession(generation, s.value().userId);
    };
    if (!session.state().isLoading()) {
        // The number is compared again inside the posted call, since another build may have
        // started between posting and running.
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
            // A listener left over from an older build removes itself at the next session change.
            if (generation != m_buildGeneration) {
                disconnect(*connection);
                return;
            }
            if (session.state().isLoading())
                return;
            // Disconnected before settling so that later changes of the session do not run this
            // build a second time.
            disconnect(*connection);
            settle();
        });
}

void SearchInputNotifier::buildWithSession(int generation, int userId) {
    // An empty location is passed as none rather than as an empty name.
    const std::optional<SearchCategory> initial = SearchService::getCategoryForLocation(
        m_searchKey.location.isEmpty() ? std::nullopt : std::optional(m_searchKey.location));
    // Worked out before the first wait and carried along by value, so the published list shows the
    // permissions as they were when this step began.
    const QList<SearchCategory> available = _resolveAvailableCategories();
    SearchRepository& repository = m_scope.read(searchRepositoryProvider);
    repository.fetchHistory(
        m_tenantId, userId, initial, this, [this, generation, initial, available](QList<ResultEntry> recent) {
            // Each reply in this chain makes the same check, because a newer build can start
            // during any of the waits. The history arrives as a plain list, so this step has no
            // failure branch, unlike the two after it.
            if (generation != m_buildGeneration)
                return;
            m_scope.read(fieldsProvider, m_tenantId)
                .get(this, [this, generation, initial, available, recent](Result<QList<FieldModel>> fields) {
                    if (generation != m_buildGeneration)
                        return;
                    if (!fields) {
                        failBuild(generation, fields.errorMessage());
                        return;
                    }
                    // A saved choice that names a field which is not searchable drops out here:
                    // with saved ids 3 and 7 and field 7 not searchable, just 3 gets an entry.
                    QList<FieldModel> searchable;
                    for (const FieldModel& f : fields.value()) {
                        if (f.fieldSearchable)
                            searchable.append(f);
                    }
                    m_scope.read(fieldConfSearchProvider, m_tenantId)
                        .get(this, [this, generation, initial, available, recent,
                                    searchable](Result<QList<FieldConfSearchModel>> saved) {
                            if (generation != m_buildGeneration)
                                return;
                            if (!saved) {
                                failBuild(generation, saved.errorMessage());
                                return;
                            }
                            // Takes over nothing from an earlier state: the query, the filter
                            // values and the hits start out empty after every build.
                            publish(SearchInputState(initial, available,
                                                     _buildFilterEntriesByCategory(saved.value(), searchable),
                                                     recent));
                        });
                });
        });
}

// Compares the number once more, so a stale build cannot put an error over the state of a newer
// one.
void SearchInputNotifier::failBuild(int generation, const QString& message) {
    if (generation == m_buildGeneration)
        setState(AsyncValue<SearchInputState>::error(message));
}

QList<SearchCategory> SearchInputNotifier::_resolveAvailableCategories() const {
    const ActionPermissionsManager& permissions = m_scope.read(actionPermissionsManagerProvider);
    QList<SearchCategory> available;
    // The order of this table is the order of the available categories. The pairs refer to the
    // module keys without copying them.
    const std::pair<const QString&, SearchCategory> byKey[] = {
        {ModuleKeys::members, SearchCategory::persons},
        {ModuleKeys::events, SearchCategory::events},
        {ModuleKeys::documents, SearchCategory::documents}};
    for (const auto& [key, category] : byKey) {
        if (permissions.checkPermission(key, m_tenantId) > 0)
            available.append(category);
    }
    return available;
}

SearchFilterMap SearchInputNotifier::_buildFilterEntriesByCategory(const QList<FieldConfSearchModel>& saved,
                                                                   const QList<FieldModel>& fields) {
    QSet<int> ids;
    for (const FieldConfSearchModel& s : saved)
        ids.insert(s.fieldId);
    // The three categories are present from the start, so each has a list even when no saved field
    // belongs to it.
    SearchFilterMap map{
        {SearchCategory::persons, {}}, {SearchCategory::documents, {}}, {SearchCategory::events, {}}};
    // Walking the fields rather than the saved choice gives the entries the order of the fields:
    // saved ids 7, 3 with fields 3, 7 yield 3, 7. A field saved twice gets one entry, and a saved
    // id without a field gets none.
    for (const FieldModel& field : fields) {
        if (ids.contains(field.id))
            map[SearchResultMapper::mapFieldToSearchCategory(field)].append(makeFilterEntry(field));
    }
    return map;
}

// --- plain operations ------------------------------------------------------

const SearchInputState* SearchInputNotifier::current() const {
    // Points into the state held now and is null while there is none. Callers finish reading
    // through it before they publish, because publishing replaces the state it points into.
    return state().hasValue() ? &state().value() : nullptr;
}

void SearchInputNotifier::openQuickResultsOverlay() {
    const SearchInputState* s = current();
    // Opening what is already open publishes nothing. A closed overlay still goes on, even if its
    // panel is the right one.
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

void SearchInputNotifier::showQuickResultsPanel() {
    const SearchInputState* s = current();
    if (!s || s->activePanel() == SearchOverlayPanel::quickResults)
        return;
    // Changes the panel alone; a closed overlay stays closed.
    publish(s->copyWith({.activePanel = SearchOverlayPanel::quickResults}));
}

void SearchInputNotifier::closeOverlay() {
    const SearchInputState* s = current();
    if (!s || !s->isOverlayOpen())
        return;
    publish(s->copyWith({.isOverlayOpen = false}));
}

void SearchInputNotifier::updateContainsFilter(SearchFilterValueRef value) {
    // Stores the value and leaves query() as it is, so the line and the filter can differ
    // afterwards. The two methods below work the same way.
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
    // Removing the row also empties its text, so adding it again starts blank. Adding keeps the
    // value that is there.
    publish(s->copyWith({.isFileContentsFilterAdded = added,
                         .fileContentsFilter = added ? s->fileContentsFilter() : emptySearchFilterValue()}));
}

// Common path for edits of the selected category's entries. The edit gets the present list and
// returns a new one, or none to publish nothing. It runs before this method returns, which is why
// the callers' lambdas may capture their arguments by reference.
void SearchInputNotifier::updateEntries(
    const std::function<std::optional<SearchFilterEntries>(const SearchFilterEntries&)>& edit) {
    const SearchInputState* s = current();
    if (!s || !s->selectedCategory())
        return;
    std::optional<SearchFilterEntries> next = edit(s->entriesOf(s->selectedCategory()));
    if (!next)
        return;
    // The map is copied and one list replaced; the entries of the other categories keep their
    // identity.
    SearchFilterMap map = s->filterEntriesByCategory();
    map[*s->selectedCategory()] = std::move(*next);
    publish(s->copyWith({.filterEntriesByCategory = std::move(map)}));
}

void SearchInputNotifier::addFilterField(const FieldModel& field) {
    updateEntries([&field](const SearchFilterEntries& entries) -> std::optional<SearchFilterEntries> {
        for (const SearchFilterEntryRef& e : entries) {
            // A field has at most one entry in the list; adding it a second time would let
            // updateFilterValue set both by the same id.
            if (e->field.id == field.id)
                return std::nullopt;
        }
        SearchFilterEntries next = entries;
        next.append(makeFilterEntry(field));
        return next;
    });
}

void SearchInputNotifier::removeFilterField(int fieldId) {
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
            // Just the entry with this id becomes a new object. The others are passed on as they
            // are and still compare equal by identity.
            for (const SearchFilterEntryRef& e : entries)
                next.append(e->field.id == fieldId ? e->copyWith(value) : e);
            return next;
        });
}

void SearchInputNotifier::_invalidateRunningRequests() {
    // Raises the three request counters, so a number remembered before this call no longer
    // matches. m_buildGeneration is left out, so a running build goes on.
    ++m_queryGeneration;
    ++m_submitGeneration;
    ++m_categoryGeneration;
}

void SearchInputNotifier::clear() {
    const SearchInputState* s = current();
    if (!s)
        return;
    // The timer and the counters come before the new state, so that work begun for the old text is
    // outdated by the time the cleared state is published.
    m_debounce.stop();
    _invalidateRunningRequests();
    SearchFilterMap map = s->filterEntriesByCategory();
    // Empties the values in all categories, not just the selected one, and keeps the entries
    // themselves, so the chosen filter rows stay.
    for (auto& [category, entries] : map) {
        for (SearchFilterEntryRef& e : entries)
            e = e->copyWith(emptySearchFilterValue());
    }
    // The typed empty optionals matter: they are an inner none, which clears the field, while a
    // plain std::nullopt would mean leaving it unchanged. The selected category, the recent
    // results and an added file-contents row are kept.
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

// --- translation with waits ------------------------------------------------

void SearchInputNotifier::_resolveQueryComboFilters(std::optional<SearchCategory> category,
                                                    SearchFilterMap map, QObject* context,
                                                    Callback<ResolvedQueryFiltersState> done) {
    // Shared because the result has to outlive this call while the lists are being loaded.
    auto result =
        std::make_shared<ResolvedQueryFiltersState>(ResolvedQueryFiltersState{std::move(map), false});
    if (!category) {
        deliver(QPointer<QObject>(context), std::move(done), std::move(*result));
        return;
    }
    // Indexing yields an empty list when the map lacks the category, and resolveFrom then delivers
    // at once.
    SearchFilterEntries entries = result->filterEntriesByCategory[*category];
    resolveFrom(result, *category, std::move(entries), 0, context, std::move(done));
}

// Walks the entries from index on and pauses at each one that needs a list; the reply resumes
// behind it. With a number, an unresolved selection list and a text, it skips 0, asks at 1,
// resumes at 2 and delivers when index reaches 3.
void SearchInputNotifier::resolveFrom(std::shared_ptr<ResolvedQueryFiltersState> result,
                                      SearchCategory category, SearchFilterEntries entries, int index,
                                      QObject* context, Callback<ResolvedQueryFiltersState> done) {
    while (index < entries.size() && !needsLookup(entries.at(index)))
        ++index;
    if (index == entries.size()) {
        // Matches collect in entries and go back into the map here, once the walk is over.
        result->filterEntriesByCategory[category] = std::move(entries);
        deliver(QPointer<QObject>(context), std::move(done), std::move(*result));
        return;
    }
    const SearchFilterEntryRef entry = entries.at(index);
    // Built before entries is moved into the callback below. The list belongs to the tenant and
    // the trimmed fieldSys, which needsLookup has found not to be blank.
    const TxtsKey listKey{m_tenantId, entry->field.fieldSys.trimmed()};
    m_scope.read(txtsProvider, listKey)
        .get(this, [this, result, category, entries = std::move(entries), index,
                    guard = QPointer<QObject>(context),
                    done = std::move(done)](Result<QList<TxtModel>> list) mutable {
            // The request hangs on this notifier, but the answer is meant for context. If that is
            // gone, the walk ends without calling done.
            if (!guard)
                return;
            const SearchFilterEntryRef entry = entries.at(index);
            const QString text = entry->value->text->trimmed();
            // A match keeps both forms: "berlin" typed for entry 7 named "Berlin" gives text
            // "berlin" and selectedId "7", the first for the line and the second for the server.
            const std::optional<int> match =
                list ? SearchQueryTranslation::matchTypedText(list.value(), text) : std::nullopt;
            // A list that cannot be had counts as no match: the text is sent
            // as typed and the filter shows as invalid.
            if (match)
                entries[index] =
                    entry->copyWith(makeFilterValue({.text = text, .selectedId = QString::number(*match)}));
            else
                result->hasInvalidQueryFilter = true;
            // Goes on behind this entry even without a match; it still needs a lookup, so resuming
            // at the same index would ask for the list forever.
            resolveFrom(result, category, std::move(entries), index + 1, guard, std::move(done));
        });
}

// Sends the request for a state and reports through done in one of two shapes: a complete search
// fills the second member of the result, a quick one the first. The state is read before the
// request goes out and not captured, so the caller need not keep it.
void SearchInputNotifier::_loadSearch(bool complete, const SearchInputState& state, QObject* context,
                                      Callback<Result<SearchLoadResult>> done) {
    SearchRepository& repository = m_scope.read(searchRepositoryProvider);
    // The server always gets the canonical line, not the text as typed.
    const core::ProtoSearchText text =
        buildProtoSearchText(SearchQueryTranslation::buildQueryFromState(state), state);
    const QList<communicator::ProtoFilter> filters =
        SearchQueryTranslation::buildProtoFiltersFromState(state);
    // Generic because the two requests answer with different types. A failure without a message
    // becomes one with an empty text.
    const auto failure = [](const auto& answer) {
        return Result<SearchLoadResult>::fail(answer.message().value_or(QString()));
    };
    if (complete) {
        repository.fetchCompleteSearch(m_tenantId, text, filters, state.selectedCategory(), context,
                                       [done, failure](RepoResult<SearchResultsByCategory> answer) {
                                           // An answer without data counts as failed even when it
                                           // reports no failure, since the code below dereferences
                                           // the data.
                                           if (answer.isFailure() || !answer.data()) {
                                               done(failure(answer));
                                               return;
                                           }
                                           QList<ResultEntry> all;
                                           for (const auto& [category, hits] : *answer.data())
                                               all.append(hits);
                                           // A complete search without hits still gives a list,
                                           // though an empty one; a quick search gives
                                           // std::nullopt there. This tells "found nothing" from
                                           // "not asked".
                                           done(Result<SearchLoadResult>::ok({{}, std::move(all)}));
                                       });
        return;
    }
    repository.fetchQuickSearch(m_tenantId, kQuickLimit, text, filters, state.selectedCategory(), context,
                                [done, failure](RepoResult<QList<ResultEntry>> answer) {
                                    if (answer.isFailure() || !answer.data()) {
                                        done(failure(answer));
                                        return;
                                    }
                                    done(Result<SearchLoadResult>::ok({*answer.data(), std::nullopt}));
                                });
}

const Family<SearchInputNotifier, SearchInputKey> inputSearchProvider{
    QStringLiteral("inputSearchProvider"), [](AppScope& scope, const SearchInputKey& key) {
        // The constructor starts the first build, so a new notifier needs no further call to begin
        // loading.
        return std::make_unique<SearchInputNotifier>(scope, key);
    }};

} // namespace orv
