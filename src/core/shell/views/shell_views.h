#pragma once

#include <functional>
#include <map>
#include <utility>

#include <QString>

#include "core/navigation/app_tab.h"
#include "core/scope/provider.h"

class QWidget;

namespace orv {

// What the title bar hands the search control.
struct SearchPanelArgs {
    int tenantId = 0;
    // Run when the control's panel closes (may be empty).
    std::function<void()> onPanelClosed;
};

// What the title bar hands the account and tenant menu.
struct AccountMenuArgs {
    std::function<void()> onShowAccount;
    // Closes the menu.
    std::function<void()> onClose;
};

// Makes the widgets that the shell shows but other parts of the program
// own: each module's workspace views named in the tab table (a module sets
// the factory of each role of its own tab), the title
// bar's search control and the account menu, and the search and account
// buttons of the narrow layouts' top bar. The modules and features set
// their factories when the scope is made (ResettableProviderScope's
// configure step); a view without one is a placeholder naming it.
//
// The search control's focus proxy is its input field: the shell's focus
// shortcut gives it the focus through setFocus().
class ShellViews {
public:
    using ModuleViewFactory = std::function<QWidget*(const ModuleView& view, QWidget* parent)>;
    using SearchPanelFactory = std::function<QWidget*(const SearchPanelArgs& args, QWidget* parent)>;
    using AccountMenuFactory = std::function<QWidget*(const AccountMenuArgs& args, QWidget* parent)>;
    using ButtonFactory = std::function<QWidget*(QWidget* parent)>;
    enum class TopBarButton { mobileSearch, mobileAccount };

    void setModuleView(AppTabId tab, ModuleViewRole role, ModuleViewFactory factory) {
        m_views[{tab, role}] = std::move(factory);
    }
    void setSearchPanel(SearchPanelFactory factory) { m_search = std::move(factory); }
    void setAccountMenu(AccountMenuFactory factory) { m_accountMenu = std::move(factory); }
    void setTopBarButton(TopBarButton button, ButtonFactory factory) {
        m_buttons[button] = std::move(factory);
    }

    QWidget* createModuleView(const ModuleView& view, QWidget* parent) const;
    QWidget* createSearchPanel(const SearchPanelArgs& args, QWidget* parent) const;
    QWidget* createAccountMenu(const AccountMenuArgs& args, QWidget* parent) const;
    QWidget* createTopBarButton(TopBarButton button, QWidget* parent) const;

private:
    std::map<std::pair<AppTabId, ModuleViewRole>, ModuleViewFactory> m_views;
    SearchPanelFactory m_search;
    AccountMenuFactory m_accountMenu;
    std::map<TopBarButton, ButtonFactory> m_buttons;
};

// A stand-in for a view that is not built yet: "not available yet" in the
// user's language, centred, with the name of the view it stands for.
QWidget* createViewPlaceholder(const QString& name, QWidget* parent);
// The property of a placeholder that holds the name it was made with.
inline constexpr char kViewPlaceholderName[] = "viewPlaceholderName";

extern const Provider<ShellViews> shellViewsProvider;

} // namespace orv
