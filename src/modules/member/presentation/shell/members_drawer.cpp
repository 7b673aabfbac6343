#include "modules/member/presentation/shell/members_drawer.h"

#include <QLabel>
#include <QStackedLayout>

#include "core/components/widgets/failed_load_view.h"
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
      m_stack(new QStackedLayout(this)), m_progress(MemberPageTexts::progressIndicator(this)),
      m_failure(new FailedLoadView(scope, this)) {
    setObjectName(QStringLiteral("membersDrawer"));
    m_stack->addWidget(m_progress);
    m_stack->addWidget(m_failure);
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
        m_stack->setCurrentWidget(m_progress);
        return;
    }
    const AsyncValue<MembersDrawerState>& state = m_drawer->state();
    // A reload shows its progress: the old tree is not there to be used.
    const std::optional<MembersDrawerState> value =
        state.hasValue() ? state.valueOrNull() : std::optional<MembersDrawerState>();
    if (!value || !value->treeController) {
        if (state.hasError())
            m_failure->setFailure(&MemberPageTexts::loadFailed, state.errorCause());
        m_stack->setCurrentWidget(state.hasError() ? static_cast<QWidget*>(m_failure) : m_progress);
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
        m_stack->addWidget(m_tree);
    } else if (m_tree->controller() != controller) {
        m_tree->setController(controller);
    }
    m_stack->setCurrentWidget(m_tree);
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
