#pragma once

#include <memory>
#include <optional>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "modules/worktime/models/worktime_tree_node_type.h"
#include "shared/controls/tree/super_treeview_controller.h"

namespace orv {

class AppLocalizations;
class AppLocalizationsHolder;

using WorktimeTreeController = SuperTreeviewController<WorktimeTreeNodeType>;

// The drawer's tree and the section chosen in it.
struct WorktimeTreeUiState {
    // Owned by the holder; replaced with every change of language.
    WorktimeTreeController* controller = nullptr;
    std::optional<WorktimeTreeNodeType> selectedType;
};

// The module's four sections as tree nodes, titled in the given language.
QList<SuperTreeNode<WorktimeTreeNodeType>> worktimeSectionNodes(const AppLocalizations& l10n);
// The section's title in the given language.
QString worktimeSectionTitle(WorktimeTreeNodeType type, const AppLocalizations& l10n);

// One tenant's drawer tree: the four sections with the first selected. A
// change of language makes a new tree (the old one goes later) with the
// section selected before; changed() follows.
class WorktimeTreeUi : public Notifier<WorktimeTreeUiState> {
public:
    WorktimeTreeUi(AppLocalizationsHolder& l10n, int tenantId);
    ~WorktimeTreeUi() override;

    int tenantId() const { return m_tenantId; }
    void setSelectedNode(WorktimeTreeNodeType type);
    // Selects the section's node in the tree (its view reports it) and
    // records it as the selected section; nothing when it is already.
    void selectSection(WorktimeTreeNodeType type);

private:
    WorktimeTreeUiState build();

    AppLocalizationsHolder& m_l10n;
    int m_tenantId;
    std::unique_ptr<WorktimeTreeController> m_controller;
};

// Keyed by tenant id; goes when nothing watches it any more.
extern const Family<WorktimeTreeUi, int> worktimeTreeUiProvider;

} // namespace orv
