#pragma once

#include <functional>

#include <QList>
#include <QSet>

#include "core/grpc/repo_result.h"
#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "modules/document/models/document_folder.h"

namespace orv {

// Every folder of one tenant, the source of the documents drawer tree.
// Loads when made; reload() (and a read while it holds an error) loads
// again in place. Folders removed here (a pushed deletion) stay out of
// every later load of this holder, with all their descendants; the
// holder forgets them only when it goes, after its last watcher.
class FoldersByTenant : public AsyncNotifier<QList<DocumentFolder>> {
public:
    // Runs the folder query of the holder's tenant.
    using Loader = std::function<void(QObject* context, Callback<RepoResult<QList<DocumentFolder>>> done)>;

    FoldersByTenant(int tenantId, Loader loader);

    int tenantId() const { return m_tenantId; }

    // Loads again; the list so far stays visible meanwhile, and a failure
    // becomes the error state.
    void reload() { refresh(); }

    // Hides the folder and its descendants, now and in every later load; a
    // load still running is filtered when it finishes. An id seen before
    // changes nothing.
    void removeFolder(int folderId);

    // The folders of the list that are neither removed nor below a removed
    // one, in list order. Descendants found in this list are remembered as
    // removed too. Linear in the list's length.
    QList<DocumentFolder> withoutDeletedFolders(const QList<DocumentFolder>& folders);

private:
    static Work work(FoldersByTenant* self, Loader loader);

    int m_tenantId;
    // Only grows; in the order the ids were added, which is the order the
    // closure over descendants walks them.
    QList<int> m_deletedOrder;
    QSet<int> m_deletedFolderIds;
};

// By tenant id. Watch it: it goes after its last watcher.
extern const Family<FoldersByTenant, int> foldersByTenantProvider;

} // namespace orv
