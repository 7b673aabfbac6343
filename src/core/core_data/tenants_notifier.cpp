/*
 * Keeps the tenant list in step with the session. The constructor and every session change run
 * follow(), which compares the session's user id with the one the list belongs to and calls
 * fetch() only when they differ. fetch() publishes loading first, then data or an error once the
 * repository answers. reload() and rebuildIfFailed() reach the same fetch() without that
 * comparison, so they can repeat a request for an unchanged user.
 */
#include "core/core_data/tenants_notifier.h"

#include "core/repository/account_repository.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"

namespace orv {

TenantsNotifier::TenantsNotifier(const SessionManager& session, AccountRepository& repository,
                                 QObject* parent)
    : Notifier(AsyncValue<QList<TenantModel>>::data({}), parent), m_session(session),
      m_repository(repository) {
    connect(&m_session, &StateHolder::changed, this, &TenantsNotifier::follow);
    // A session that is already there emits no change for this new listener, so its state is taken
    // up once by hand.
    follow();
}

void TenantsNotifier::follow() {
    const AsyncValue<SessionModel>& session = m_session.state();
    if (!session.hasValue()) {
        // A session being rebuilt keeps the list of its user.
        if (session.hasError() || !m_userId) {
            // Forgetting the id makes the next sign-in fetch again, even for the same user.
            m_userId.reset();
            m_fetch.reset();
            if (!state().hasValue() || !state().value().isEmpty())
                setState(AsyncValue<QList<TenantModel>>::data({}));
        }
        return;
    }
    if (m_userId == session.value().userId)
        return;
    m_userId = session.value().userId;
    fetch();
}

void TenantsNotifier::reload() {
    if (m_userId)
        fetch();
}

void TenantsNotifier::rebuildIfFailed() {
    if (state().hasError())
        reload();
}

void TenantsNotifier::fetch() {
    const std::optional<int> tenant = m_session.activeTenantId();
    if (!tenant)
        return;
    // The new context destroys the previous one before loading is published, so an older answer
    // cannot overwrite this request's state.
    m_fetch = std::make_unique<QObject>();
    setState(AsyncValue<QList<TenantModel>>::loading());
    m_repository.fetchTenantsAsync(*tenant, m_fetch.get(), [this](RepoResult<QList<TenantModel>> result) {
        if (result.isSuccess() && result.data())
            setState(AsyncValue<QList<TenantModel>>::data(*result.data()));
        else
            setState(AsyncValue<QList<TenantModel>>::error(result.failureOr(QString())));
    });
}

const Provider<TenantsNotifier> tenantsProvider{QStringLiteral("tenantsProvider"), [](AppScope& scope) {
                                                    return std::make_unique<TenantsNotifier>(
                                                        scope.read(sessionManagerProvider),
                                                        scope.read(accountRepositoryProvider));
                                                }};

} // namespace orv
