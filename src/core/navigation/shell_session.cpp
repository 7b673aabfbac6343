/*
 * Reduces the session and the tenant list to the few fields the window's frame shows and holds
 * both in one state. A change signal from either source leads to a conversion and then to a setter
 * that replaces that half of the state. The active tenant is not stored but looked up across the
 * two halves, so either may arrive first.
 */
#include "core/navigation/shell_session.h"

#include "core/core_data/tenants_notifier.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"

namespace orv {

void ShellSessionNotifier::setSession(AsyncValue<ShellUser> session) {
    // Works on a copy of the whole state, so the tenants stay as they are when only the session
    // changes.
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
    // With active id 7, a list of tenants 3 and 7 gives the second entry; a list holding only 3
    // gives none.
    for (const ShellTenant& t : tenants.value()) {
        if (t.id == *id)
            return t;
    }
    return std::nullopt;
}

namespace {

AsyncValue<ShellUser> shellUserOf(const AsyncValue<SessionModel>& session) {
    // The value is tested first, so a state that has one becomes data whatever else it reports;
    // neither value nor error means loading.
    if (session.hasValue()) {
        const SessionModel& s = session.value();
        return AsyncValue<ShellUser>::data({s.userId, s.userName, s.activeTenantId});
    }
    if (session.hasError())
        return AsyncValue<ShellUser>::error(session.errorMessage());
    return AsyncValue<ShellUser>::loading();
}

AsyncValue<QList<ShellTenant>> shellTenantsOf(const AsyncValue<QList<TenantModel>>& tenants) {
    if (tenants.hasValue()) {
        QList<ShellTenant> out;
        out.reserve(tenants.value().size());
        for (const TenantModel& t : tenants.value())
            out.append({t.id, t.name});
        return AsyncValue<QList<ShellTenant>>::data(std::move(out));
    }
    if (tenants.hasError())
        return AsyncValue<QList<ShellTenant>>::error(tenants.errorMessage());
    return AsyncValue<QList<ShellTenant>>::loading();
}

} // namespace

const Provider<ShellSessionNotifier> shellSessionProvider{
    QStringLiteral("shellSessionProvider"), [](AppScope& scope) {
        auto notifier = std::make_unique<ShellSessionNotifier>();
        // Both sources live in the scope, which destroys the notifier first
        // (it was made after them), so the connections never outlive them.
        const SessionManager& session = scope.read(sessionManagerProvider);
        const TenantsNotifier& tenants = scope.read(tenantsProvider);
        ShellSessionNotifier* target = notifier.get();
        auto syncSession = [target, &session] { target->setSession(shellUserOf(session.state())); };
        auto syncTenants = [target, &tenants] { target->setTenants(shellTenantsOf(tenants.state())); };
        // Passing target as the context object makes Qt drop the connection when the notifier is
        // destroyed.
        QObject::connect(&session, &StateHolder::changed, target, syncSession);
        QObject::connect(&tenants, &StateHolder::changed, target, syncTenants);
        // The signals tell only of later changes, so what the sources already hold is copied in
        // once here.
        syncSession();
        syncTenants();
        return notifier;
    }};

} // namespace orv
