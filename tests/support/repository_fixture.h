#pragma once

#include "devserver/record_store.h"
#include "support/scripted_gateway.h"

namespace orv::test {

// The devserver's record store, as the first base of the fixtures that
// serve it: bases go in reverse order, so the gateway's calls in flight end
// before the store they answer from.
struct StoreFirst {
    devserver::RecordStore store;
};

// A scripted client whose gateway answers from the record store. Handlers
// registered on the store later still answer: the gateway asks the store
// on every call.
template <class Repository = void> struct RepositoryFixture : StoreFirst, ScriptedClient<Repository> {
    RepositoryFixture() { store.serve(this->server); }
};

// The same over the bare data client. A test that sets its own responder
// answers in place of the store; a derived fixture's own members end before
// the bases, so a responder of its own that reads them relies on every call
// being answered before the test ends.
template <class Repository = void> struct DataClientFixture : StoreFirst, ScriptedDataClient<Repository> {
    DataClientFixture() { store.serve(this->server); }
};

} // namespace orv::test
