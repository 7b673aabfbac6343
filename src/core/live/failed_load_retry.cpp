#include "core/live/failed_load_retry.h"

#include "core/auth/auth_repository.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/grpc_providers.h"
#include "core/live/gateway_live_stream.h"
#include "core/scope/app_scope.h"

namespace orv {

FailedLoadRetry::FailedLoadRetry(AppScope& scope, GrpcGatewayService& gateway, QObject* parent)
    : QObject(parent), m_scope(&scope) {
    m_pauseTimer.setSingleShot(true);
    connect(&m_pauseTimer, &QTimer::timeout, this, [this] { retry(momentNow()); });
    connect(&gateway, &GrpcGatewayService::unansweredFailure, this, &FailedLoadRetry::failedWhileConnected);
}

void FailedLoadRetry::followConnection(GatewayLiveStream& stream) {
    connect(&stream, &GatewayLiveStream::statusChanged, this, [this](GatewayConnectionStatus status) {
        m_connected = status == GatewayConnectionStatus::connected;
        m_pause = m_firstPause;
        if (!m_connected)
            m_pauseTimer.stop(); // the connection's return runs them
    });
}

void FailedLoadRetry::setPauses(std::chrono::milliseconds first, std::chrono::milliseconds max) {
    m_firstPause = first;
    m_maxPause = max;
    m_pause = first;
}

void FailedLoadRetry::failedWhileConnected(FailureCause cause) {
    // Only the server out of reach: a late answer is not hastened by
    // asking again, a refused session waits for its renewal.
    if (!m_connected || cause != FailureCause::transport || m_pauseTimer.isActive())
        return;
    m_pauseTimer.start(m_pause);
    m_pause = std::min(m_pause * 2, m_maxPause);
}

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
        auto retry = std::make_unique<FailedLoadRetry>(scope, scope.read(grpcGatewayProvider));
        // The gateway's token source stands on the sign-in client, which is
        // made by then; a scope that hands the gateway other tokens has no
        // session to follow.
        if (AuthRepository* auth = scope.existing(authRepositoryProvider))
            retry->followSession(*auth);
        return retry;
    }};

} // namespace orv
