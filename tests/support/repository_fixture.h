#pragma once

#include "core/grpc/grpc_gateway_service.h"
#include "devserver/record_store.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_gateway.h"

namespace orv::test {

// A client over a real loopback gateway that answers from the devserver's
// record store, and a repository of type Repository on that client (none
// for void). Handlers registered on the store later still answer: the
// gateway asks the store on every call.
template <class Repository = void> struct RepositoryFixture;

template <> struct RepositoryFixture<void> {
    RepositoryFixture() { store.serve(server); }

    // The store first: members go in reverse order, so the gateway's calls
    // in flight end before the store they answer from.
    devserver::RecordStore store;
    TestGateway server;
    FixedTokenSource tokens;
    GatewayClient client{tokens, server.port()};
};

template <class Repository> struct RepositoryFixture : RepositoryFixture<void> {
    Repository repository{client.gateway};
};

// The same over a bare data client and gateway in place of GatewayClient:
// not initialised, no log line, no live stream, for tests of the data calls
// alone. A test that sets its own responder answers in place of the store.
template <class Repository = void> struct DataClientFixture;

template <> struct DataClientFixture<void> {
    DataClientFixture() { store.serve(server); }

    // The store first, as above. A test's own members come after these and
    // go before them: a responder of its own that reads them relies on every
    // call being answered before the test ends.
    devserver::RecordStore store;
    TestGateway server;
    FixedTokenSource tokens;
    GatewayEndpoint endpoint{"127.0.0.1", server.port(), true, true, "dev"};
    GrpcDataClient data{tokens, endpoint};
    GrpcGatewayService gateway{data};
};

template <class Repository> struct DataClientFixture : DataClientFixture<void> {
    Repository repository{gateway};
};

} // namespace orv::test
