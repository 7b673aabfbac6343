#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/models/dashboard_card_config_model.h"
#include "core/scope/provider.h"
#include "shared/controls/dashboard/super_dashboard_model.h"

class QWidget;

namespace orv {

class AppLocalizations;
class AppScope;

// One kind of card the board can show, given by the module that feeds it.
struct DashboardCardDefinition {
    using Title = std::function<QString(const AppLocalizations&)>;
    using Builder = std::function<QWidget*(AppScope& scope, int tenantId, QWidget* parent)>;

    QString key; // the card's key in the stored layout
    Title title;
    QString moduleKey; // the card shows where the tenant enables this module
    // Its place in the catalogue, lower first: the default layout lists
    // the cards in this order.
    int order = 0;
    int defaultColumn = 0;
    int defaultRow = 0;
    bool defaultVisible = true;
    Builder builder;

    // The board card at its default place, its view built for the tenant.
    SuperDashboardModel toDefaultCard(AppScope& scope, int tenantId, const AppLocalizations& l10n) const;
};

// The catalogue of the board: the modules add their cards in their
// registration step. Keys are unique across the modules.
class DashboardCardRegistry {
public:
    void add(DashboardCardDefinition card);
    // By order; cards of the same order as they were added.
    const QList<DashboardCardDefinition>& cards() const { return m_cards; }

private:
    QList<DashboardCardDefinition> m_cards;
};

extern const Provider<DashboardCardRegistry> dashboardCardRegistryProvider;

// The registered cards whose module is among the enabled ones, in
// catalogue order, at their default places.
SuperDashboardCards buildAllowedDashboardCards(const QStringList& enabledModules, AppScope& scope,
                                               int tenantId, const AppLocalizations& l10n);

// The stored-layout form of board cards (key, column, row, visibility).
QList<DashboardCardConfigModel> dashboardCardConfigsOf(const SuperDashboardCards& cards);

} // namespace orv
