#pragma once

#include <QPointer>
#include <QWidget>

#include "modules/event/mappers/events_treeview_mapper.h"
#include "shared/controls/tree/widgets/super_tree_view.h"

class QLabel;

namespace orv {

class LoadStateView;

class ModuleTenantNotifier;
class AppScope;
class EventsDrawerNotifier;

using EventsTreeView = SuperTreeView<EventTreeNodeTypes>;

// The events drawer of the active tenant: the tree of tenant, addresses and
// rooms. A tap filters the calendar by the node outside overlay mode; in
// overlay mode the tree shows check boxes, whose marks the drawer holder
// keeps in line up the tree. While the overlay is being saved the tree
// takes no pointer input. A progress indicator stands while no tenant is
// active or the drawer loads, its failed load (why, and "Erneut versuchen")
// when it failed; a tree once shown stays under a failed reload.
class EventsDrawer : public QWidget {
    Q_OBJECT

public:
    explicit EventsDrawer(AppScope& scope, QWidget* parent = nullptr);

    enum class Showing { waiting, failure, tree };
    Showing showing() const;
    QLabel* failureLabel() const;
    // The tree while it is shown, else null.
    EventsTreeView* tree() const { return m_tree; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void followTenant();
    void rebuild();
    void buildTree(int tenantId, bool checkboxes);
    void onTap(const EventTreeNode& node);

    AppScope& m_scope;
    ModuleTenantNotifier& m_tenant;
    QPointer<EventsDrawerNotifier> m_drawer;
    LoadStateView* m_state = nullptr;
    QPointer<QWidget> m_page;
    QPointer<EventsTreeView> m_tree;
    int m_treeTenant = 0;
    bool m_inputBlocked = false;
};

} // namespace orv
