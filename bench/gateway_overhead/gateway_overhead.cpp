// Round trip of a query through the gateway service (token, options,
// interceptor, retry handler, decode, hand-over to the UI thread) against a
// bare grpc++ unary call of the same envelope to the same loopback server.
// The two take turns, each figure the median of its side, on the wall
// clock: the caller waits for the answer, and the gRPC threads that carry
// it are part of that wait.

#include <chrono>

#include <QCoreApplication>
#include <QEventLoop>

#include <grpcpp/grpcpp.h>

#include "communicator.grpc.pb.h"
#include "core/grpc/grpc_gateway_service.h"
#include "support/bench_support.h"
#include "support/fixed_token_source.h"
#include "support/interleaved.h"
#include "support/test_gateway.h"

using namespace orv;

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    constexpr int warmup = 200;
    constexpr int rounds = 2000;

    test::TestGateway server;
    test::FixedTokenSource tokens(QStringLiteral("token"));
    GatewayEndpoint endpoint{"127.0.0.1", server.port(), true, true, "dev"};
    GrpcDataClient data(tokens, endpoint);
    GrpcGatewayService gateway(data);

    communicator::ProtoQuery query;
    query.set_action(communicator::PROF_QUERY_DASHBOARD_CONFIG);
    query.mutable_meta()->set_tenant_id(1);

    QObject context;
    const auto micros = [](bench::Clock::time_point started) { return bench::millisSince(started) * 1000; };
    const auto viaGateway = [&]() -> bench::Figure {
        const bench::Clock::time_point started = bench::Clock::now();
        bool ok = false;
        QEventLoop loop;
        gateway.query(query, 1, &context, [&](GatewayOutcome<communicator::ProtoQuery> outcome) {
            ok = outcome.isOk();
            loop.quit();
        });
        loop.exec();
        return ok ? bench::Figure(micros(started)) : bench::Figure();
    };

    auto channel = grpc::CreateChannel(server.target(), grpc::InsecureChannelCredentials());
    auto stub = communicator::CommunicatorCore::NewStub(channel);
    const auto bare = [&]() -> bench::Figure {
        const bench::Clock::time_point started = bench::Clock::now();
        grpc::ClientContext ctx;
        ctx.AddMetadata("authorization", "Bearer token");
        ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
        communicator::ProtoQuery answer;
        const grpc::Status status = stub->Query(&ctx, query, &answer);
        return status.ok() ? bench::Figure(micros(started)) : bench::Figure();
    };

    bench::Interleaved sides;
    sides.side("gateway_query_median_us", viaGateway).side("bare_unary_median_us", bare);
    sides.run(rounds, warmup);
    return bench::Report().ratioAtMost(1.3, sides, "gateway_query_median_us", "bare_unary_median_us", 1);
}
