// Round trip of a query through the gateway service (token, options,
// interceptor, retry handler, decode, hand-over to the UI thread) against a
// bare grpc++ unary call of the same envelope to the same loopback server.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include <grpcpp/grpcpp.h>

#include "communicator.grpc.pb.h"
#include "core/grpc/grpc_gateway_service.h"
#include "support/fixed_token_source.h"
#include "support/test_gateway.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

double medianMicros(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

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
    auto gatewayOnce = [&] {
        QEventLoop loop;
        gateway.query(query, 1, &context, [&](GatewayOutcome<communicator::ProtoQuery>) { loop.quit(); });
        loop.exec();
    };

    auto channel = grpc::CreateChannel(server.target(), grpc::InsecureChannelCredentials());
    auto stub = communicator::CommunicatorCore::NewStub(channel);
    auto bareOnce = [&] {
        grpc::ClientContext ctx;
        ctx.AddMetadata("authorization", "Bearer token");
        ctx.set_deadline(std::chrono::system_clock::now() + std::chrono::seconds(30));
        communicator::ProtoQuery answer;
        stub->Query(&ctx, query, &answer);
    };

    std::vector<double> viaGateway;
    std::vector<double> bare;
    for (int i = 0; i < warmup; ++i) {
        gatewayOnce();
        bareOnce();
    }
    // Interleaved, so both see the same machine load.
    for (int i = 0; i < rounds; ++i) {
        auto t0 = Clock::now();
        gatewayOnce();
        auto t1 = Clock::now();
        bareOnce();
        auto t2 = Clock::now();
        viaGateway.push_back(std::chrono::duration<double, std::micro>(t1 - t0).count());
        bare.push_back(std::chrono::duration<double, std::micro>(t2 - t1).count());
    }
    const double g = medianMicros(viaGateway);
    const double b = medianMicros(bare);
    std::printf("gateway_query_median_us: %.1f\n", g);
    std::printf("bare_unary_median_us: %.1f\n", b);
    std::printf("target: <= 1.3\n");
    std::printf("ratio: %.3f\n", g / b);
    return 0;
}
