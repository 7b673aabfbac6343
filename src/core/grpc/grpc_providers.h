#pragma once

#include "core/grpc/grpc_channel_factory.h"
#include "core/grpc/grpc_client_log_client.h"
#include "core/grpc/grpc_data_client.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/scope/provider.h"

namespace orv {

// Where the gateway is: the build's track by default; tests and the
// devserver tools point it elsewhere with an override.
extern const Provider<GatewayEndpoint> gatewayEndpointProvider;

extern const Provider<GrpcDataClient> grpcDataClientProvider;
extern const Provider<GrpcClientLogClient> grpcClientLogClientProvider;

// The gateway service of the scope: queries, streamed queries and commands.
// The live stream beside it is gatewayLiveStreamProvider's.
extern const Provider<GrpcGatewayService> grpcGatewayProvider;

} // namespace orv
