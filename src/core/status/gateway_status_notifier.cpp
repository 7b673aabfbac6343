/*
 * Turns the gateway's status signals into an observable async value, published only when it
 * differs from the last one, and passes heartbeats on.
 */
#include "core/status/gateway_status_notifier.h"

#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/grpc_providers.h"
#include "core/scope/app_scope.h"

namespace orv {

GatewayStatusNotifier::GatewayStatusNotifier(GrpcGatewayService& gateway, QObject* parent)
    : Notifier({}, parent) {
    connect(&gateway, &GrpcGatewayService::statusChanged, this, [this](GatewayConnectionStatus status) {
        // Each heartbeat repeats connected: publish changes only.
        if (!state().hasValue() || state().value() != status)
            setState(AsyncValue<GatewayConnectionStatus>::data(status));
    });
    // Forwarded signal to signal, apart from the state: a heartbeat is announced even when the
    // status filter above publishes nothing.
    connect(&gateway, &GrpcGatewayService::heartbeatReceived, this, &GatewayStatusNotifier::heartbeat);
}

const Provider<GatewayStatusNotifier> gatewayStatusProvider{
    QStringLiteral("gatewayStatusProvider"),
    [](AppScope& scope) { return std::make_unique<GatewayStatusNotifier>(scope.read(grpcGatewayProvider)); }};

} // namespace orv
