// The editor's state of a stored appointment built for a tenant of 10
// rooms and 500 appointments and for one of 200 rooms and 50,000: the
// appointment-type texts come from a loopback gateway, the rooms and
// appointments from the cached lists. The stored record is found by its id,
// so the large tenant may cost only its longer room menu more.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>
#include <QTest>

#include "core.pb.h"
#include "core/repository/core_repository.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/state/appointment_input_notifier.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_main_notifier.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTenant = 1;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

communicator::ProtoQuery txt(int id, const char* sys) {
    core::ProtoTxt t;
    t.set_id(id);
    t.set_txt_art("termin");
    t.set_txt_sys(sys);
    communicator::ProtoQuery q;
    q.set_action(communicator::PROF_QUERY_STREAM_TXTS_BY_ART);
    *q.mutable_data() = wire::pack(t);
    return q;
}

double measure(orv::test::GatewayClient& client, int rooms, int appointments) {
    QList<RoomModel> roomList;
    for (int r = 1; r <= rooms; ++r) {
        RoomModel room;
        room.id = r;
        room.name = QStringLiteral("Raum %1").arg(r);
        room.requestColor = QStringLiteral("#FFE082");
        room.reservationColor = QStringLiteral("#FF8F00");
        roomList.append(room);
    }
    QList<AppointmentModel> list;
    list.reserve(appointments);
    const QDateTime start = AppTime::dateTime(2025, 1, 1, 8);
    for (int i = 1; i <= appointments; ++i) {
        AppointmentModel a;
        a.id = i;
        a.tenantId = kTenant;
        a.roomId = 1 + i % rooms;
        a.name = QStringLiteral("Belegung %1").arg(i);
        a.start = start.addSecs(qint64(i) * 3600);
        a.end = a.start.addSecs(5400);
        a.colorHex = QStringLiteral("#3366FF");
        list.append(a);
    }

    AppScope scope;
    scope.overrideWith(eventsRepositoryProvider,
                       [&](AppScope&) { return std::make_unique<EventsRepository>(client.gateway); });
    scope.overrideWith(coreRepositoryProvider,
                       [&](AppScope&) { return std::make_unique<CoreRepository>(client.gateway); });
    scope.read(roomNotifierProvider, kTenant).setList(roomList);
    scope.read(appointmentNotifierProvider, kTenant).setList(list);
    EventsMainNotifier& main = scope.read(eventsMainProvider, kTenant);
    if (!QTest::qWaitFor([&] { return main.state().hasValue(); }))
        qFatal("the calendar state never loaded");

    std::vector<double> builds;
    for (int round = 0; round < 21; ++round) {
        // The last appointment: a scan would go through the whole list.
        const AppointmentInputKey key{.appointmentId = appointments, .tenantId = kTenant};
        const Clock::time_point started = Clock::now();
        Watch<AppointmentInputNotifier> input = scope.watch(appointmentInputNotifierProvider, key);
        // Woken by the state's change, not by polling.
        QEventLoop loop;
        QObject::connect(input.get(), &StateHolder::changed, &loop, [&] {
            if (!input->state().isLoading())
                loop.quit();
        });
        if (input->state().isLoading())
            loop.exec();
        if (!input->state().hasValue())
            qFatal("the editor state did not load");
        builds.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
        scope.invalidate(appointmentInputNotifierProvider, key);
    }
    return median(builds);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    test::TestGateway server;
    server.reply(communicator::PROF_QUERY_STREAM_TXTS_BY_ART,
                 test::Reply::stream({txt(1, "anfrage"), txt(2, "reservation")}));
    test::FixedTokenSource tokens(QStringLiteral("token"));
    orv::test::GatewayClient client(tokens, server.port());

    const double small = measure(client, 10, 500);
    const double large = measure(client, 200, 50000);
    std::printf("build_10_rooms_500_appointments_ms: %.3f\n", small);
    std::printf("build_200_rooms_50000_appointments_ms: %.3f\n", large);
    std::printf("target: <= 4\n");
    std::printf("ratio: %.2f\n", large / small);
    return 0;
}
