#pragma once

#include <optional>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "modules/document/models/document_folder.h"
#include "modules/document/state/tree/document_tree_ui_state.h"

namespace orv {

class FoldersByTenant;

// The documents drawer tree of one tenant. Built from the tenant's folder
// list, and built again whenever that list changes, keeping expansion and
// selection by node key; the folder operations of this user change the
// tree in place. While a build waits for the list, readers get the tree so
// far marked as loading; a failed list is the error state, and the tree
// before it stays reachable through tree().
class DocumentTreeUi : public Notifier<AsyncValue<DocumentTreeUiState>> {
public:
    using Node = SuperTreeNode<DocumentTreeNodeType>;
    using Key = SuperNodeKey<DocumentTreeNodeType>;

    // Icons of the tenant nodes: blue-grey for the tenant signed in to,
    // orange for a tenant that shares folders with it.
    static constexpr char32_t churchIcon = 0xeaae;
    static constexpr quint32 activeTenantColor = 0xff607d8b;
    static constexpr quint32 sharingTenantColor = 0xffff9800;

    DocumentTreeUi(AppScope& scope, int tenantId);
    ~DocumentTreeUi() override;

    int tenantId() const { return m_tenantId; }

    // The tree to work on: the value, the one a reload shows or the last
    // one before a failure; null before the first build.
    const DocumentTreeUiState* tree() const { return m_tree ? &*m_tree : nullptr; }

    // The tree view has selected the node already.
    void setSelectedNode(const Node& node);
    // After the server added, changed, moved or deleted a folder.
    void addFolderNode(const DocumentFolder& folder);
    // Opens the folder's ancestors and selects it, as a click on it would
    // (a folder the user has just made).
    void revealFolderNode(int folderId);
    void updateFolderNode(const DocumentFolder& folder);
    // Without a parent the folder becomes a root folder of its tenant.
    void moveFolderNode(const DocumentFolder& folder, std::optional<int> newParentFolderId);
    void deleteFolderNode(const DocumentFolder& folder);

    // The tree of a folder list, with expansion and selection carried over
    // from the previous tree (none on the first build).
    static DocumentTreeUiState build(int tenantId, const QList<DocumentFolder>& folders,
                                     const DocumentTreeUiState* previous);

private:
    void foldersChanged();
    // Publishes the tree; a reload or failure in progress stays what it is.
    void publish(DocumentTreeUiState next);
    void clearResultSelection();
    static DocumentTreeUiState withSelectionOf(const DocumentTreeUiState& state);

    AppScope& m_scope;
    int m_tenantId;
    Watch<FoldersByTenant> m_folders;
    std::optional<DocumentTreeUiState> m_tree;
};

// By tenant id; kept for the scope's life once read.
extern const Family<DocumentTreeUi, int> documentTreeUiProvider;

} // namespace orv
