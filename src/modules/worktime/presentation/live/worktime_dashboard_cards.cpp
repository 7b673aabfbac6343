/*
 * Adds one entry to the dashboard's card registry, with title and widget given as functions, so
 * that the title follows the localisations passed in and each builder call makes a new card for
 * its scope, tenant and parent.
 */
#include "modules/worktime/presentation/live/worktime_dashboard_cards.h"

#include "core/l10n/app_localizations.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "features/dashboard/presentation/dashboard_card_definitions.h"
#include "modules/worktime/presentation/live/worktime_dashboard_card.h"

namespace orv {

void addWorktimeDashboardCards(AppScope& scope) {
    scope.read(dashboardCardRegistryProvider)
        .add({.key = QStringLiteral("worktime_today"),
              .title =
                  [](const AppLocalizations& l10n) {
                      return l10n.pick(u"Arbeitszeit", u"Worktime", u"Temps de travail", u"Orario di lavoro");
                  },
              .moduleKey = ModuleKeys::worktime,
              // First in the catalogue, although at the right column's foot.
              .order = 10,
              .defaultColumn = 1,
              .defaultRow = 1,
              .builder = [](AppScope& scope, int tenantId, QWidget* parent) -> QWidget* {
                  // No clock is passed, so the card uses the process-wide one; a given parent owns
                  // the card.
                  return new WorktimeDashboardCard(scope, tenantId, parent);
              }});
}

} // namespace orv
