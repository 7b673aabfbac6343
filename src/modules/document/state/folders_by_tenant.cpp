#include "modules/document/state/folders_by_tenant.h"

#include <algorithm>

#include "modules/document/data/document_repository.h"
#include "modules/document/data/folder_child_index.h"
#include "modules/document/state/document_load.h"

namespace orv {

FoldersByTenant::FoldersByTenant(int tenantId, Loader loader)
    : AsyncNotifier(work(this, std::move(loader))), m_tenantId(tenantId) {}

FoldersByTenant::Work FoldersByTenant::work(FoldersByTenant* self, Loader loader) {
    // The answer comes after the constructor has finished, so the filter
    // sees the removals made while the load ran.
    return [self, loader = std::move(loader)](QObject* context,
                                              Callback<Result<QList<DocumentFolder>>> done) {
        loader(context, [self, done = std::move(done)](RepoResult<QList<DocumentFolder>> result) {
            Result<QList<DocumentFolder>> loaded =
                loadedOrFailure(std::move(result), QStringLiteral("Ordner konnten nicht geladen werden."));
            if (!loaded) {
                done(std::move(loaded));
                return;
            }
            done(Result<QList<DocumentFolder>>::ok(self->withoutDeletedFolders(loaded.value())));
        });
    };
}

void FoldersByTenant::removeFolder(int folderId) {
    if (m_deletedFolderIds.contains(folderId))
        return;
    m_deletedFolderIds.insert(folderId);
    m_deletedOrder.append(folderId);
    const AsyncValue<QList<DocumentFolder>>& current = state();
    if (current.hasValue()) {
        setState(AsyncValue<QList<DocumentFolder>>::data(withoutDeletedFolders(current.value())));
    } else if (const auto previous = current.previousValue()) {
        // A reload shows the list it replaces until it ends: that one must
        // not show the removed folders either.
        setState(AsyncValue<QList<DocumentFolder>>::reloading(
            AsyncValue<QList<DocumentFolder>>::data(withoutDeletedFolders(*previous))));
    }
}

QList<DocumentFolder> FoldersByTenant::withoutDeletedFolders(const QList<DocumentFolder>& folders) {
    if (m_deletedOrder.isEmpty())
        return folders;

    const auto belowRemoved = [this](const DocumentFolder& folder) {
        return folder.parentId && *folder.parentId != 0 && m_deletedFolderIds.contains(*folder.parentId);
    };
    const auto remove = [this](int id) {
        if (m_deletedFolderIds.contains(id))
            return false;
        m_deletedFolderIds.insert(id);
        m_deletedOrder.append(id);
        return true;
    };

    // A removed folder's subfolders mostly come after it in the list: one
    // pass in list order then finds them all while it copies the rest.
    QList<DocumentFolder> kept;
    kept.reserve(folders.size());
    bool grew = false;
    for (const DocumentFolder& folder : folders) {
        if (m_deletedFolderIds.contains(folder.folderId)) {
            continue;
        } else if (belowRemoved(folder)) {
            grew = remove(folder.folderId) || grew;
            continue;
        }
        kept.append(folder);
    }
    // Ids removed during the pass may reach folders the pass had kept
    // already: a subfolder listed before its parent, or one sharing a
    // removed id. Only then the closure is walked over each parent's
    // children, indexed once for the whole list.
    if (!grew || std::none_of(kept.cbegin(), kept.cend(), [&](const DocumentFolder& folder) {
            return m_deletedFolderIds.contains(folder.folderId) || belowRemoved(folder);
        }))
        return kept;

    const FolderChildIndex children(folders, [](const DocumentFolder&) { return true; });
    // The walk takes in the ids it adds, so a whole subtree closes in one
    // pass.
    for (qsizetype i = 0; i < m_deletedOrder.size(); ++i) {
        children.forEachChild(m_deletedOrder[i], [&](qsizetype child) { remove(folders[child].folderId); });
    }
    kept.clear();
    for (const DocumentFolder& folder : folders) {
        if (!m_deletedFolderIds.contains(folder.folderId))
            kept.append(folder);
    }
    return kept;
}

const Family<FoldersByTenant, int> foldersByTenantProvider{
    QStringLiteral("foldersByTenantProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<FoldersByTenant>(tenantId, [&scope, tenantId](QObject* context, auto done) {
            scope.read(documentRepositoryProvider)
                .queryStreamDocumentFoldersByTenantAsync(tenantId, context, std::move(done));
        });
    }};

} // namespace orv
