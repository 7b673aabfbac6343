/*
 * Reloads a tenant's folder tree and then, if the user is still looking at the same folder, its
 * document list. Refreshes that arrive while a tenant's tree is reloading join that reload as
 * waiters, so several folders share one. The list is replaced only if nobody else has reloaded it
 * in the meantime.
 */
#include "modules/document/services/actions/document_folder_refresh.h"

#include "core/scope/app_scope.h"
#include "modules/document/state/document_providers.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv {

namespace {

// Calls then once the holder is not loading: at once, or after its change.
template <class Holder> void whenSettled(Holder& holder, QObject* context, std::function<void()> then) {
    if (!holder.state().isLoading()) {
        then();
        return;
    }
    // The handler needs its own connection to end it, and that exists only after connect returns,
    // hence the shared holder.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&holder, &StateHolder::changed, context, [&holder, connection, then] {
        if (holder.state().isLoading())
            return;
        // Disconnected before then runs, so a change that then sets off cannot call it a second
        // time.
        QObject::disconnect(*connection);
        then();
    });
}

} // namespace

// The folder-tree reload of one tenant and the refreshes that wait for it.
struct DocumentFolderRefresh::TreeReload {
    QList<std::function<void()>> waiters;
};

DocumentFolderRefresh::DocumentFolderRefresh(AppScope& scope, DocumentActionsSettings settings,
                                             QObject* parent)
    : QObject(parent), m_scope(scope), m_settings(std::move(settings)) {}

DocumentFolderRefresh::~DocumentFolderRefresh() = default;

void DocumentFolderRefresh::refreshFolderDocuments(int folderId, int tenantId, QObject* context,
                                                   Callback<Unit> done) {
    Callback<Unit> answer = guarded(context, std::move(done));
    const QPair<int, int> pair{folderId, tenantId};
    // The same folder and tenant are already being refreshed, so this caller is answered without
    // waiting for that refresh to finish.
    if (_refreshingFolders.contains(pair)) {
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    _refreshingFolders.insert(pair);
    // Which load of the list this refresh may replace: one that something
    // else starts meanwhile is left alone.
    std::optional<int> snapshot;
    if (auto* documents =
            m_scope.existing(documentsByFolderProvider, DocumentsByFolderKey{folderId, tenantId});
        documents && !documents->state().isLoading())
        snapshot = documents->runs();
    std::shared_ptr<TreeReload> reload = _treeReloads.value(tenantId);
    if (!reload) {
        reload = std::make_shared<TreeReload>();
        _treeReloads.insert(tenantId, reload);
        // The callback comes through postToUi, so it runs after this method has appended its
        // waiter below, even when nothing had to load.
        _reloadFolderTree(tenantId, [this, tenantId, reload] {
            if (_treeReloads.value(tenantId) == reload)
                _treeReloads.remove(tenantId);
            // The list is emptied and the map entry removed before the waiters run, so a refresh
            // started by a waiter begins a new reload.
            const QList<std::function<void()>> waiters = std::exchange(reload->waiters, {});
            for (const auto& waiter : waiters)
                waiter();
        });
    }
    reload->waiters.append([this, pair, snapshot, answer] {
        finishFolderRefresh(pair.first, pair.second, snapshot);
        // Cleared before the answer, so done may request the same folder again.
        _refreshingFolders.remove(pair);
        answer(Unit{});
    });
}

// Each check drops the list reload if the user has moved on: another tenant, no loaded tree, or
// another node selected. The run count guards the rest: with snapshot 3, a count still at 3 is
// refreshed, while 4 means another load has replaced it. Without a snapshot nothing is reloaded.
void DocumentFolderRefresh::finishFolderRefresh(int folderId, int tenantId, std::optional<int> snapshot) {
    const std::optional<int> active = m_settings.activeTenantId ? m_settings.activeTenantId() : std::nullopt;
    if (active != tenantId)
        return;
    const DocumentTreeUi* tree = m_scope.existing(documentTreeUiProvider, tenantId);
    if (!tree || tree->state().isLoading() || !tree->state().hasValue())
        return;
    const DocumentTreeUiState& state = tree->state().value();
    if (state.selectedNodeType != DocumentTreeNodeType::folder || state.selectedNodeId != folderId)
        return;
    auto* documents = m_scope.existing(documentsByFolderProvider, DocumentsByFolderKey{folderId, tenantId});
    if (snapshot && documents && !documents->state().isLoading() && documents->runs() == *snapshot)
        documents->refresh();
}

void DocumentFolderRefresh::_reloadFolderTree(int tenantId, std::function<void()> finished) {
    FoldersByTenant& folders = m_scope.read(foldersByTenantProvider, tenantId);
    // A load already under way is awaited instead of being started again.
    if (!folders.state().isLoading())
        folders.reload();
    // Folders first, then the tree: the tree's state is looked at only once the folders have
    // settled.
    whenSettled(folders, this, [this, tenantId, finished] {
        DocumentTreeUi& tree = m_scope.read(documentTreeUiProvider, tenantId);
        whenSettled(tree, this, [this, finished] { postToUi(this, finished); });
    });
}

// --- providers -----------------------------------------------------------

const Provider<DocumentFolderRefresh> documentFolderRefreshProvider{
    QStringLiteral("documentFolderRefreshProvider"), [](AppScope& scope) {
        return std::make_unique<DocumentFolderRefresh>(scope, scope.read(documentActionsSettingsProvider));
    }};

} // namespace orv
