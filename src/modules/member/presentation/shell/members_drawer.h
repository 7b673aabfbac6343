#pragma once

#include <QPointer>
#include <QWidget>

#include "core/scope/state_holder.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/member/models/members_tree_node_types.h"
#include "shared/controls/tree/widgets/super_tree_view.h"

namespace orv {

class LoadStateView;
class AppScope;
class MembersDrawerNotifier;

using MembersTreeView = SuperTreeView<MembersTreeNodeTypes>;

// The key of the tenant's global search where the members tab is shown.
SearchInputKey membersSearchKey(AppScope& scope, int tenantId);

// Empties the tenant's global search (when it has one), so that the result
// pane shows the selected group's list again.
void clearMembersSearch(AppScope& scope, int tenantId);

// The group tree of the active tenant's members drawer: a progress
// indicator while the tree loads (a reload too), the load-failure text
// with its cause and the offer to load again after a failed load, else the tree (no check boxes, moves, drops
// or menus). A tap on another node selects it and clears the search; the repeat of the current selection does
// nothing.
class MembersDrawer : public QWidget {
    Q_OBJECT

public:
    explicit MembersDrawer(AppScope& scope, QWidget* parent = nullptr);

    // Null until a tree is shown.
    MembersTreeView* tree() const { return m_tree; }

private:
    void followTenant();
    void showState();
    void nodeSelected(const SuperTreeNode<MembersTreeNodeTypes>& node);
    void nodeTapped();

    AppScope& m_scope;
    Notifier<std::optional<int>>& m_tenant;
    QPointer<MembersDrawerNotifier> m_drawer;
    LoadStateView* m_stack;
    MembersTreeView* m_tree = nullptr;
};

} // namespace orv
