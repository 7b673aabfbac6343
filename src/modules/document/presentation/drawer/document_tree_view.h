#pragma once

#include <functional>
#include <optional>

#include "modules/document/presentation/drawer/document_drawer_coordinator.h"
#include "modules/document/services/drawer/document_tree_context_menu_data_source.h"
#include "shared/controls/tree/widgets/super_tree_view.h"

class QMimeData;

namespace orv {

// The documents drawer's tree over the tenant's tree controller: no check
// boxes, the node menu of DocumentTreeContextMenuDataSource, folders that
// drag onto other nodes, and result rows and desktop files and folders
// dropped on any node. What happens is the handlers' to decide.
class DocumentTreeView : public SuperTreeView<DocumentTreeNodeType, DocumentTreeContextMenuAction> {
public:
    using Key = SuperNodeKey<DocumentTreeNodeType>;

    struct Handlers {
        std::function<void(const DocumentTreeNode&, DocumentTreeContextMenuAction)> onContextMenuAction{};
        std::function<void(const DocumentTreeNode&)> onSelected{};
        std::function<void(const DocumentTreeNode&)> onTap{};
        std::function<void(const Key& moved, const Key& target)> onMove{};
        std::function<void(const DocumentTreeDropPayload&, const DocumentTreeNode&)> onDrop{};
    };

    DocumentTreeView(int tenantId, bool desktopLayout, const AppLocalizations& l10n,
                     DocumentTreeController* controller, Handlers handlers, QWidget* parent = nullptr);

    int tenantId() const { return m_tenantId; }

    // What a drop brings: a row of the result list, or the local files and
    // folders of a desktop drop; none for anything else or an empty drop.
    static std::optional<DocumentTreeDropPayload> payloadOf(const QMimeData& data);

private:
    int m_tenantId;
};

} // namespace orv
