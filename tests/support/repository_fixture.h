#pragma once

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

} // namespace orv::test
