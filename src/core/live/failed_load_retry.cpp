#include "core/live/failed_load_retry.h"

#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/grpc_providers.h"
#include "core/scope/app_scope.h"

namespace orv {

FailedLoadRetry::FailedLoadRetry(AppScope& scope, GrpcGatewayService& gateway)
    : m_scope(&scope), m_gateway(&gateway) {}

void FailedLoadRetry::retry() {
    if (!m_scope || !m_gateway || m_gateway->transportFailures() == m_seen)
        return;
    m_seen = m_gateway->transportFailures();
    // Not inside the handler that asked: a rebuild may change what it holds.
    QMetaObject::invokeMethod(
        m_scope.data(),
        [scope = m_scope] {
            if (scope)
                scope->rebuildFailed();
        },
        Qt::QueuedConnection);
}

const Provider<FailedLoadRetry> failedLoadRetryProvider{
    QStringLiteral("failedLoadRetryProvider"), [](AppScope& scope) {
        return std::make_unique<FailedLoadRetry>(scope, scope.read(grpcGatewayProvider));
    }};

} // namespace orv
