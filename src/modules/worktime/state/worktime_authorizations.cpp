/*
 * Turns a tenant's numeric permissions into levels for the five working-time controls and keeps
 * them current. The notifier computes its first value on construction and recomputes when the
 * permissions manager changes, both through authorizationsOf(), which passes the manager as a
 * plain lookup function. The resolving functions hold no state and know nothing of the manager, so
 * they work with any lookup.
 */
#include "modules/worktime/state/worktime_authorizations.h"

#include "core/permissions/action_permissions_manager.h"
#include "core/scope/app_scope.h"

namespace orv {

namespace {

// The lambda may hold the manager by reference because the lookup is used up before
// resolveWorktimeAuthorizations() returns and is not stored.
WorktimeAuthorizations authorizationsOf(const ActionPermissionsManager& permissions, int tenantId) {
    return resolveWorktimeAuthorizations(
        [&permissions](const QString& key, int tenant) { return permissions.checkPermission(key, tenant); },
        tenantId);
}

} // namespace

QString toString(WorktimeAuthorizationLevel level) {
    switch (level) {
    case WorktimeAuthorizationLevel::none:
        return QStringLiteral("WorktimeAuthorizationLevel.none");
    case WorktimeAuthorizationLevel::read:
        return QStringLiteral("WorktimeAuthorizationLevel.read");
    case WorktimeAuthorizationLevel::write:
        return QStringLiteral("WorktimeAuthorizationLevel.write");
    }
    return {};
}

WorktimeAuthorizationLevel worktimeAuthorizationLevelOf(int permission) {
    // Tested from the top: 3 still counts as write, while 0 and -1 pass both tests and end as
    // none.
    if (permission >= 2)
        return WorktimeAuthorizationLevel::write;
    if (permission == 1)
        return WorktimeAuthorizationLevel::read;
    return WorktimeAuthorizationLevel::none;
}

WorktimeAuthorizations resolveWorktimeAuthorizations(const WorktimePermissionLookup& lookup, int tenantId) {
    auto level = [&](const QString& key) { return worktimeAuthorizationLevelOf(lookup(key, tenantId)); };
    // Asked one after the other, in the record's order.
    WorktimeAuthorizations a;
    a.startStop = level(WorktimeActionKeys::startStop);
    a.lunch = level(WorktimeActionKeys::lunch);
    a.travelCosts = level(WorktimeActionKeys::travelCosts);
    a.inputFromTo = level(WorktimeActionKeys::inputFromTo);
    a.inputHours = level(WorktimeActionKeys::inputHours);
    return a;
}

bool resolveWorktimeInputUsesFromTo(const WorktimeAuthorizations& authorizations, bool preferFromTo) {
    const WorktimeAuthorizationLevel fromTo = authorizations.inputFromTo;
    const WorktimeAuthorizationLevel hours = authorizations.inputHours;
    // This must come before the test for equality: two levels of none are equal as well, and would
    // otherwise return the preference.
    if (fromTo == WorktimeAuthorizationLevel::none && hours == WorktimeAuthorizationLevel::none)
        return false;
    if (fromTo == hours)
        return preferFromTo;
    // The comparison relies on the enumerators standing in rising order, none, read, write. With
    // read for from/to and write for hours it gives false, so hours are used.
    return fromTo > hours;
}

// The first value is computed from the parameters, as the members are not yet set while the base
// is constructed.
WorktimeAuthorizationsNotifier::WorktimeAuthorizationsNotifier(const ActionPermissionsManager& permissions,
                                                               int tenantId)
    : Notifier<WorktimeAuthorizations>(authorizationsOf(permissions, tenantId)), m_permissions(permissions),
      m_tenantId(tenantId) {
    connect(&permissions, &StateHolder::changed, this, &WorktimeAuthorizationsNotifier::recompute);
}

void WorktimeAuthorizationsNotifier::recompute() {
    WorktimeAuthorizations next = authorizationsOf(m_permissions, m_tenantId);
    // A reload that leaves all five levels as they were does not touch the state.
    if (next != state())
        setState(next);
}

const Family<WorktimeAuthorizationsNotifier, int> worktimeAuthorizationsProvider{
    QStringLiteral("worktimeAuthorizationsProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<WorktimeAuthorizationsNotifier>(scope.read(actionPermissionsManagerProvider),
                                                                tenantId);
    }};

} // namespace orv
