/*
 * Mirrors the documents of one folder as result entries and keeps the tenant's selected document
 * in step with them. Each change of the folder's documents arrives in documentsChanged, which
 * answers the waiting first build or publishes a new state, and then repairs the selection. The
 * second half follows the selected folder: when its key moves to another folder, the old list is
 * let go and the new one watched, and a flag derived from that list tells whether there is
 * anything to show.
 */
#include "modules/document/state/result_list/document_result_list.h"

#include "modules/document/state/result_list/document_tree_selection.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv {

namespace {

using ListState = AsyncValue<GenericResultViewState>;

// hasLoadedOnce is true although there are no entries, which tells an empty folder from one that
// has yet to load.
GenericResultViewState emptyStateOf(const ResultViewKey& key) {
    return {.hasLoadedOnce = true,
            .headerTitle = key.title,
            .results = {},
            .resultNodeType = key.nodeType,
            .selectedItem = {},
            .activeNodeId = key.nodeId};
}

} // namespace

DocumentResultList::DocumentResultList(const ResultViewKey& key, AppScope& scope)
    : BaseResultViewNotifier(key), m_scope(scope) {}

DocumentResultList::~DocumentResultList() = default;

// done is called at once when the documents already have a value or a failure; otherwise it is
// kept in m_pending until documentsChanged can answer it.
void DocumentResultList::buildForKey(const ResultViewKey& key, QObject*,
                                     Callback<Result<GenericResultViewState>> done) {
    if (key.nodeType != ResultNodeType::folder) {
        done(Result<GenericResultViewState>::ok(emptyStateOf(key)));
        return;
    }
    // Watches and connects on the first build only; a second connection would run documentsChanged
    // twice for each change.
    if (!m_documents) {
        m_documents =
            m_scope.watch(documentsByFolderProvider, DocumentsByFolderKey{key.nodeId, key.tenantId});
        // Watched, the documents outlive this list.
        QObject::connect(m_documents.get(), &StateHolder::changed, this,
                         &DocumentResultList::documentsChanged);
    }
    const AsyncValue<QList<DocumentModel>>& documents = m_documents->state();
    if (documents.hasValue())
        done(stateOf(documents.value()));
    else if (documents.hasError())
        done(Result<GenericResultViewState>::fail(documents.failure()));
    else
        m_pending = std::move(done);
}

Result<GenericResultViewState> DocumentResultList::stateOf(const QList<DocumentModel>& documents) const {
    GenericResultViewState next = emptyStateOf(key());
    next.results.reserve(documents.size());
    for (const DocumentModel& document : documents)
        next.results.append(ResultDocumentModel::fromModel(document));
    return Result<GenericResultViewState>::ok(std::move(next));
}

void DocumentResultList::documentsChanged() {
    const AsyncValue<QList<DocumentModel>>& documents = m_documents->state();
    if (documents.isLoading()) {
        // While the first build is still unanswered there is no list of this holder to mark as
        // reloading.
        if (!m_pending)
            setState(ListState::reloading(state()));
        return;
    }
    Result<GenericResultViewState> next = documents.hasValue()
                                              ? stateOf(documents.value())
                                              : Result<GenericResultViewState>::fail(documents.failure());
    // m_pending is emptied before the call, so a change arriving from within the callback takes
    // the setState path and the build is not answered twice.
    if (m_pending)
        std::exchange(m_pending, {})(std::move(next));
    else
        setState(next ? ListState::data(std::move(next).value()) : ListState::error(next.failure()));
    // Comes after the new list is handed on, so the selection is not moved ahead of it. A failed
    // load leaves the selection alone.
    if (documents.hasValue())
        repairSelection(documents.value());
}

void DocumentResultList::repairSelection(const QList<DocumentModel>& documents) {
    // Only the list the user looks at moves the selection; the key is taken
    // from the tree, so that looking here keeps no holder alive.
    const DocumentTreeUi* tree = m_scope.existing(documentTreeUiProvider, key().tenantId);
    const std::optional<ResultViewKey> selectedFolder =
        documentSelectedGroupKey(key().tenantId, tree ? tree->tree() : nullptr);
    // Also ends here when the tenant has no tree yet, since the key is then empty. Titles don't
    // count in this comparison, so a renamed folder still matches its list.
    if (!selectedFolder || !(*selectedFolder == key()))
        return;
    DocumentResultListSelection& selection =
        m_scope.read(documentResultListSelectionProvider, key().tenantId);
    // A refresh only repairs a selection; it does not make one where the user has none.
    if (!selection.state())
        return;
    const int selectedId = selection.state()->id;
    for (const DocumentModel& document : documents) {
        // A document that is still listed keeps the selection untouched, even if its other fields
        // have changed.
        if (document.id == selectedId)
            return;
    }
    // With document 7 selected and a new list of 3 and 5, the selection moves to 3; with an empty
    // list it is cleared.
    if (documents.isEmpty())
        selection.clear();
    else
        selection.select(documents.first());
}

