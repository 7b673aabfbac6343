#include "modules/member/presentation/shell/members_drawer.h"

#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/navigation/route_links.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/theme/device_type.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/member/presentation/common/member_page_texts.h"
#include "modules/member/state/members_drawer_notifier.h"

namespace orv {

SearchInputKey membersSearchKey(AppScope& scope, int tenantId) {
    QString location;
    if (const Navigator* navigator = navigatorOf(scope); navigator && navigator->current())
        location = navigator->current()->location;
    return {SearchFamilyKey::fromContext(location, scope.read(deviceTypeProvider)), tenantId};
}

void clearMembersSearch(AppScope& scope, int tenantId) {
    const SearchInputKey key = membersSearchKey(scope, tenantId);
    // Only a search the user has; none is made for this.
    if (SearchInputNotifier* search = scope.existing(inputSearchProvider, key))
        search->clear();
}

MembersDrawer::MembersDrawer(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(activeTenantIdProvider)),
      m_stack(new LoadStateView(scope, &MemberPageTexts::loadFailed, this)) {
    setObjectName(QStringLiteral("membersDrawer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_stack);
    // The tenant holder lives in the scope, which outlives the drawer.
    connect(&m_tenant, &StateHolder::changed, this, &MembersDrawer::followTenant);
    followTenant();
}

void MembersDrawer::followTenant() {
    if (m_drawer)
        m_drawer->disconnect(this);
    m_drawer = nullptr;
    if (const std::optional<int> tenantId = m_tenant.state()) {
        m_drawer = &m_scope.read(membersDrawerProvider, *tenantId);
        connect(m_drawer, &StateHolder::changed, this, &MembersDrawer::showState);
    }
    showState();
}

void MembersDrawer::showState() {
    if (!m_drawer) {
        m_stack->showProgress();
        return;
    }
    const AsyncValue<MembersDrawerState>& state = m_drawer->state();
    // A reload shows its progress: the old tree is not there to be used,
    // nor beside a failure.
    const std::optional<MembersDrawerState> value =
        state.hasValue() ? state.valueOrNull() : std::optional<MembersDrawerState>();
    if (!value || !value->treeController) {
        m_stack->showProgress();
        if (state.hasError())
            m_stack->showFailure(state.failure());
        return;
    }
    MembersTreeController* controller = value->treeController.get();
    if (!m_tree) {
        m_tree = new MembersTreeView(
            {.controller = controller,
             .onNodeSelected =
                 [this](const SuperTreeNode<MembersTreeNodeTypes>& node) { nodeSelected(node); },
             .onNodeTap = [this](const SuperTreeNode<MembersTreeNodeTypes>&) { nodeTapped(); }},
            this);
        m_stack->addPage(m_tree);
    } else if (m_tree->controller() != controller) {
        m_tree->setController(controller);
    }
    m_stack->showPage(m_tree);
}

void MembersDrawer::nodeSelected(const SuperTreeNode<MembersTreeNodeTypes>& node) {
    if (!m_drawer)
        return;
    const AsyncValue<MembersDrawerState>& state = m_drawer->state();
    const std::optional<MembersDrawerState> current =
        state.hasValue() ? state.valueOrNull() : state.previousValue();
    if (current && current->selectedNodeId == node.id() && current->selectedNodeType == node.type())
        return;
    m_drawer->setSelectedNode(node, node.title());
    clearMembersSearch(m_scope, m_drawer->tenantId());
}

void MembersDrawer::nodeTapped() {
    // A tap on the group the list shows under a search is not a new
    // selection (the tree reports none): the list goes back to the group,
    // and the search field with it (a new selection has cleared it already).
    if (!m_drawer)
        return;
    const SearchInputNotifier* search =
        m_scope.existing(inputSearchProvider, membersSearchKey(m_scope, m_drawer->tenantId()));
    if (search && search->state().hasValue() &&
        (search->state().value().hasCommittedSearch() || !search->state().value().query().isEmpty()))
        clearMembersSearch(m_scope, m_drawer->tenantId());
}

} // namespace orv
