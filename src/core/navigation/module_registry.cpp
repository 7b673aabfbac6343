/*
 * Collects the page routes of each module and decides when a module's shell is shown around a
 * page. Modules register routes through the ModuleRoutes object of their tab, which checks each
 * path against the tab's own path. The registry then flattens them into a list for the router,
 * giving each route its tab's branch, and finds a route again by name.
 */
#include "core/navigation/module_registry.h"

#include "core/scope/app_scope.h"
#include "core/utils/argument_error.h"

namespace orv {

namespace {

// "/members" and "/members/:id" lie under "/members"; "/membersx" does not.
bool liesUnder(const QString& path, const QString& tabPath) {
    // The slash is added before comparing so that only whole path segments match.
    return path == tabPath || path.startsWith(tabPath + QLatin1Char('/'));
}

} // namespace

// For wideOrOwnPath, a window of exactly kModuleShellMinWidth counts as wide. In a narrower one
// "/members" keeps its shell, while "/members/5" is shown without it.
bool showsModuleShell(ModuleShellRule rule, int windowWidth, const QString& path, const QString& modulePath) {
    switch (rule) {
    case ModuleShellRule::always:
        return true;
    case ModuleShellRule::wideOrOwnPath:
        return windowWidth >= kModuleShellMinWidth || path == modulePath;
    case ModuleShellRule::ownPath:
        return path == modulePath;
    }
    // Reached only by a value outside the enum, which is treated like always.
    return true;
}

void ModuleRoutes::add(QString path, QString name, PageBuilder page) {
    append({std::move(path), std::move(name), std::move(page)});
}

// Differs from add only in the last flag; both go through append, so the path check holds for full
// pages too.
void ModuleRoutes::addFullPage(QString path, QString name, PageBuilder page) {
    append({std::move(path), std::move(name), std::move(page), true});
}

// A route outside its tab's path is a programming error, refused at start
// like a route name given twice.
void ModuleRoutes::append(Route route) {
    // The check runs before the route is stored, so a refused route leaves the list as it was.
    const QString& tabPath = tabById(m_tab).path;
    if (!liesUnder(route.path, tabPath))
        throw ArgumentError(QStringLiteral("path"), QStringLiteral("not under its tab's path ") + tabPath,
                            route.path);
    m_routes.append(std::move(route));
}

// Creates the tab's entry on first use and returns the same one later, so a module may register in
// several steps. Use find to look without creating.
ModuleRoutes& ModuleRegistry::module(AppTabId tab) {
    for (ModuleRoutes& m : m_modules) {
        if (m.tab() == tab)
            return m;
    }
    return m_modules.emplace_back(tab);
}

const ModuleRoutes* ModuleRegistry::find(AppTabId tab) const {
    for (const ModuleRoutes& m : m_modules) {
        if (m.tab() == tab)
            return &m;
    }
    return nullptr;
}

// Modules come in the order they were first asked for, not in tab order; search routes follow last
// on the branch that has no tab.
QList<RouteDef> ModuleRegistry::routes() const {
    QList<RouteDef> out;
    for (const ModuleRoutes& m : m_modules) {
        const int branch = tabById(m.tab()).branchIndex;
        for (const ModuleRoutes::Route& r : m.routes())
            out.append({r.path, r.name, branch});
    }
    for (const ModuleRoutes::Route& r : m_searchRoutes)
        out.append({r.path, r.name, kSearchBranchIndex});
    return out;
}

// Searches the modules' routes only: the name of a search route gives none, since it has no module
// to return.
std::optional<std::pair<const ModuleRoutes*, const ModuleRoutes::Route*>>
ModuleRegistry::routeNamed(const QString& name) const {
    for (const ModuleRoutes& m : m_modules) {
        for (const ModuleRoutes::Route& r : m.routes()) {
            if (r.name == name)
                return std::make_pair(&m, &r);
        }
    }
    return std::nullopt;
}

// The registry starts empty; modules have to register before routes is read.
const Provider<ModuleRegistry> moduleRegistryProvider{
    QStringLiteral("moduleRegistryProvider"), [](AppScope&) { return std::make_unique<ModuleRegistry>(); }};

} // namespace orv
