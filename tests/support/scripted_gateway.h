#pragma once

#include "core/grpc/grpc_gateway_service.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_gateway.h"

namespace orv::test {

// A client over a real loopback gateway that answers as the test scripts
// it (reply(), replyOnce(), setResponder()), and a repository of type
// Repository on that client (none for void).
template <class Repository = void> struct ScriptedClient;

template <> struct ScriptedClient<void> {
    TestGateway server;
    FixedTokenSource tokens;
    GatewayClient client{tokens, server.port()};
};

template <class Repository> struct ScriptedClient : ScriptedClient<void> {
    Repository repository{client.gateway};
};

// The same over a bare data client and gateway in place of GatewayClient:
// not initialised, no log line, no live stream, for tests of the data calls
// alone.
template <class Repository = void> struct ScriptedDataClient;

template <> struct ScriptedDataClient<void> {
    TestGateway server;
    FixedTokenSource tokens;
    GatewayEndpoint endpoint{"127.0.0.1", server.port(), true, true, "dev"};
    GrpcDataClient data{tokens, endpoint};
    GrpcGatewayService gateway{data};
};

template <class Repository> struct ScriptedDataClient : ScriptedDataClient<void> {
    Repository repository{gateway};
};

} // namespace orv::test
