/*
 * Shows the active tenant's document tree, or progress or a failure in its place, and passes what
 * the user does in it on to the services. A change of tenant swaps the tree holder and the command
 * bar, and their later changes lead back to one method that picks what is visible. The view is
 * built once a tree exists and is discarded when the tenant or the command bar's controller
 * changes. Old connections are cut before new ones are made, so a former tenant's holder cannot
 * redraw the drawer.
 */
#include "modules/document/presentation/drawer/document_drawer.h"

#include <QLabel>
#include <QTimer>
#include <QVBoxLayout>

#include "core/components/widgets/failed_load_view.h"
#include "core/components/widgets/load_state_view.h"
#include "core/l10n/app_localizations.h"
#include "core/session/session_manager.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "features/search/services/search_family_key.h"
#include "features/search/state/search_input_notifier.h"
#include "modules/document/document_routes.h"
#include "modules/document/services/actions/document_folder_refresh.h"
#include "modules/document/services/drawer/document_drawer_commands.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv {

// Handed to the state view as a function rather than as finished text, so the wording is picked
// from the localisations passed in at the call.
QString DocumentDrawer::loadFailedText(const AppLocalizations& l10n) {
    return l10n.pick(u"Der Dokumentenbaum konnte nicht geladen werden.",
                     u"The document tree could not be loaded.",
                     u"L’arborescence des documents n’a pas pu être chargée.",
                     u"Non è stato possibile caricare l’albero dei documenti.");
}

DocumentDrawer::DocumentDrawer(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(activeTenantIdProvider)),
      m_state(new LoadStateView(scope, &DocumentDrawer::loadFailedText, this)) {
    setObjectName(QStringLiteral("documentDrawer"));
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_state);
    // The tenant holder lives in the scope, which outlives the drawer.
    connect(&m_tenant, &StateHolder::changed, this, &DocumentDrawer::followTenant);
    // Connecting a signal does not run its slot, so the tenant that is already active is taken up
    // here.
    followTenant();
}

DocumentDrawer::~DocumentDrawer() = default;

DocumentDrawer::Showing DocumentDrawer::showing() const {
    return m_state->showingAs(Showing::waiting, Showing::failure, Showing::tree);
}

QLabel* DocumentDrawer::failureLabel() const {
    return m_state->failure()->label();
}

FailedLoadView* DocumentDrawer::failure() const {
    return m_state->failure();
}

FailedLoadView* DocumentDrawer::errorLine() const {
    return m_state->failureLine();
}

// A change notice with the same tenant leaves the tree and its view alone. Going from tenant 3 to
// 5 detaches from 3, clears the pointers, drops the view and only then attaches to 5. Going from 3
// to none stops after the drop and shows progress.
void DocumentDrawer::followTenant() {
    if (m_tenantId == m_tenant.state())
        return;
    if (m_tree)
        m_tree->disconnect(this);
    if (m_bar)
        m_bar->disconnect(this);
    m_tenantId = m_tenant.state();
    m_tree = nullptr;
    m_bar = {};
    // Forgetting the wired controller makes the next tenant's controller get its callbacks.
    m_wired = nullptr;
    dropView();
    if (m_tenantId) {
        m_tree = &m_scope.read(documentTreeUiProvider, *m_tenantId);
        connect(m_tree, &StateHolder::changed, this, &DocumentDrawer::showState);
        m_bar = m_scope.watch(documentDrawerCommandBarControllerProvider, *m_tenantId);
        // A new controller comes with a change of language: the menu
        // follows it too.
        connect(m_bar.get(), &StateHolder::changed, this, [this] {
            // The view receives its localisations when it is built, so it has to go before
            // showState can build one in the new language.
            dropView();
            wireCommandBar();
            showState();
        });
        // The connection above reports only later changes, so the controller already present is
        // wired here.
        wireCommandBar();
    }
    showState();
}

void DocumentDrawer::dropView() {
    if (!m_view)
        return;
    // Another tenant's or language's tree: the old one is no longer this
    // drawer's page.
    // At once, as it holds the old tree's controller.
    m_state->showProgress();
    // The state view has switched to progress by now, so the page is not the one on show while it
    // is destroyed.
    delete m_view;
}

// Without a tree, an error shows the failure, and anything else, including no tenant, shows
// progress. With a tree the page is shown, and an error is added to it.
void DocumentDrawer::showState() {
    const DocumentTreeUiState* tree = m_tree ? m_tree->tree() : nullptr;
    if (!tree) {
        dropView();
        if (m_tree && m_tree->state().hasError())
            m_state->showFailure(m_tree->state().failure());
        else
            m_state->showProgress();
        return;
    }
    // A tree with a different controller, as after a reload, is put into the existing view instead
    // of building a new one.
    if (!m_view)
        buildView();
    else if (m_view->controller() != tree->treeController.get())
        m_view->setController(tree->treeController.get());
    m_state->showPage(m_view);
    // The tree before a failed reload stays, the failure above it.
    if (m_tree->state().hasError())
        m_state->showFailure(m_tree->state().failure());
}

