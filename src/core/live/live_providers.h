#pragma once

#include "core/live/gateway_live_stream.h"
#include "core/live/grpc_live_client.h"
#include "core/scope/provider.h"

namespace orv {

extern const Provider<GrpcLiveClient> grpcLiveClientProvider;

// The scope's live stream: its statusChanged and heartbeatReceived signals
// are what the status bar watches, pushed changes go to the scope's
// GlobalEventDispatcher, and a command of the scope's gateway restarts it
// when it is down.
extern const Provider<GatewayLiveStream> gatewayLiveStreamProvider;

} // namespace orv
