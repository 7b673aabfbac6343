#pragma once

#include <optional>

#include <QList>
#include <QString>

#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

// What the window's frame shows of the signed-in user.
struct ShellUser {
    int userId = 0;
    QString userName;
    int activeTenantId = 0;

    friend bool operator==(const ShellUser&, const ShellUser&) = default;
};

// One tenant of the user, as the tenant menu lists it.
struct ShellTenant {
    int id = 0;
    QString name;

    friend bool operator==(const ShellTenant&, const ShellTenant&) = default;
};

struct ShellSessionState {
    // Loading until the session is built; an error when it cannot be.
    AsyncValue<ShellUser> session;
    // The user's tenants with their names; may load after the session.
    AsyncValue<QList<ShellTenant>> tenants;

    // None while the session is loading or failed.
    std::optional<int> activeTenantId() const;
    // The active tenant's entry in the tenant list; none while the list is
    // not there or lacks it.
    std::optional<ShellTenant> activeTenant() const;
};

// The session and the user's tenants as the title bar and the status bar
// read them. The session holder and the tenant list feed it (see
// shellSessionProvider); tests set it directly.
class ShellSessionNotifier : public Notifier<ShellSessionState> {
    Q_OBJECT

public:
    using Notifier::Notifier;

    void setSession(AsyncValue<ShellUser> session);
    void setTenants(AsyncValue<QList<ShellTenant>> tenants);
};

// Starts loading, with no tenants. The session holder and the tenant list
// of the scope are connected to it here.
extern const Provider<ShellSessionNotifier> shellSessionProvider;

} // namespace orv
