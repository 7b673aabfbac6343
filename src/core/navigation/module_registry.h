#pragma once

#include <deque>
#include <functional>
#include <map>
#include <optional>

#include <QList>
#include <QString>

#include "core/navigation/app_tab.h"
#include "core/navigation/route.h"
#include "core/scope/provider.h"

class QWidget;

namespace orv {

class AppScope;

// Where the pages of a module's routes show its shell (the module's frame:
// drawer, command bars, result list around the page).
enum class ModuleShellRule {
    // Every page inside the shell.
    always,
    // Inside the shell while the window is at least kModuleShellMinWidth
    // wide or the location is the module's own path; else the bare page.
    wideOrOwnPath,
    // Inside the shell at the module's own path only; the module's other
    // pages are full pages of their own.
    ownPath,
};

inline constexpr int kModuleShellMinWidth = 900;

// Whether a page at path shows inside the shell of a module whose own
// path is modulePath, in a window windowWidth wide.
bool showsModuleShell(ModuleShellRule rule, int windowWidth, const QString& path, const QString& modulePath);

// What one module gives the router: its routes with their page builders,
// where its shell shows, and the work to run when its tab is activated.
// The routes belong to the navigation branch of the module's tab.
class ModuleRoutes {
public:
    // Builds the module's own page of a route (without the shell, which
    // the frame puts around it).
    using PageBuilder = std::function<QWidget*(const RouteMatch& match, QWidget* parent)>;
    // The module's start-up work for a tenant when the user switches to its
    // tab; it starts what it needs and returns.
    using ActivationWork = std::function<void(AppScope& scope, int tenantId)>;
    // Builds the module's desktop frame around child (the page) for the
    // tab; parent is the shell guard.
    using FrameBuilder = std::function<QWidget*(QWidget* parent, const AppTabItem& tab, QWidget* child)>;

    struct Route {
        QString path;
        QString name;
        PageBuilder page;
        // A page of its own outside the module's shell, whatever the rule
        // (a page the narrow layouts push over the module).
        bool fullPage = false;
    };

    explicit ModuleRoutes(AppTabId tab) : m_tab(tab) {}

    AppTabId tab() const { return m_tab; }

    // path: the tab's own path or a pattern below it, parameters after a
    // colon ("<own path>/:id"). Throws ArgumentError ("path") for a path
    // outside the tab's, which would put the page in another branch; the
    // route is then not added.
    void add(QString path, QString name, PageBuilder page);
    // A route whose page shows outside the module's shell; the same rule.
    void addFullPage(QString path, QString name, PageBuilder page);
    void setShellRule(ModuleShellRule rule) { m_shellRule = rule; }
    void setOnActivated(ActivationWork work) { m_onActivated = std::move(work); }
    // A frame of the module's own instead of the tab's workspace as the
    // shell's view factories make it.
    void setDesktopFrame(FrameBuilder frame) { m_desktopFrame = std::move(frame); }
    // The module's own frame on the narrow device classes instead of the
    // narrow fallback page.
    void setMobileFrame(FrameBuilder frame) { m_mobileFrame = std::move(frame); }
    // False: the module's shell shows whatever the tenant and the user's
    // permissions for the tab's key.
    void setShellChecksAccess(bool checks) { m_shellChecksAccess = checks; }

    const QList<Route>& routes() const { return m_routes; }
    ModuleShellRule shellRule() const { return m_shellRule; }
    const ActivationWork& onActivated() const { return m_onActivated; }
    const FrameBuilder& desktopFrame() const { return m_desktopFrame; }
    const FrameBuilder& mobileFrame() const { return m_mobileFrame; }
    bool shellChecksAccess() const { return m_shellChecksAccess; }

private:
    void append(Route route);

    AppTabId m_tab;
    QList<Route> m_routes;
    ModuleShellRule m_shellRule = ModuleShellRule::always;
    ActivationWork m_onActivated;
    FrameBuilder m_desktopFrame;
    FrameBuilder m_mobileFrame;
    bool m_shellChecksAccess = true;
};

// What the modules' registration steps give the router and the frame,
// filled where the scope is made (ResettableProviderScope's configure
// step). The router checks the names (a name given twice fails at start).
class ModuleRegistry {
public:
    // The entry of the module of a tab, made on first use.
    ModuleRoutes& module(AppTabId tab);
    const ModuleRoutes* find(AppTabId tab) const;

    // In the order the modules registered.
    const std::deque<ModuleRoutes>& modules() const { return m_modules; }

    // Every route of every module, each with its module's branch, then the
    // search branch's routes.
    QList<RouteDef> routes() const;
    // The module and route of a route name; none for a name no module gave.
    std::optional<std::pair<const ModuleRoutes*, const ModuleRoutes::Route*>>
    routeNamed(const QString& name) const;

    // A route of the search branch, which belongs to no tab: its page comes
    // whole from page, shell included.
    void addSearchRoute(QString path, QString name, ModuleRoutes::PageBuilder page) {
        m_searchRoutes.append({std::move(path), std::move(name), std::move(page)});
    }
    const QList<ModuleRoutes::Route>& searchRoutes() const { return m_searchRoutes; }

    // The page of one of the frame's own routes (outside every module's
    // branch, "help_licenses"), given by the part of the program that
    // owns it; without one the frame shows a placeholder.
    void setFramePage(const QString& routeName, ModuleRoutes::PageBuilder page) {
        m_framePages[routeName] = std::move(page);
    }
    const ModuleRoutes::PageBuilder* framePage(const QString& routeName) const {
        const auto it = m_framePages.find(routeName);
        return it != m_framePages.end() && it->second ? &it->second : nullptr;
    }

private:
    // A deque: an entry stays where it is while later modules register.
    std::deque<ModuleRoutes> m_modules;
    QList<ModuleRoutes::Route> m_searchRoutes;
    std::map<QString, ModuleRoutes::PageBuilder> m_framePages;
};

extern const Provider<ModuleRegistry> moduleRegistryProvider;

} // namespace orv
