#include "core/navigation/module_registry.h"

#include "core/scope/app_scope.h"

namespace orv {

bool showsModuleShell(ModuleShellRule rule, int windowWidth, const QString& path, const QString& modulePath) {
    switch (rule) {
    case ModuleShellRule::always:
        return true;
    case ModuleShellRule::wideOrOwnPath:
        return windowWidth >= kModuleShellMinWidth || path == modulePath;
    case ModuleShellRule::ownPath:
        return path == modulePath;
    }
    return true;
}

void ModuleRoutes::add(QString path, QString name, PageBuilder page) {
    m_routes.append({std::move(path), std::move(name), std::move(page)});
}

void ModuleRoutes::addFullPage(QString path, QString name, PageBuilder page) {
    m_routes.append({std::move(path), std::move(name), std::move(page), true});
}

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

const Provider<ModuleRegistry> moduleRegistryProvider{
    QStringLiteral("moduleRegistryProvider"), [](AppScope&) { return std::make_unique<ModuleRegistry>(); }};

} // namespace orv
