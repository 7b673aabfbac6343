#pragma once

#include <functional>

#include <QList>
#include <QString>
#include <QStringList>

#include "core/models/dashboard_card_config_model.h"
#include "shared/controls/dashboard/super_dashboard_model.h"

class QWidget;

namespace orv {

class AppLocalizations;
class AppScope;

// One kind of card the board can show, fed by one module.
struct DashboardCardDefinition {
    using Title = std::function<QString(const AppLocalizations&)>;
    using Builder = std::function<QWidget*(AppScope& scope, int tenantId, QWidget* parent)>;

    QString key;
    Title title;
    QString moduleKey;
    int defaultColumn = 0;
    int defaultRow = 0;
    bool defaultVisible = true;
    Builder builder;

    // The board card at its default place, its view built for the tenant.
    SuperDashboardModel toDefaultCard(AppScope& scope, int tenantId, const AppLocalizations& l10n) const;
};

namespace DashboardCardDefinitions {
inline const QString worktimeToday = QStringLiteral("worktime_today");
inline const QString membersStatusOverview = QStringLiteral("members_status_overview");
inline const QString membersBirthdaysUpcoming = QStringLiteral("members_birthdays_upcoming");
inline const QString eventsUpcoming = QStringLiteral("events_upcoming");
inline constexpr int kUpcomingEventsRows = 5;

// The catalogue, in its fixed order.
const QList<DashboardCardDefinition>& all();
} // namespace DashboardCardDefinitions

// The cards of the catalogue whose module is among the enabled ones, in
// catalogue order, at their default places.
SuperDashboardCards buildAllowedDashboardCards(const QStringList& enabledModules, AppScope& scope,
                                               int tenantId, const AppLocalizations& l10n);

// The stored-layout form of board cards (key, column, row, visibility).
QList<DashboardCardConfigModel> dashboardCardConfigsOf(const SuperDashboardCards& cards);

} // namespace orv