// Needs a tenant and a loaded tree, as both are dereferenced unchecked. showState calls it only
// after finding a tree, and followTenant sets m_tree only together with a tenant.
void DocumentDrawer::buildView() {
    const DocumentTreeUiState* tree = m_tree->tree();
    // These callbacks are plain functions, not signal connections, so Qt does not drop them with
    // the drawer. Each one checks this pointer instead.
    const QPointer<DocumentDrawer> self(this);
    m_view = new DocumentTreeView(
        *m_tenantId, isDesktopLayout(m_scope.read(deviceTypeProvider)), BuildContextX::l10n(this),
        tree->treeController.get(),
        {
            .onContextMenuAction =
                [self](const DocumentTreeNode& node, DocumentTreeContextMenuAction action) {
                    if (self)
                        self->coordinator().handleContextMenuAction(node, action);
                },
            .onSelected =
                [self](const DocumentTreeNode& node) {
                    if (self)
                        self->onSelected(node);
                },
            .onTap =
                [self](const DocumentTreeNode& node) {
                    if (self)
                        self->onTap(node);
                },
            .onMove =
                [self](const DocumentTreeView::Key& moved, const DocumentTreeView::Key& target) {
                    // The controller is looked up at the time of the move, since the view may have
                    // been given another one since it was built.
                    if (self && self->m_tree && self->m_tree->tree())
                        self->coordinator().handleNodeMoved(moved, target,
                                                            *self->m_tree->tree()->treeController);
                },
            .onDrop =
                [self](const DocumentTreeDropPayload& payload, const DocumentTreeNode& node) {
                    if (self)
                        self->coordinator().handleExternalDrop(payload, node);
                },
        },
        m_state);
    m_state->addPage(m_view);
}

// Made afresh for each call, so it carries the current tenant and device type and need not be
// updated when they change. Without a tenant it gets 0.
DocumentDrawerCoordinator DocumentDrawer::coordinator() const {
    return DocumentDrawerCoordinator(m_scope, const_cast<DocumentDrawer*>(this), m_tenantId.value_or(0),
                                     isDesktopLayout(m_scope.read(deviceTypeProvider)));
}

std::optional<DocumentTreeNode> DocumentDrawer::selectedNode() const {
    const DocumentTreeUiState* tree = m_tree ? m_tree->tree() : nullptr;
    const std::optional<DocumentTreeNode::Key> key = tree ? tree->selectedKey() : std::nullopt;
    return key ? tree->treeController->getNode(*key) : std::nullopt;
}

void DocumentDrawer::wireCommandBar() {
    DocumentDrawerCommandBarController* controller = m_bar->controller();
    if (m_wired == controller)
        return;
    // Noted before the timer fires, so a second call for the same controller in the meantime does
    // not queue the wiring twice.
    m_wired = controller;
    // After the frame in which the controller came; each gets its callbacks once.
    QTimer::singleShot(0, this, [this, guard = QPointer<SuperCommandBarControllerBase>(controller)] {
        if (!guard || guard->isDisposed())
            return;
        // The guard holds the base type, but it was made from a
        // DocumentDrawerCommandBarController, so the cast is exact.
        auto* target = static_cast<DocumentDrawerCommandBarController*>(guard.data());
        // Turns a coordinator method into a command callback. The selected node is read when the
        // command runs, not when it is wired, and without a selection nothing happens.
        const auto onSelected = [this](void (DocumentDrawerCoordinator::*operation)(const DocumentTreeNode&)
                                           const) {
            return [self = QPointer<DocumentDrawer>(this), operation] {
                if (!self)
                    return;
                if (const std::optional<DocumentTreeNode> node = self->selectedNode())
                    (self->coordinator().*operation)(*node);
            };
        };
        target->setCallbackOnAction(DocumentDrawerCommandKey::addFolder,
                                    onSelected(&DocumentDrawerCoordinator::addFolder));
        target->setCallbackOnAction(DocumentDrawerCommandKey::renameFolder,
                                    onSelected(&DocumentDrawerCoordinator::renameFolder));
        target->setCallbackOnAction(DocumentDrawerCommandKey::removeFolder,
                                    onSelected(&DocumentDrawerCoordinator::deleteFolder));
    });
}

void DocumentDrawer::onSelected(const DocumentTreeNode& node) {
    const DocumentTreeUiState* tree = m_tree ? m_tree->tree() : nullptr;
    if (!tree || !m_tenantId)
        return;
    // Both id and type must match: a folder with id 7 and a node of another type with id 7 are
    // different selections. Selecting the same node again keeps the search text.
    if (tree->selectedNodeId == int(node.id()) && tree->selectedNodeType == node.type())
        return;
    m_tree->setSelectedNode(node);
    // Another folder: the search of the old one no longer applies. The
    // tab's search is kept under its path, as the result view reads it.
    const SearchInputKey key{
        SearchFamilyKey::fromContext(documentsResultPath(), m_scope.read(deviceTypeProvider)), *m_tenantId};
    // A null result means there is no search under this key, and so nothing to clear.
    if (SearchInputNotifier* search = m_scope.existing(inputSearchProvider, key))
        search->clear();
}

// Unlike onSelected, this has no check for an unchanged node, so tapping the selected folder again
// still refreshes its documents. The empty callback means that the drawer does nothing when the
// refresh reports back.
void DocumentDrawer::onTap(const DocumentTreeNode& node) {
    if (node.type() == DocumentTreeNodeType::folder && m_tenantId)
        m_scope.read(documentFolderRefreshProvider)
            .refreshFolderDocuments(int(node.id()), *m_tenantId, this, [](Unit) {});
}

} // namespace orv
