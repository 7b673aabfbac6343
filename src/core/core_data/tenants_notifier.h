#pragma once

#include <memory>
#include <optional>

#include <QList>
#include <QString>

#include "core/models/tenant_model.h"
#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

class AccountRepository;
class SessionManager;

// The tenants of the signed-in user with their names, fetched once per user
// in the user's active tenant: a switch of the active tenant fetches
// nothing, another user id fetches anew. Empty while there is no session. A
// failed fetch does not stick: it runs again with the program's failed
// loads (RebuildsWhenFailed) and when the menu's "Erneut versuchen" asks.
class TenantsNotifier : public Notifier<AsyncValue<QList<TenantModel>>>, public RebuildsWhenFailed {
    Q_OBJECT

public:
    TenantsNotifier(const SessionManager& session, AccountRepository& repository, QObject* parent = nullptr);

    // Fetches again for the current user (after a failure).
    void reload();
    void rebuildIfFailed() override;
    std::optional<FailureMark> lastFailure() const override { return state().failureMark(); }

private:
    void follow();
    void fetch();

    const SessionManager& m_session;
    AccountRepository& m_repository;
    // The user whose list this is.
    std::optional<int> m_userId;
    // The context of the running fetch: replaced by the next one, so an
    // answer meant for an earlier user never arrives.
    std::unique_ptr<QObject> m_fetch;
};

extern const Provider<TenantsNotifier> tenantsProvider;

} // namespace orv
