#pragma once

#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/document/presentation/drawer/document_tree_view.h"

class QLabel;

namespace orv {

class FailedLoadView;
class LoadStateView;

class ActiveTenantIdNotifier;
class DocumentDrawerCommandBarHolder;
class DocumentTreeUi;
class SuperCommandBarControllerBase;

// The left pane of the documents tab: the active tenant's folder tree. A
// progress indicator stands while no tenant is active and while the tree
// loads the first time, the failed load when that load failed. Once there
// is a tree it stays through reloads; a failed reload shows the failure as
// a row above it. The drawer bar's three folder commands act on the node
// selected at the press.
class DocumentDrawer : public QWidget {
    Q_OBJECT

public:
    explicit DocumentDrawer(AppScope& scope, QWidget* parent = nullptr);
    ~DocumentDrawer() override;

    enum class Showing { waiting, failure, tree };
    Showing showing() const;
    QLabel* failureLabel() const;
    FailedLoadView* failure() const;
    // Above the tree after a failed reload: why, wrapped to the pane, and
    // "Erneut versuchen".
    FailedLoadView* errorLine() const;
    // The tree while one is built, else null.
    DocumentTreeView* treeView() const { return m_view; }

    static QString loadFailedText(const AppLocalizations& l10n);

private:
    void followTenant();
    void showState();
    void dropView();
    void buildView();
    void wireCommandBar();
    DocumentDrawerCoordinator coordinator() const;
    std::optional<DocumentTreeNode> selectedNode() const;
    void onSelected(const DocumentTreeNode& node);
    void onTap(const DocumentTreeNode& node);

    AppScope& m_scope;
    ActiveTenantIdNotifier& m_tenant;
    std::optional<int> m_tenantId;
    QPointer<DocumentTreeUi> m_tree;
    Watch<DocumentDrawerCommandBarHolder> m_bar;
    QPointer<SuperCommandBarControllerBase> m_wired;
    LoadStateView* m_state;
    QPointer<DocumentTreeView> m_view;
};

} // namespace orv
