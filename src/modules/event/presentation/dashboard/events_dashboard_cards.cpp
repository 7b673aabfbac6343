/*
 * Registers the upcoming events card with the dashboard's registry, together with its title in
 * four languages, its place and the function that makes its widget.
 */
#include "modules/event/presentation/dashboard/events_dashboard_cards.h"

#include "core/l10n/app_localizations.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "features/dashboard/presentation/dashboard_card_definitions.h"
#include "modules/event/presentation/dashboard/events_upcoming.h"

namespace orv {

namespace {

constexpr int kUpcomingEventsRows = 5;

} // namespace

void addEventsDashboardCards(AppScope& scope) {
    scope.read(dashboardCardRegistryProvider)
        .add({.key = QStringLiteral("events_upcoming"),
              .title =
                  [](const AppLocalizations& l10n) {
                      return l10n.pick(u"Nächste Ereignisse", u"Upcoming events", u"Prochains événements",
                                       u"Prossimi eventi");
                  },
              .moduleKey = ModuleKeys::events,
              .order = 40,
              .defaultColumn = 1,
              .defaultRow = 0,
              .builder = [](AppScope& scope, int tenantId, QWidget* parent) -> QWidget* {
                  // The scope here is the one handed to the builder, which hides the outer
                  // parameter. Nothing is captured, so the builder does not depend on the scope
                  // used at registration.
                  return new EventsUpcoming(scope, tenantId, kUpcomingEventsRows, parent);
              }});
}

} // namespace orv
