#pragma once

#include <optional>

#include <QWidget>

#include "core/navigation/app_tab.h"
#include "core/scope/app_scope.h"
#include "modules/key_management/models/key_model.h"

namespace orv {

class ModuleTenantNotifier;
class KeyManagementDrawerNotifier;
class KeyManagementResultView;
class MobileFloatingActionButton;
class NarrowFallbackPage;

// Key management on the narrow layouts. The root page shows the result
// list (a tapped card opens its distribution's page) under a top bar with
// the drawer sliding in, and a floating button for a new distribution of
// the selected key set while the user may write. A page below the root
// shows the main view under a bar whose back button leads to the root.
class KeyManagementMobileShell : public QWidget {
    Q_OBJECT

public:
    // child: the routed page, shown below the root only; root: whether the
    // page is the module's root page.
    KeyManagementMobileShell(AppScope& scope, const AppTabItem& tab, QWidget* child, bool root,
                             QWidget* parent = nullptr);

    NarrowFallbackPage* page() const { return m_page; }
    // Root page only.
    KeyManagementResultView* resultView() const { return m_results; }
    MobileFloatingActionButton* addButton() const { return m_addButton; }

    // The floating button's action: a draft for the selected key set, then
    // its page. Nothing without write permission.
    void addDistribution();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void bindTenant();
    void refresh();
    bool mayWrite() const;

    AppScope& m_scope;
    ModuleTenantNotifier& m_tenant;
    Watch<KeyManagementDrawerNotifier> m_state;
    NarrowFallbackPage* m_page = nullptr;
    KeyManagementResultView* m_results = nullptr;
    MobileFloatingActionButton* m_addButton = nullptr;
    // The key set selected when the shell last followed the state: the one
    // the button's draft is for.
    std::optional<KeyModel> m_selectedKey;
};

} // namespace orv
