#pragma once

#include <QObject>
#include <QPointer>

#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

// The status bar's widgets include this header; the gateway's brings gRPC.
class GrpcGatewayService;
enum class GatewayConnectionStatus;

// The live stream's connection state for the scope's screens: loading
// until the gateway reports its first state, then the latest one. Made
// with the scope, so a screen built later still sees the current state.
class GatewayStatusNotifier : public Notifier<AsyncValue<GatewayConnectionStatus>> {
    Q_OBJECT

public:
    explicit GatewayStatusNotifier(GrpcGatewayService& gateway, QObject* parent = nullptr);

signals:
    // Every heartbeat of the server (the status stays connected).
    void heartbeat();
};

extern const Provider<GatewayStatusNotifier> gatewayStatusProvider;

} // namespace orv
