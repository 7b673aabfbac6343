/*
 * Keeps the catalogue of card kinds and turns it into board cards. Modules add definitions to the
 * registry held by the scope's provider; buildAllowedDashboardCards() filters them by enabled
 * module and binds their builders to a scope and tenant, and dashboardCardConfigsOf() reduces
 * cards to the form that is stored.
 */
#include "features/dashboard/presentation/dashboard_card_definitions.h"

#include <algorithm>
#include <memory>

#include "core/scope/app_scope.h"

namespace orv {

SuperDashboardModel DashboardCardDefinition::toDefaultCard(AppScope& scope, int tenantId,
                                                           const AppLocalizations& l10n) const {
    SuperDashboardModel card{key, title(l10n), defaultColumn, defaultRow, true, {}};
    // The builder is copied, so the card does not depend on the definition; the scope is held by
    // reference and must outlive the card.
    card.builder = [&scope, tenantId, build = builder](QWidget* parent) {
        return build(scope, tenantId, parent);
    };
    return card;
}

void DashboardCardRegistry::add(DashboardCardDefinition card) {
    // The list stays sorted because the new card goes in after those of equal order: adding 20 to
    // 10, 20, 30 puts it at index 2.
    const auto after =
        std::upper_bound(m_cards.begin(), m_cards.end(), card.order,
                         [](int order, const DashboardCardDefinition& other) { return order < other.order; });
    m_cards.insert(after, std::move(card));
}

const Provider<DashboardCardRegistry> dashboardCardRegistryProvider{
    QStringLiteral("dashboardCardRegistryProvider"),
    [](AppScope&) { return std::make_unique<DashboardCardRegistry>(); }};

SuperDashboardCards buildAllowedDashboardCards(const QStringList& enabledModules, AppScope& scope,
                                               int tenantId, const AppLocalizations& l10n) {
    SuperDashboardCards cards;
    for (const DashboardCardDefinition& def : scope.read(dashboardCardRegistryProvider).cards()) {
        if (enabledModules.contains(def.moduleKey))
            cards.append(def.toDefaultCard(scope, tenantId, l10n));
    }
    return cards;
}

QList<DashboardCardConfigModel> dashboardCardConfigsOf(const SuperDashboardCards& cards) {
    QList<DashboardCardConfigModel> configs;
    configs.reserve(cards.size());
    for (const SuperDashboardModel& card : cards)
        configs.append({card.id, card.column, card.row, card.isVisible});
    return configs;
}

} // namespace orv
