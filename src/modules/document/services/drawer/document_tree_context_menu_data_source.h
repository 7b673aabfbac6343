#pragma once

#include <functional>
#include <optional>

#include "modules/document/state/tree/document_treeview_mapper.h"
#include "shared/controls/context_menu/super_context_menu.h"

namespace orv {

class AppLocalizations;

// The folder a node carries; none for a tenant node.
std::optional<DocumentFolder> folderOfNode(const DocumentTreeNode& node);

// The entries of the drawer tree's node menu.
enum class DocumentTreeContextMenuAction {
    newFolder,
    renameFolder,
    importFolder,
    exportFolder,
    toggleWebInternal,
    toggleWebPublic,
    manageTemplates,
    permissions,
    shareWithTenants,
    deleteFolder,
};

// The node menu of the documents drawer tree: "Neuer Ordner" on a tenant,
// the folder commands on a folder. Built anew at each opening, so the
// globes show the folder's releases as last loaded. Entries that change the
// folder are greyed without the right to write in it, the shares and
// permissions without the admin right; the server decides in the end.
class DocumentTreeContextMenuDataSource
    : public SuperContextMenuDataSource<DocumentTreeContextMenuAction, DocumentTreeNode> {
public:
    using Handler = std::function<void(const DocumentTreeNode& node, DocumentTreeContextMenuAction action)>;

    // Icon colours (ARGB).
    static constexpr quint32 kAmber = 0xffffc107;
    static constexpr quint32 kReleaseOn = 0xffb2ff59;
    static constexpr quint32 kReleaseOff = 0xfff44336;
    // Outlined and filled globes of the two web releases.
    static constexpr char32_t kGlobeOutlined = 0xe894;
    static constexpr char32_t kGlobeFilled = 0xe80b;

    DocumentTreeContextMenuDataSource(int tenantId, bool desktopLayout, const AppLocalizations& l10n,
                                      Handler handler);

    QList<SuperContextMenuAction<DocumentTreeContextMenuAction>>
    actionsForContext(const std::optional<DocumentTreeNode>& item) const override;
    void onActionSelected(const std::optional<DocumentTreeNode>& item,
                          const DocumentTreeContextMenuAction& value) override;

private:
    int m_tenantId;
    bool m_desktopLayout;
    const AppLocalizations& m_l10n;
    Handler m_handler;
};

} // namespace orv
