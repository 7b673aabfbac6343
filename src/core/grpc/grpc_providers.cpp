/*
 * Builds the gateway's objects from an AppScope: the endpoint from the configuration, two clients
 * from the token source and that endpoint, and the service from the data client. Both clients read
 * the endpoint through the scope, so an override of it reaches them both.
 */
#include "core/grpc/grpc_providers.h"

#include "core/auth/token_source_provider.h"
#include "core/scope/app_scope.h"

namespace orv {

const Provider<GatewayEndpoint> gatewayEndpointProvider{
    QStringLiteral("gatewayEndpointProvider"),
    [](AppScope&) { return std::make_unique<GatewayEndpoint>(GatewayEndpoint::fromConfig()); }};

const Provider<GrpcDataClient> grpcDataClientProvider{
    QStringLiteral("grpcDataClientProvider"), [](AppScope& scope) {
        return std::make_unique<GrpcDataClient>(scope.read(tokenSourceProvider),
                                                scope.read(gatewayEndpointProvider));
    }};

const Provider<GrpcClientLogClient> grpcClientLogClientProvider{
    QStringLiteral("grpcClientLogClientProvider"), [](AppScope& scope) {
        return std::make_unique<GrpcClientLogClient>(scope.read(tokenSourceProvider),
                                                     scope.read(gatewayEndpointProvider));
    }};

// The service keeps a reference to the data client, which must therefore outlive it.
const Provider<GrpcGatewayService> grpcGatewayProvider{
    QStringLiteral("grpcGatewayProvider"),
    [](AppScope& scope) { return std::make_unique<GrpcGatewayService>(scope.read(grpcDataClientProvider)); }};

} // namespace orv
