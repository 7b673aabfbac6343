#include "core/status/gateway_status_notifier.h"

#include "core/live/live_providers.h"
#include "core/scope/app_scope.h"

namespace orv {

GatewayStatusNotifier::GatewayStatusNotifier(GatewayLiveStream& liveStream, QObject* parent)
    : Notifier({}, parent) {
    connect(&liveStream, &GatewayLiveStream::statusChanged, this, [this](GatewayConnectionStatus status) {
        // Each heartbeat repeats connected: publish changes only.
        if (!state().hasValue() || state().value() != status)
            setState(AsyncValue<GatewayConnectionStatus>::data(status));
    });
    connect(&liveStream, &GatewayLiveStream::heartbeatReceived, this, &GatewayStatusNotifier::heartbeat);
}

const Provider<GatewayStatusNotifier> gatewayStatusProvider{
    QStringLiteral("gatewayStatusProvider"), [](AppScope& scope) {
        return std::make_unique<GatewayStatusNotifier>(scope.read(gatewayLiveStreamProvider));
    }};

} // namespace orv
