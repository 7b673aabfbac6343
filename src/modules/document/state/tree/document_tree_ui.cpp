/*
 * Keeps a tenant's drawer tree in step with its folder list. A change of the watched list goes
 * through foldersChanged, which has build make a new tree and carry expansion and selection over
 * by node key. The folder operations instead change the existing controller in place and hand a
 * state to publish, which notifies readers. Copies of the state share that controller, so it is
 * changed before publishing. m_tree holds the latest tree through reloads and failures; before the
 * first build the operations return without doing anything.
 */
#include "modules/document/state/tree/document_tree_ui.h"

#include <QHash>
#include <QSet>

#include "modules/document/models/tenant_info.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/tree/document_result_list_selection.h"
#include "modules/document/state/tree/document_treeview_mapper.h"

namespace orv {

namespace {

using State = AsyncValue<DocumentTreeUiState>;
using Key = DocumentTreeUi::Key;
using Node = DocumentTreeUi::Node;

// The colour alone tells the active tenant from a sharing one; the tenant record travels as the
// node's payload.
Node tenantNode(const TenantInfo& tenant) {
    return Node({.id = tenant.tenantId,
                 .title = tenant.name,
                 .icon = DocumentTreeUi::churchIcon,
                 .iconColor =
                     tenant.isActive ? DocumentTreeUi::activeTenantColor : DocumentTreeUi::sharingTenantColor,
                 .payload = QVariant::fromValue(tenant),
                 .type = DocumentTreeNodeType::tenant});
}

// The tenants of a folder list, each at its first folder: the given tenant
// first, the others in the order they appear.
QList<TenantInfo> tenantsOf(int activeTenantId, const QList<DocumentFolder>& folders) {
    QList<TenantInfo> tenants;
    QHash<int, bool> seen;
    for (const DocumentFolder& folder : folders) {
        if (seen.contains(folder.tenantId))
            continue;
        seen.insert(folder.tenantId, true);
        const bool active = folder.tenantId == activeTenantId;
        const TenantInfo tenant{folder.tenantId, folder.tenantName, active};
        // The seen check admits a tenant once, so the active one is prepended at most once and
        // stays in front. With active tenant 7, folders of tenants 3, 7, 3, 9 give 7, 3, 9.
        if (active)
            tenants.prepend(tenant);
        else
            tenants.append(tenant);
    }
    return tenants;
}

// The node with the expansion its key had in the previous tree. Few nodes
// are open, so their keys are looked up rather than each node's old self.
Node expandedAsBefore(Node node, const QSet<Key>& expanded) {
    // This only ever opens a node. One whose key is not in the set keeps the closed state the
    // mapper gave it.
    if (!expanded.isEmpty() && expanded.contains(node.key()))
        return node.copyWith({.isExpanded = true});
    return node;
}

// The previously selected key, or its nearest ancestor still in the new
// tree; parents are looked up in the previous tree.
std::optional<Key> survivingSelection(const DocumentTreeUiState& previous,
                                      const DocumentTreeController& now) {
    std::optional<Key> key = previous.selectedKey();
    // Climbs until a key exists in the new tree. If folder 12 lay in folder 5 under tenant 1 and
    // both folders are gone, the tenant's key is returned. A key unknown to the old tree as well
    // ends the climb with nothing.
    while (key && !now.getNode(*key)) {
        const std::optional<Node> old = previous.treeController->getNode(*key);
        key = old ? old->parentKey() : std::nullopt;
    }
    return key;
}

// A changed node keeps how the user left it: open or closed, selected.
Node keepingViewFlags(const Node& node, const DocumentTreeController& controller) {
    const std::optional<Node> old = controller.getNode(node.key());
    // A node the tree does not hold has no flags to keep and is returned as mapped.
    if (!old)
        return node;
    return node.copyWith({.isExpanded = old->isExpanded(), .isSelected = old->isSelected()});
}

} // namespace

DocumentTreeUi::DocumentTreeUi(AppScope& scope, int tenantId)
    : m_scope(scope), m_tenantId(tenantId), m_folders(scope.watch(foldersByTenantProvider, tenantId)) {
    // The folder list was made before this holder and, watched, outlives it.
    connect(m_folders.get(), &StateHolder::changed, this, &DocumentTreeUi::foldersChanged);
    // The list may already hold a value or a failure, and the signal reports later changes only,
    // so the present state is taken over here.
    foldersChanged();
}

// Defined here because the header only forward-declares FoldersByTenant, which must be complete
// where the watch member is destroyed.
DocumentTreeUi::~DocumentTreeUi() = default;

void DocumentTreeUi::foldersChanged() {
    const AsyncValue<QList<DocumentFolder>>& folders = m_folders->state();
    // m_tree is left alone on failure, so tree() still gives the last one and a later successful
    // load can carry its expansion and selection over.
    if (folders.hasError()) {
        setState(State::error(folders.failure()));
        return;
    }
    if (folders.isLoading()) {
        setState(m_tree ? State::reloading(State::data(*m_tree)) : State::loading());
        return;
    }
    const bool hadTree = m_tree.has_value();
    const std::optional<Key> before = hadTree ? m_tree->selectedKey() : std::nullopt;
    // build reads the old tree through the pointer from tree(), and the assignment replaces it
    // only after build has returned. The selected key was copied beforehand for the same reason.
    m_tree = build(m_tenantId, folders.value(), tree());
    // The result list belongs to the selected node, so its selection goes when the rebuild had to
    // move to another node. The first build has nothing to compare with and clears nothing.
    if (hadTree && m_tree->selectedKey() != before)
        clearResultSelection();
    setState(State::data(*m_tree));
}

DocumentTreeUiState DocumentTreeUi::build(int tenantId, const QList<DocumentFolder>& folders,
                                          const DocumentTreeUiState* previous) {
    const DocumentTreeController* old = previous ? previous->treeController.get() : nullptr;
    const QList<TenantInfo> tenants = tenantsOf(tenantId, folders);
    QSet<Key> expanded;
    if (old) {
        const QList<Key> keys = old->expandedKeys();
        expanded = QSet<Key>(keys.cbegin(), keys.cend());
    }

    QList<Node> nodes;
    nodes.reserve(tenants.size() + folders.size());
    for (const TenantInfo& tenant : tenants)
        nodes.append(expandedAsBefore(tenantNode(tenant), expanded));
    for (const DocumentFolder& folder : folders)
        nodes.append(expandedAsBefore(DocumentTreeviewMapper::mapDocumentFolderToTreeNode(folder), expanded));

    auto controller = std::make_shared<DocumentTreeController>();
    // Drops every folder whose parent is not in the list, with its subtree.
    controller->initializeNodes(nodes);

    // The earlier selection wins when it or an ancestor survives. Otherwise, as on the first
    // build, the active tenant is opened and selected.
    const std::optional<Key> kept = previous ? survivingSelection(*previous, *controller) : std::nullopt;
    const Key activeTenant{tenantId, DocumentTreeNodeType::tenant};
    if (kept) {
        controller->selectNode(*kept);
    } else if (const std::optional<Node> tenant = controller->getNode(activeTenant)) {
        // Toggling an open node would close it, hence the test.
        if (!tenant->isExpanded())
            controller->toggleExpanded(activeTenant);
        controller->selectNode(activeTenant);
        // The tenant is selected first and its first child asked for afterwards; withSelectionOf
        // then reads whichever node the controller ended on.
        controller->selectFirstChildOf(activeTenant);
    }
    return withSelectionOf(DocumentTreeUiState{.treeController = std::move(controller)});
}

// Copies the controller's selection into the plain fields of the state, which selectedKey and the
// readers use. Call it after the controller's selection has changed, or the two disagree.
DocumentTreeUiState DocumentTreeUi::withSelectionOf(const DocumentTreeUiState& state) {
    const std::optional<Node> selected = state.treeController->selectedNode();
    // An explicit std::nullopt clears a field, whereas leaving it out of the changes would keep
    // the old value.
    if (!selected)
        return state.copyWith({.title = std::nullopt,
                               .selectedNodeId = std::nullopt,
                               .selectedRootFolderId = std::nullopt,
                               .selectedNodeType = std::nullopt});
    // Stays empty for a tenant node. Passed on as an empty optional it still counts as given, so
    // the root folder of an earlier selection is cleared.
    std::optional<int> rootFolder;
    if (selected->type() == DocumentTreeNodeType::folder && selected->sectionRootId())
        rootFolder = int(*selected->sectionRootId());
    return state.copyWith({.title = selected->title(),
                           .selectedNodeId = int(selected->id()),
                           .selectedRootFolderId = rootFolder,
                           .selectedNodeType = selected->type()});
}

void DocumentTreeUi::publish(DocumentTreeUiState next) {
    m_tree = std::move(next);
    // The kind of the current state is kept, because an edit of the tree neither ends a reload nor
    // cures a failure. In the error case the changed tree is reached through tree().
    if (state().hasError())
        setState(State::error(state().failure()));
    else if (state().isLoading())
        setState(State::reloading(State::data(*m_tree)));
    else
        setState(State::data(*m_tree));
}

void DocumentTreeUi::clearResultSelection() {
    // Read by this tenant's id, so the selections of other tenants are untouched.
    m_scope.read(documentResultListSelectionProvider, m_tenantId).clear();
}

void DocumentTreeUi::setSelectedNode(const Node& node) {
    if (!m_tree)
        return;
    // The result selection is dropped even when the same node is passed again; the fields below
    // come from the given node, not from the controller.
    clearResultSelection();
    std::optional<int> rootFolder;
    if (node.type() == DocumentTreeNodeType::folder && node.sectionRootId())
        rootFolder = int(*node.sectionRootId());
    publish(m_tree->copyWith({.title = node.title(),
                              .selectedNodeId = int(node.id()),
                              .selectedRootFolderId = rootFolder,
                              .selectedNodeType = node.type()}));
}

void DocumentTreeUi::addFolderNode(const DocumentFolder& folder) {
    if (!m_tree)
        return;
    m_tree->treeController->addNode(DocumentTreeviewMapper::mapDocumentFolderToTreeNode(folder));
    // The controller was changed in place, so the state's fields are the same as before;
    // publishing hands them on with the changed tree.
    publish(*m_tree);
}

void DocumentTreeUi::revealFolderNode(int folderId) {
    if (!m_tree)
        return;
    DocumentTreeController& controller = *m_tree->treeController;
    const Key key{folderId, DocumentTreeNodeType::folder};
    const std::optional<Node> node = controller.getNode(key);
    if (!node)
        return;
    // Walks from the folder's parent up to the top and opens what is closed. Open ancestors are
    // skipped, since toggling would close them.
    for (std::optional<Key> up = node->parentKey(); up;) {
        const std::optional<Node> parent = controller.getNode(*up);
        if (!parent)
            break;
        if (!parent->isExpanded())
            controller.toggleExpanded(*up);
        up = parent->parentKey();
    }
    controller.selectNode(key);
    // Fetched again because the earlier copy was taken before the node was selected.
    // setSelectedNode then clears the result list and publishes.
    setSelectedNode(*controller.getNode(key));
}

void DocumentTreeUi::updateFolderNode(const DocumentFolder& folder) {
    if (!m_tree)
        return;
    DocumentTreeController& controller = *m_tree->treeController;
    // The mapper returns a closed, unselected node, so the flags in the tree are put back before
    // the replacement; without that a rename would fold the folder up.
    controller.updateNode(
        keepingViewFlags(DocumentTreeviewMapper::mapDocumentFolderToTreeNode(folder), controller));
    const Key key{folder.folderId, DocumentTreeNodeType::folder};
    // The title is also kept in the state and must follow a rename of the selected folder. Its id
    // and kind are the key itself and stay.
    if (m_tree->selectedKey() == key)
        publish(m_tree->copyWith({.title = folder.name}));
    else
        publish(*m_tree);
}

void DocumentTreeUi::moveFolderNode(const DocumentFolder& folder, std::optional<int> newParentFolderId) {
    if (!m_tree)
        return;
    DocumentTreeController& controller = *m_tree->treeController;
    const Key key{folder.folderId, DocumentTreeNodeType::folder};
    // Without a new parent the folder hangs under the node of its own tenant.
    const Key parent = newParentFolderId ? Key{*newParentFolderId, DocumentTreeNodeType::folder}
                                         : Key{folder.tenantId, DocumentTreeNodeType::tenant};
    controller.moveNode(parent, key);
    // The node's own parent must agree with where it now hangs.
    DocumentFolder moved = folder;
    // The mapper derives parent key and colour from parentId, so the copy needs the new value
    // before it is mapped.
    moved.parentId = newParentFolderId;
    controller.updateNode(
        keepingViewFlags(DocumentTreeviewMapper::mapDocumentFolderToTreeNode(moved), controller));
    // The selection may now lie below another root folder.
    const std::optional<Key> selected = m_tree->selectedKey();
    const std::optional<Node> node = selected ? controller.getNode(*selected) : std::nullopt;
    // This concerns the selected node, which need not be the moved one. If folder 9 is selected
    // inside folder 8, and 8 moves from root folder 3 to root folder 5, the stored root changes
    // from 3 to 5.
    if (node && node->type() == DocumentTreeNodeType::folder && node->sectionRootId()) {
        // A named change: GCC's optimiser took the other fields of a braced
        // temporary for uninitialised reads.
        DocumentTreeUiState::Changes change;
        change.selectedRootFolderId = int(*node->sectionRootId());
        publish(m_tree->copyWith(change));
    } else {
        publish(*m_tree);
    }
}

void DocumentTreeUi::deleteFolderNode(const DocumentFolder& folder) {
    if (!m_tree)
        return;
    DocumentTreeController& controller = *m_tree->treeController;
    const Key key{folder.folderId, DocumentTreeNodeType::folder};
    const std::optional<Node> node = controller.getNode(key);
    // Read before the deletion, after which the folder's node can no longer be asked for its
    // parent.
    const std::optional<Key> parent = node ? node->parentKey() : std::nullopt;
    const std::optional<Key> selected = m_tree->selectedKey();

    const QList<Key> removed = controller.deleteSubtree(key);
    // The removed keys cover the whole subtree, so a selected descendant counts as well. A
    // selection outside it stays untouched, as does the result list.
    if (!selected || !removed.contains(*selected)) {
        publish(*m_tree);
        return;
    }
    // Selection falls back to the parent of the deleted folder, or to nothing when there is none
    // in the tree.
    if (parent && controller.getNode(*parent))
        controller.selectNode(*parent);
    else
        controller.clearSelection();
    clearResultSelection();
    publish(withSelectionOf(*m_tree));
}

const Family<DocumentTreeUi, int> documentTreeUiProvider{
    QStringLiteral("documentTreeUiProvider"),
    [](AppScope& scope, const int& tenantId) { return std::make_unique<DocumentTreeUi>(scope, tenantId); }};

} // namespace orv
