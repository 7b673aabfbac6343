#pragma once

#include <memory>
#include <optional>
#include <utility>

#include <QString>

#include "modules/document/state/tree/document_tree_node_type.h"
#include "shared/controls/tree/super_treeview_controller.h"

namespace orv {

using DocumentTreeController = SuperTreeviewController<DocumentTreeNodeType>;

// One argument of a copy: left out keeps the field, given (a value or
// std::nullopt) replaces it, so a field can be cleared on purpose.
template <class T> class FieldChange {
public:
    FieldChange() = default;
    FieldChange(std::nullopt_t) : m_given(true) {}
    FieldChange(T value) : m_given(true), m_value(std::move(value)) {}
    FieldChange(std::optional<T> value) : m_given(true), m_value(std::move(value)) {}

    std::optional<T> applyTo(const std::optional<T>& old) const { return m_given ? m_value : old; }

private:
    bool m_given = false;
    std::optional<T> m_value;
};

// The documents drawer of one tenant: its tree and what is selected in it.
struct DocumentTreeUiState {
    // Shared by every state the node operations derive; a full build makes
    // a new one.
    std::shared_ptr<DocumentTreeController> treeController;
    std::optional<int> selectedNodeId{};
    // The root folder that holds the selected folder; none for a tenant.
    std::optional<int> selectedRootFolderId{};
    std::optional<QString> selectedNodeTitle{};
    std::optional<DocumentTreeNodeType> selectedNodeType{};

    struct Changes {
        FieldChange<QString> title{};
        FieldChange<int> selectedNodeId{};
        FieldChange<int> selectedRootFolderId{};
        FieldChange<DocumentTreeNodeType> selectedNodeType{};
    };
    DocumentTreeUiState copyWith(const Changes& c) const {
        return {treeController, c.selectedNodeId.applyTo(selectedNodeId),
                c.selectedRootFolderId.applyTo(selectedRootFolderId), c.title.applyTo(selectedNodeTitle),
                c.selectedNodeType.applyTo(selectedNodeType)};
    }

    // The selected node's key, when both id and kind are set.
    std::optional<SuperNodeKey<DocumentTreeNodeType>> selectedKey() const {
        if (!selectedNodeId || !selectedNodeType)
            return std::nullopt;
        return SuperNodeKey<DocumentTreeNodeType>{*selectedNodeId, *selectedNodeType};
    }
};

} // namespace orv
