#pragma once

#include <optional>

#include <QList>
#include <QString>
#include <QStringList>

namespace orv {

class AppLocalizations;

// The module tabs of the main window, in table order; each tab's router
// branch is its place in that order.
enum class AppTabId { dashboard, members, events, documents, worktime, keyManagement };
// The table's last tab: the search branch follows its branch.
inline constexpr AppTabId kLastTab = AppTabId::keyManagement;

// The places of a module's workspace. The table says which of them a tab
// has; the modules' UI libraries make the widgets for their own tab (see
// ShellViews).
enum class ModuleViewRole { drawer, drawerCommandBar, mainCommandBar, resultView };

// One view of a tab with what it is created with.
struct ModuleView {
    AppTabId tab = AppTabId::dashboard;
    ModuleViewRole role = ModuleViewRole::drawer;
    // The class name of the view ("MembersDrawer"), which its placeholder
    // carries while no module makes it.
    QString name = {};
    // Where a drawer keeps its view state (scroll position) across
    // rebuilds; empty when it keeps none.
    QString storageKey = {};
    // Result views: whether choosing an entry navigates to its page.
    bool navigateOnSelect = true;

    friend bool operator==(const ModuleView&, const ModuleView&) = default;
};

// One module tab: where it leads, who may see it and what its workspace holds.
struct AppTabItem {
    AppTabId id = AppTabId::dashboard;
    // The module's route path; also where the tab opens when nothing else
    // is remembered.
    QString path;
    // Material icon glyphs while not selected and while selected.
    char16_t icon = 0;
    char16_t selectedIcon = 0;
    // The module's permission key, also the key of its ShellController.
    QString permissionKey;
    std::optional<ModuleView> drawer;
    std::optional<ModuleView> drawerCommandBar;
    std::optional<ModuleView> mainCommandBar;
    std::optional<ModuleView> resultView;
    // The module's navigation branch in the router: the tab's place in the
    // table, which the table sets.
    int branchIndex = 0;

    friend bool operator==(const AppTabItem&, const AppTabItem&) = default;
};

// The router's branches: one per tab, in table order, then the full search
// page, which has no tab.
inline constexpr int kSearchBranchIndex = int(kLastTab) + 1;
// The start of the search branch: the full search page.
inline const QString kSearchPath = QStringLiteral("/fullsearch");
inline constexpr int kBranchCount = kSearchBranchIndex + 1;

// The whole table, in tab order.
const QList<AppTabItem>& appTabs();

// Every id has an entry.
const AppTabItem& tabById(AppTabId id);
// None for the search branch and any index without a tab.
std::optional<AppTabItem> tabByBranchIndex(int branchIndex);
// The first entry with this permission key, or none.
std::optional<AppTabItem> getTabForAction(const QString& permissionKey);

// The tab's label in the language of the texts.
QString localizedTabLabel(const AppLocalizations& l10n, AppTabId id);

// The tabs a user sees in a tenant, in table order: the dashboard always,
// every other tab whose permission key is among the tenant's enabled
// modules (level above none, see enabledModulesProvider).
QList<AppTabItem> visibleTabs(const QStringList& enabledModuleKeys);

} // namespace orv