// Edits a copy of the published state and leaves the watched documents as they are, so the next
// change of those rebuilds the list from them. With entries 4, 7 and 9, removing 7 selects 4, the
// first one left, not its neighbour 9.
void DocumentResultList::removeDocumentAndSelectNext(int documentId) {
    if (!state().hasValue())
        return;
    GenericResultViewState next = state().value();
    QList<ResultEntry> kept;
    kept.reserve(next.results.size());
    for (const ResultEntry& entry : next.results) {
        const auto* document = dynamic_cast<const ResultDocumentModel*>(entry.get());
        // Entries that are not documents have no id to compare and are kept.
        if (!document || document->model().id != documentId)
            kept.append(entry);
    }
    next.results = std::move(kept);
    next.hasLoadedOnce = true;

    const ResultDocumentModel* first = nullptr;
    for (const ResultEntry& entry : next.results) {
        if ((first = dynamic_cast<const ResultDocumentModel*>(entry.get())))
            break;
    }
    // The entry stays alive in the published list.
    setState(ListState::data(std::move(next)));
    DocumentResultListSelection& selection =
        m_scope.read(documentResultListSelectionProvider, key().tenantId);
    if (first)
        selectResult(selection, *first);
    else
        selection.clear();
}

const Family<DocumentResultList, ResultViewKey> documentResultListProvider{
    QStringLiteral("documentResultListProvider"), [](AppScope& scope, const ResultViewKey& key) {
        return BaseResultViewNotifier::create<DocumentResultList>(key, scope);
    }};

void selectResult(DocumentResultListSelection& selection, const ResultDocumentModel& entry) {
    selection.select(entry.model());
}

// The body ends by running changed, before the constructor returns. An owner that holds this
// object as a member must therefore have set up whatever its callback reads by then:
// CurrentDocument, for one, declares its key ahead of this member.
SelectedFolderResultList::SelectedFolderResultList(AppScope& scope, int tenantId, QObject* owner,
                                                   std::function<void()> changed)
    : m_scope(scope), m_owner(owner), m_changed(std::move(changed)),
      m_selectedKey(scope.watch(documentSelectedGroupKeyProvider, tenantId)) {
    QObject::connect(m_selectedKey.get(), &StateHolder::changed, m_owner, [this] { keyChanged(); });
    keyChanged();
}

SelectedFolderResultList::~SelectedFolderResultList() {
    // The callback captures this, but the connection is bound to the owner and the list may live
    // on with other watchers, so it is cut by hand. Disconnecting an unset connection does no
    // harm.
    QObject::disconnect(m_listChanged);
}

void SelectedFolderResultList::keyChanged() {
    const std::optional<ResultViewKey>& key = m_selectedKey->state();
    // The list is replaced only when the folder differs. A key that changed just its title keeps
    // the list and its connection, yet changed still runs below.
    if (!key || !m_list || !(m_list->key() == *key)) {
        QObject::disconnect(m_listChanged);
        m_list.reset();
        if (key) {
            m_list = m_scope.watch(documentResultListProvider, *key);
            m_listChanged =
                QObject::connect(m_list.get(), &StateHolder::changed, m_owner, [this] { m_changed(); });
        }
    }
    m_changed();
}

// The base gets its false first: constructing m_selected already calls follow, which reads
// state().
DocumentResultListHasResults::DocumentResultListHasResults(AppScope& scope, int tenantId)
    : Notifier(false), m_selected(scope, tenantId, this, [this] { follow(); }) {}

void DocumentResultListHasResults::follow() {
    const bool has = documentResultListHasResults(m_selected.list());
    // Publishes only when the answer flips; going from three documents to two tells watchers
    // nothing.
    if (has != state())
        setState(has);
}

bool documentResultListHasResults(const DocumentResultList* list) {
    return list && list->state().hasValue() && !list->state().value().results.isEmpty();
}

const Family<DocumentResultListHasResults, int> documentResultListHasResultsProvider{
    QStringLiteral("documentResultListHasResultsProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<DocumentResultListHasResults>(scope, tenantId);
    }};

} // namespace orv
