#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>

#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "modules/document/services/actions/document_actions_settings.h"

namespace orv {

class AppScope;

// Brings a folder's documents up to date with the server on the user's
// request, sharing one folder-tree reload per tenant among the folders
// that ask meanwhile.
class DocumentFolderRefresh : public QObject {
    Q_OBJECT

public:
    DocumentFolderRefresh(AppScope& scope, DocumentActionsSettings settings, QObject* parent = nullptr);
    ~DocumentFolderRefresh() override;

    // Reloads the tenant's folder tree (one reload per tenant at a time)
    // and, when the folder is still the one shown in the active tenant, its
    // documents; a second call for the same folder while one runs returns
    // at once.
    void refreshFolderDocuments(int folderId, int tenantId, QObject* context, Callback<Unit> done);

private:
    struct TreeReload;
    // Reloads the tenant's folders and waits for the tree built from them;
    // failures are swallowed.
    void _reloadFolderTree(int tenantId, std::function<void()> finished);
    void finishFolderRefresh(int folderId, int tenantId, std::optional<int> snapshot);

    AppScope& m_scope;
    DocumentActionsSettings m_settings;
    QSet<QPair<int, int>> _refreshingFolders;             // (folder, tenant)
    QHash<int, std::shared_ptr<TreeReload>> _treeReloads; // by tenant
};

extern const Provider<DocumentFolderRefresh> documentFolderRefreshProvider;

} // namespace orv
