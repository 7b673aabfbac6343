/*
 * Keeps one factory per category and runs them all when a scope asks for its sources.
 */
#include "features/search/data/search_source_registry.h"

#include <QDebug>

#include "core/scope/app_scope.h"

namespace orv {

void SearchSourceRegistry::set(SearchCategory category, Factory factory) {
    // An empty factory is refused too, since make calls each stored one without checking.
    if (category == SearchCategory::all || !factory) {
        qWarning() << "Suchquelle ohne eigene Kategorie nicht registriert";
        return;
    }
    m_factories[category] = std::move(factory);
}

SearchSources SearchSourceRegistry::make(AppScope& scope) const {
    SearchSources sources;
    for (const auto& [category, factory] : m_factories) {
        // A factory may return null; its category is then left out, so the map never holds a null
        // source.
        if (std::unique_ptr<SearchSource> source = factory(scope))
            sources.emplace(category, std::move(source));
    }
    return sources;
}

const Provider<SearchSourceRegistry> searchSourceRegistryProvider{
    QStringLiteral("searchSourceRegistryProvider"),
    [](AppScope&) { return std::make_unique<SearchSourceRegistry>(); }};

} // namespace orv
