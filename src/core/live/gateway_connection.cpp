/*
 * Brings the live stream up for a signed-in user and publishes the progress as one value: loading,
 * then data or an error. open() checks the auth state, initialises both clients and leaves the
 * final state to the callback it hands to the live stream.
 */
#include "core/live/gateway_connection.h"

#include "core/auth/auth_notifier.h"
#include "core/grpc/grpc_providers.h"
#include "core/live/live_providers.h"
#include "core/scope/app_scope.h"

namespace orv {

const Provider<GatewayConnection> gatewayConnectionProvider{
    QStringLiteral("gatewayConnectionProvider"), [](AppScope& scope) {
        return std::make_unique<GatewayConnection>(scope.read(authNotifierProvider),
                                                   scope.read(grpcGatewayProvider),
                                                   scope.read(gatewayLiveStreamProvider));
    }};

GatewayConnection::GatewayConnection(AuthNotifier& auth, GrpcGatewayService& gateway,
                                     GatewayLiveStream& liveStream, QObject* parent)
    : Notifier(std::nullopt, parent), m_auth(auth), m_gateway(gateway), m_liveStream(liveStream) {}

void GatewayConnection::open() {
    if (!std::holds_alternative<AuthAuthenticated>(m_auth.state()))
        return;
    setState(AsyncValue<Unit>::loading());
    // The live client first, then the data client.
    Status ready = m_liveStream.initialize();
    // A failure of the live client skips the data client, so ready carries the first failure into
    // the error state.
    if (ready)
        ready = m_gateway.initialize();
    if (!ready) {
        setState(AsyncValue<Unit>::error(ready.errorMessage()));
        return;
    }
    // The callback also gets ok when a start was already under way, so data does not prove that
    // the server has answered.
    m_liveStream.startLiveStream(true, this, [this](Status started) {
        setState(started ? AsyncValue<Unit>::data({}) : AsyncValue<Unit>::error(started.errorMessage()));
    });
}

} // namespace orv
