/*
 * Holds the fixed catalogue of dashboard cards and turns it into the cards a tenant's board may
 * show. buildAllowedDashboardCards walks the catalogue, keeps the entries whose module key is
 * enabled and lets toDefaultCard word the title and tie scope and tenant to the view's builder. No
 * view is made on the way: a widget comes into being when the board card's builder is called with
 * a parent. dashboardCardConfigsOf then reduces finished cards to the plain values of their
 * layout.
 */
#include "features/dashboard/widgets/dashboard_card_definitions.h"

#include "core/l10n/app_localizations.h"
#include "core/permissions/module_keys.h"
#include "features/dashboard/widgets/events_upcoming.h"
#include "features/dashboard/widgets/members_bithday.h"
#include "features/dashboard/widgets/members_movements.h"
#include "modules/worktime/presentation/live/worktime_dashboard_card.h"

namespace orv {

namespace {

QString worktimeTitle(const AppLocalizations& l10n) {
    return l10n.pick(u"Arbeitszeit", u"Worktime", u"Temps de travail", u"Orario di lavoro");
}

QWidget* worktimeCard(AppScope& scope, int tenantId, QWidget* parent) {
    return new WorktimeDashboardCard(scope, tenantId, parent);
}

} // namespace

SuperDashboardModel DashboardCardDefinition::toDefaultCard(AppScope& scope, int tenantId,
                                                           const AppLocalizations& l10n) const {
    SuperDashboardModel card{key, title(l10n), defaultColumn, defaultRow, true, {}};
    // The builder is copied into the closure, so the card does not lean on the definition; scope
    // is held by reference and must outlive every card made from it.
    card.builder = [&scope, tenantId, build = builder](QWidget* parent) {
        return build(scope, tenantId, parent);
    };
    return card;
}

const QList<DashboardCardDefinition>& DashboardCardDefinitions::all() {
    // Built on the first call and then shared. The four places, column before row, fill a two by
    // two grid without a clash: (1,1), (0,0), (0,1), (1,0).
    static const QList<DashboardCardDefinition> catalogue{
        {worktimeToday, &worktimeTitle, ModuleKeys::worktime, 1, 1, true, &worktimeCard},
        {membersStatusOverview,
         [](const AppLocalizations& l10n) {
             return l10n.pick(u"Mitgliederbewegungen", u"Member movements", u"Mouvements des membres",
                              u"Movimenti dei membri");
         },
         ModuleKeys::members, 0, 0, true,
         [](AppScope& scope, int tenantId, QWidget* parent) -> QWidget* {
             return new MembersMovements(scope, tenantId, parent);
         }},
        {membersBirthdaysUpcoming,
         [](const AppLocalizations& l10n) {
             return l10n.pick(u"Nächste Geburtstage", u"Upcoming birthdays", u"Prochains anniversaires",
                              u"Prossimi compleanni");
         },
         ModuleKeys::members, 0, 1, true,
         [](AppScope& scope, int tenantId, QWidget* parent) -> QWidget* {
             return new MembersBithday(scope, tenantId, parent);
         }},
        {eventsUpcoming,
         [](const AppLocalizations& l10n) {
             return l10n.pick(u"Nächste Ereignisse", u"Upcoming events", u"Prochains événements",
                              u"Prossimi eventi");
         },
         ModuleKeys::events, 1, 0, true,
         [](AppScope& scope, int tenantId, QWidget* parent) -> QWidget* {
             return new EventsUpcoming(scope, tenantId, kUpcomingEventsRows, parent);
         }},
    };
    return catalogue;
}

SuperDashboardCards buildAllowedDashboardCards(const QStringList& enabledModules, AppScope& scope,
                                               int tenantId, const AppLocalizations& l10n) {
    SuperDashboardCards cards;
    for (const DashboardCardDefinition& def : DashboardCardDefinitions::all()) {
        // A card left out leaves its place free, the others do not move up: with only the events
        // module enabled the one card stands at column 1, row 0.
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
