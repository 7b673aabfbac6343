#include "core/live/gateway_connection.h"

#include "core/auth/auth_notifier.h"
#include "core/grpc/grpc_providers.h"
#include "core/scope/app_scope.h"

namespace orv {

const Provider<GatewayConnection> gatewayConnectionProvider{
    QStringLiteral("gatewayConnectionProvider"), [](AppScope& scope) {
        return std::make_unique<GatewayConnection>(scope.read(authNotifierProvider),
                                                   scope.read(grpcGatewayProvider));
    }};

GatewayConnection::GatewayConnection(AuthNotifier& auth, GrpcGatewayService& gateway, QObject* parent)
    : Notifier(std::nullopt, parent), m_auth(auth), m_gateway(gateway) {}

void GatewayConnection::connect() {
    if (!std::holds_alternative<AuthAuthenticated>(m_auth.state()))
        return;
    setState(AsyncValue<Unit>::loading());
    if (Status ready = m_gateway.initialize(); !ready) {
        setState(AsyncValue<Unit>::error(ready.errorMessage()));
        return;
    }
    m_gateway.startLiveStream(true, this, [this](Status started) {
        setState(started ? AsyncValue<Unit>::data({}) : AsyncValue<Unit>::error(started.errorMessage()));
    });
}

} // namespace orv
