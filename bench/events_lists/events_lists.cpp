// A tenant's appointment list streamed from a loopback gateway (5,000 and
// 50,000 appointments), then one pushed appointment upsert applied to each
// while a room filter of 20 rooms is active, so the calendar filter runs
// again. The push must cost no worse than linear in the list's size. A
// sample is one scope streamed anew and the median of its twenty pushes;
// the sizes take turns over five rounds after one untimed round, each
// figure the median of its side, and the large list's push over the small
// one's stays at most 12.
// Timed on the wall clock: a user waits for this work, the event loop's
// turns, the disk and other threads included.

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
#include "support/interleaved.h"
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

std::vector<communicator::ProtoQuery> envelopes(int count) {
    std::vector<communicator::ProtoQuery> items;
    items.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        communicator::ProtoQuery q;
        *q.mutable_data() = wire::pack(appointment(i));
        items.push_back(std::move(q));
    }
    return items;
}

// The list streamed into a new scope (noted beside), then the median of
// twenty pushed upserts under a room filter, in milliseconds.
bench::Figure streamAndPush(test::TestGateway& server, EventsRepository& repository,
                            const std::vector<communicator::ProtoQuery>& items, bench::Interleaved& sides) {
    const int count = int(items.size());
    server.reply(communicator::EVT_QUERY_STREAM_APPOINTMENTS, test::Reply::stream(items));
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
    sides.note("stream_" + std::to_string(count) + "_ms", millisSince(started));
    if (list.state().size() != count) {
        std::fprintf(stderr, "streamed %lld of %d\n", qlonglong(list.state().size()), count);
        return {};
    }

    if (!QTest::qWaitFor([&] { return filter.state().hasValue(); })) {
        std::fprintf(stderr, "the calendar filter never started\n");
        return {};
    }
    QList<int> rooms;
    for (int r = 1; r <= 20; ++r)
        rooms.append(r);
    filter.loadAppointmentsFromSelectedRooms(rooms);

    EventsEventDispatcher& dispatcher = scope.read(eventsEventDispatcherProvider);
    std::vector<double> pushes;
    for (int p = 0; p < 20; ++p) {
        communicator::ProtoCommand push;
        push.set_action(communicator::EVT_COMMAND_APPOINTMENT);
        push.set_operation(communicator::CRUD_UPDATE);
        push.mutable_meta()->set_tenant_id(kTenant);
        *push.mutable_data() = wire::pack(appointment(1 + (p * 7919) % count));
        const Clock::time_point pushed = Clock::now();
        if (!dispatcher.handle(communicator::EVT_COMMAND_APPOINTMENT, push).isOk()) {
            std::fprintf(stderr, "push refused\n");
            return {};
        }
        pushes.push_back(millisSince(pushed));
    }
    return median(pushes);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    test::TestGateway server;
    test::FixedTokenSource tokens(QStringLiteral("token"));
    orv::test::GatewayClient client(tokens, server.port());

    EventsRepository repository(client.gateway);
    const std::vector<communicator::ProtoQuery> small = envelopes(5000);
    const std::vector<communicator::ProtoQuery> large = envelopes(50000);
    bench::Interleaved sides;
    sides.side("push_5000_ms", [&] { return streamAndPush(server, repository, small, sides); })
        .side("push_50000_ms", [&] { return streamAndPush(server, repository, large, sides); });
    sides.run(5);
    bench::Report report;
    report.figure("stream_5000_ms", sides.median("stream_5000_ms"), 2);
    report.figure("stream_50000_ms", sides.median("stream_50000_ms"), 2);
    return report.ratioAtMost(12, sides, "push_50000_ms", "push_5000_ms", 4);
}
