#include "core/live/failed_load_retry.h"

#include "core/auth/auth_repository.h"
#include "core/scope/app_scope.h"

namespace orv {

FailedLoadRetry::FailedLoadRetry(AppScope& scope, QObject* parent) : QObject(parent), m_scope(&scope) {}

void FailedLoadRetry::retry(Moment trigger) {
    if (!m_scope)
        return;
    // Not inside the handler that asked: a rebuild may change what it holds.
    QMetaObject::invokeMethod(
        m_scope.data(),
        [scope = m_scope, trigger] {
            if (scope)
                scope->rebuildFailedBefore(trigger);
        },
        Qt::QueuedConnection);
}

void FailedLoadRetry::retryNow() {
    if (!m_scope)
        return;
    QMetaObject::invokeMethod(
        m_scope.data(),
        [scope = m_scope] {
            if (scope)
                scope->rebuildFailed();
        },
        Qt::QueuedConnection);
}

void FailedLoadRetry::followSession(AuthRepository& auth) {
    connect(&auth, &AuthRepository::tokensRenewed, this, [this] { retry(momentNow()); });
    // The loads themselves ask for the token that renews the session.
    connect(&auth, &AuthRepository::refreshWaitEnded, this, [this] { retry(momentNow()); });
}

const Provider<FailedLoadRetry> failedLoadRetryProvider{
    QStringLiteral("failedLoadRetryProvider"), [](AppScope& scope) {
        auto retry = std::make_unique<FailedLoadRetry>(scope);
        // The gateway's token source stands on the sign-in client, which is
        // made by then; a scope that hands the gateway other tokens has no
        // session to follow.
        if (AuthRepository* auth = scope.existing(authRepositoryProvider))
            retry->followSession(*auth);
        return retry;
    }};

} // namespace orv
