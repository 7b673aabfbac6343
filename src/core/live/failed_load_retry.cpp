#include "core/live/failed_load_retry.h"

#include "core/auth/auth_repository.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/grpc_providers.h"
#include "core/scope/app_scope.h"

namespace orv {

FailedLoadRetry::FailedLoadRetry(AppScope& scope, GrpcGatewayService& gateway, QObject* parent)
    : QObject(parent), m_scope(&scope), m_gateway(&gateway) {}

void FailedLoadRetry::retry() {
    if (!m_scope || !m_gateway || m_gateway->unansweredFailures() == m_seen)
        return;
    runLater(Rebuild::byItself);
}

void FailedLoadRetry::retryNow() {
    if (m_scope)
        runLater(Rebuild::byUser);
}

void FailedLoadRetry::followSession(AuthRepository& auth) {
    connect(&auth, &AuthRepository::tokensRenewed, this, &FailedLoadRetry::retry);
    // The loads themselves ask for the token that renews the session.
    connect(&auth, &AuthRepository::refreshWaitEnded, this, &FailedLoadRetry::retry);
}

void FailedLoadRetry::runLater(Rebuild who) {
    if (m_gateway)
        m_seen = m_gateway->unansweredFailures();
    // Not inside the handler that asked: a rebuild may change what it holds.
    QMetaObject::invokeMethod(
        m_scope.data(),
        [scope = m_scope, who] {
            if (scope)
                scope->rebuildFailed(who);
        },
        Qt::QueuedConnection);
}

const Provider<FailedLoadRetry> failedLoadRetryProvider{
    QStringLiteral("failedLoadRetryProvider"), [](AppScope& scope) {
        auto retry = std::make_unique<FailedLoadRetry>(scope, scope.read(grpcGatewayProvider));
        // The gateway's token source stands on the sign-in client, which is
        // made by then; a scope that hands the gateway other tokens has no
        // session to follow.
        if (AuthRepository* auth = scope.existing(authRepositoryProvider))
            retry->followSession(*auth);
        return retry;
    }};

} // namespace orv
