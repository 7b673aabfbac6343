#include "core/navigation/shell_session.h"

#include "core/scope/app_scope.h"

namespace orv {

void ShellSessionNotifier::setSession(AsyncValue<ShellUser> session) {
    ShellSessionState next = state();
    next.session = std::move(session);
    setState(std::move(next));
}

void ShellSessionNotifier::setTenants(AsyncValue<QList<ShellTenant>> tenants) {
    ShellSessionState next = state();
    next.tenants = std::move(tenants);
    setState(std::move(next));
}

std::optional<int> ShellSessionState::activeTenantId() const {
    if (!session.hasValue())
        return std::nullopt;
    return session.value().activeTenantId;
}

std::optional<ShellTenant> ShellSessionState::activeTenant() const {
    const std::optional<int> id = activeTenantId();
    if (!id || !tenants.hasValue())
        return std::nullopt;
    for (const ShellTenant& t : tenants.value()) {
        if (t.id == *id)
            return t;
    }
    return std::nullopt;
}

const Provider<ShellSessionNotifier> shellSessionProvider{
    QStringLiteral("shellSessionProvider"),
    [](AppScope&) { return std::make_unique<ShellSessionNotifier>(); }};

} // namespace orv
