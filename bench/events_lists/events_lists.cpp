// A tenant's appointment list streamed from a loopback gateway (5,000 and
// 50,000 appointments), then one pushed appointment upsert applied to each
// while a room filter of 20 rooms is active, so the calendar filter runs
// again. The push must cost no worse than linear in the list's size.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>

#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "event.pb.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/events_event_dispatcher.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_main_notifier.h"
#include "support/bench_support.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

using orv::bench::median;
using orv::bench::millisSince;

constexpr int kTenant = 1;
constexpr int kRooms = 200;

event::ProtoAppointment appointment(int id) {
    event::ProtoAppointment a;
    a.set_id(id);
    a.set_tenant_id(kTenant);
    a.set_room_id(1 + id % kRooms);
    a.set_name("Belegung " + std::to_string(id));
    a.set_start_time(1735718400000LL + qint64(id) * 3600000);
    a.set_end_time(1735718400000LL + qint64(id) * 3600000 + 5400000);
    return a;
}

struct Timings {
    double stream = 0;
    double push = 0;
};

Timings measure(test::TestGateway& server, orv::test::GatewayClient& client, int count) {
    std::vector<communicator::ProtoQuery> items;
    items.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        communicator::ProtoQuery q;
        *q.mutable_data() = wire::pack(appointment(i));
        items.push_back(std::move(q));
    }
    server.reply(communicator::EVT_QUERY_STREAM_APPOINTMENTS, test::Reply::stream(std::move(items)));

    EventsRepository repository(client.gateway);
    std::vector<double> streams, pushes;
    for (int round = 0; round < 5; ++round) {
        AppScope scope;
        AppointmentNotifier& list = scope.read(appointmentNotifierProvider, kTenant);
        EventsMainNotifier& filter = scope.read(eventsMainProvider, kTenant);
        QObject context;

        const Clock::time_point started = Clock::now();
        QEventLoop loop;
        repository.queryStreamAppointments(kTenant, &context, [&](RepoResult<QList<AppointmentModel>> r) {
            if (r.data())
                list.setList(std::move(*r.data()));
            loop.quit();
        });
        loop.exec();
        streams.push_back(millisSince(started));
        if (list.state().size() != count)
            qFatal("streamed %lld of %d", qlonglong(list.state().size()), count);

        if (!QTest::qWaitFor([&] { return filter.state().hasValue(); }))
            qFatal("the calendar filter never started");
        QList<int> rooms;
        for (int r = 1; r <= 20; ++r)
            rooms.append(r);
        filter.loadAppointmentsFromSelectedRooms(rooms);

        EventsEventDispatcher& dispatcher = scope.read(eventsEventDispatcherProvider);
        for (int p = 0; p < 20; ++p) {
            communicator::ProtoCommand push;
            push.set_action(communicator::EVT_COMMAND_APPOINTMENT);
            push.set_operation(communicator::CRUD_UPDATE);
            push.mutable_meta()->set_tenant_id(kTenant);
            *push.mutable_data() = wire::pack(appointment(1 + (p * 7919) % count));
            const Clock::time_point pushed = Clock::now();
            if (!dispatcher.handle(communicator::EVT_COMMAND_APPOINTMENT, push).isOk())
                qFatal("push refused");
            pushes.push_back(millisSince(pushed));
        }
    }
    return {median(streams), median(pushes)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    test::TestGateway server;
    test::FixedTokenSource tokens(QStringLiteral("token"));
    orv::test::GatewayClient client(tokens, server.port());

    const Timings small = measure(server, client, 5000);
    const Timings large = measure(server, client, 50000);
    std::printf("stream_5000_ms: %.2f\n", small.stream);
    std::printf("stream_50000_ms: %.2f\n", large.stream);
    std::printf("push_5000_ms: %.4f\n", small.push);
    std::printf("push_50000_ms: %.4f\n", large.push);
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", large.push / small.push);
    return 0;
}
