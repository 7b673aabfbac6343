#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "modules/worktime/models/worktime_tree_node_type.h"
#include "shared/controls/tree/widgets/super_tree_view.h"

class QVBoxLayout;

namespace orv {

class ActiveTenantIdNotifier;
class WorktimeTreeUi;

// The route of a section: "worktime_actions", "worktime_work", ...
QString worktimeSectionRoute(WorktimeTreeNodeType type);

// The module's drawer: the four sections as a flat tree. Choosing one
// records it for the main bar and opens its page while a section page is
// on screen; the selection made when the tree is built (the capture
// section) is reported once it is shown. Shown again over a section page
// after its tree was made anew, it selects that page's section.
class WorkTimeDrawer : public QWidget {
    Q_OBJECT

public:
    explicit WorkTimeDrawer(AppScope& scope, QWidget* parent = nullptr);
    ~WorkTimeDrawer() override;

    // Null while there is no tenant.
    SuperTreeView<WorktimeTreeNodeType>* tree() const { return m_tree; }

protected:
    void showEvent(QShowEvent* event) override;

private:
    void bindTenant();
    void refresh();
    void clearBody();

    AppScope& m_scope;
    ActiveTenantIdNotifier& m_tenant;
    std::optional<int> m_boundTenant;
    bool m_bound = false;
    Watch<WorktimeTreeUi> m_state;
    QVBoxLayout* m_column;
    QPointer<QWidget> m_body;
    SuperTreeView<WorktimeTreeNodeType>* m_tree = nullptr;
};

} // namespace orv
