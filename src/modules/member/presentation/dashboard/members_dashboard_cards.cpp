/*
 * Registers two cards with the dashboard's registry, each as a description with a key, a title
 * function, a place and a builder. Nothing is built here: the widgets come into being when a
 * builder is called with a scope, a tenant and a parent.
 */
#include "modules/member/presentation/dashboard/members_dashboard_cards.h"

#include "core/l10n/app_localizations.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "features/dashboard/presentation/dashboard_card_definitions.h"
#include "modules/member/presentation/dashboard/members_bithday.h"
#include "modules/member/presentation/dashboard/members_movements.h"

namespace orv {

void addMembersDashboardCards(AppScope& scope) {
    DashboardCardRegistry& cards = scope.read(dashboardCardRegistryProvider);
    // The title is a function of the language and not a fixed text, so it can be asked for again
    // after a language change.
    cards.add({.key = QStringLiteral("members_status_overview"),
               .title =
                   [](const AppLocalizations& l10n) {
                       return l10n.pick(u"Mitgliederbewegungen", u"Member movements",
                                        u"Mouvements des membres", u"Movimenti dei membri");
                   },
               .moduleKey = ModuleKeys::members,
               .order = 20,
               .defaultColumn = 0,
               .defaultRow = 0,
               .builder = [](AppScope& scope, int tenantId, QWidget* parent) -> QWidget* {
                   return new MembersMovements(scope, tenantId, parent);
               }});
    // Shares column 0 with the movements card, one row below it (row 1 after row 0) and later in
    // order (30 after 20). A further card needs a place and a key of its own.
    cards.add({.key = QStringLiteral("members_birthdays_upcoming"),
               .title =
                   [](const AppLocalizations& l10n) {
                       return l10n.pick(u"Nächste Geburtstage", u"Upcoming birthdays",
                                        u"Prochains anniversaires", u"Prossimi compleanni");
                   },
               .moduleKey = ModuleKeys::members,
               .order = 30,
               .defaultColumn = 0,
               .defaultRow = 1,
               .builder = [](AppScope& scope, int tenantId, QWidget* parent) -> QWidget* {
                   return new MembersBithday(scope, tenantId, parent);
               }});
}

} // namespace orv
