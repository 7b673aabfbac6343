#pragma once

// The floor of a streamed load: the same query streamed from the same
// loopback server over a bare grpc++ call, every envelope read and nothing
// mapped, handed over or kept. Timed on the wall clock, as the loads it is
// the floor of: a user waits for a load, the turns of the threads that
// carry it included.

#include <chrono>
#include <memory>
#include <optional>

#include <grpcpp/grpcpp.h>

#include "communicator.grpc.pb.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/test_gateway.h"

namespace orv::bench {

class BareStream {
public:
    explicit BareStream(const test::TestGateway& server)
        : m_stub(communicator::CommunicatorCore::NewStub(
              grpc::CreateChannel(server.target(), grpc::InsecureChannelCredentials()))) {}

    // Milliseconds until the stream of the action ended with expected
    // envelopes; empty when it failed or brought another number.
    Figure take(communicator::ProtoAction action, int tenantId, int expected) {
        communicator::ProtoQuery query;
        query.set_action(action);
        query.mutable_meta()->set_tenant_id(tenantId);
        grpc::ClientContext context;
        context.AddMetadata("authorization", "Bearer token");
        context.set_deadline(std::chrono::system_clock::now() + std::chrono::minutes(5));
        const Clock::time_point started = Clock::now();
        std::unique_ptr<grpc::ClientReader<communicator::ProtoQuery>> reader =
            m_stub->QueryStream(&context, query);
        communicator::ProtoQuery envelope;
        int read = 0;
        while (reader->Read(&envelope))
            ++read;
        const grpc::Status status = reader->Finish();
        const double ms = millisSince(started);
        if (!status.ok() || read != expected)
            return {};
        return ms;
    }

private:
    std::unique_ptr<communicator::CommunicatorCore::Stub> m_stub;
};

} // namespace orv::bench
