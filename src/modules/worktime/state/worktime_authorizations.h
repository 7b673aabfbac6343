#pragma once

#include <functional>

#include <QString>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

class ActionPermissionsManager;

// The action keys of the working-time module in the permission catalogue.
namespace WorktimeActionKeys {
inline const QString startStop = QStringLiteral("start/stop");
inline const QString lunch = QStringLiteral("mittagessen");
inline const QString travelCosts = QStringLiteral("fahrkosten");
inline const QString inputFromTo = QStringLiteral("eingabevonbis");
inline const QString inputHours = QStringLiteral("eingabestunden");
} // namespace WorktimeActionKeys

enum class WorktimeAuthorizationLevel { none, read, write };

// "WorktimeAuthorizationLevel.write" and so on.
QString toString(WorktimeAuthorizationLevel level);
// 2 or more write, exactly 1 read, anything else none.
WorktimeAuthorizationLevel worktimeAuthorizationLevelOf(int permission);

// What the user may do with the working-time controls in one tenant.
struct WorktimeAuthorizations {
    // Live timer: clock in, pause, clock out.
    WorktimeAuthorizationLevel startStop = WorktimeAuthorizationLevel::none;
    // The lunch flag of an entry.
    WorktimeAuthorizationLevel lunch = WorktimeAuthorizationLevel::none;
    // The kilometres of an entry.
    WorktimeAuthorizationLevel travelCosts = WorktimeAuthorizationLevel::none;
    // Entering an entry as start, end and break.
    WorktimeAuthorizationLevel inputFromTo = WorktimeAuthorizationLevel::none;
    // Entering an entry as a number of hours.
    WorktimeAuthorizationLevel inputHours = WorktimeAuthorizationLevel::none;

    friend bool operator==(const WorktimeAuthorizations&, const WorktimeAuthorizations&) = default;
};

// The permission of an action key in a tenant: 0 none, 1 read, 2 write.
using WorktimePermissionLookup = std::function<int(const QString& actionKey, int tenantId)>;

WorktimeAuthorizations resolveWorktimeAuthorizations(const WorktimePermissionLookup& lookup, int tenantId);

// True for from/to input, false for hours input: the mode with the higher
// level wins; equal levels keep the preferred mode, except that both none
// means hours.
bool resolveWorktimeInputUsesFromTo(const WorktimeAuthorizations& authorizations, bool preferFromTo);

// A tenant's authorizations, recomputed whenever the permissions load.
class WorktimeAuthorizationsNotifier : public Notifier<WorktimeAuthorizations> {
public:
    WorktimeAuthorizationsNotifier(const ActionPermissionsManager& permissions, int tenantId);

    int tenantId() const { return m_tenantId; }

private:
    void recompute();

    const ActionPermissionsManager& m_permissions;
    int m_tenantId;
};

// Keyed by tenant id.
extern const Family<WorktimeAuthorizationsNotifier, int> worktimeAuthorizationsProvider;

} // namespace orv
