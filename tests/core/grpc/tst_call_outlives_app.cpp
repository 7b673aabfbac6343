// A call that ends after the application object is gone: its stub, and
// with it perhaps the last hold on the channel, must not be let go of on
// the gRPC thread that ends the call. Destroying the channel there takes
// down the callback threads from one of their own (seen as a double free
// at the exit of a test program). Its own main: the application object
// must be gone while the call still runs.

#include <QCoreApplication>
#include <QTcpServer>

#include <chrono>
#include <cstdio>
#include <thread>

#include "communicator.pb.h"
#include "core/grpc/grpc_calls.h"
#include "core/grpc/service_stub.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_call_outlives_app {

namespace {

int unusedLoopbackPort() {
    QTcpServer probe;
    probe.listen(QHostAddress::LocalHost);
    return probe.serverPort();
}

bool fail(const char* what) {
    std::fprintf(stderr, "FAIL: %s\n", what);
    return false;
}

// The call waits for a server that never comes and ends at its deadline,
// with nothing else holding its channel.
bool callEndingAfterTheApplication(int argc, char** argv) {
    auto tracker = std::make_shared<CallTracker>();
    {
        QCoreApplication app(argc, argv);
        auto channel = std::make_shared<GatewayChannel>(
            GatewayEndpoint{"127.0.0.1", unusedLoopbackPort(), true, true, "dev"});
        if (!channel->open())
            return fail("the channel did not open");
        const ServiceStub service(channel, "communicator.CommunicatorCore");
        CallOptions options;
        options.waitForReady = true;
        options.timeout = std::chrono::milliseconds(300);
        startUnaryCall<communicator::ProtoQuery, communicator::ProtoQuery>(
            tracker, nullptr, options, service, "Query", communicator::ProtoQuery(),
            [](grpc::Status, communicator::ProtoQuery) {});
        if (tracker->inFlight() != 1)
            return fail("the call did not start");
    }
    for (int i = 0; i < 500 && tracker->inFlight() > 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (tracker->inFlight() != 0)
        return fail("the call did not end at its deadline");
    // Time for a wrongly destroyed channel to show itself.
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    return true;
}

} // namespace

static int callOutlivesAppMain(int argc, char** argv) {
    // Twice: the second call needs gRPC's callback threads again.
    for (int round = 0; round < 2; ++round)
        if (!callEndingAfterTheApplication(argc, argv))
            return 1;
    std::puts("PASS: calls ending after the application object");
    return 0;
}
ORV_TEST_MAIN_FUNCTION(callOutlivesAppMain)

} // namespace tst_call_outlives_app
