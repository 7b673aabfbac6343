// The editor's state of a stored appointment built for a tenant of 10
// rooms and 500 appointments and for one of 200 rooms and 50,000: the
// appointment-type texts come from a loopback gateway, the rooms and
// appointments from the cached lists. The stored record is found by its id,
// so the large tenant may cost only its longer room menu more.
// Then typing into the open editor's title, one character at a time: each
// keystroke changes the editor's state, and the editor finds the stored
// record through the list's id index, so the 50,000 appointments add no
// scan per keystroke (the large tenant's 200 rooms still cost their menu).
// A sample is the median of 21 builds and of 21 keystrokes in a scope of
// its own; the tenants take turns over five rounds after one untimed
// round, each figure the median of its side. "ratio:" is the large
// tenant's build over the small one's (target: at most 4). Run with
// QT_QPA_PLATFORM=offscreen.
// Timed on the wall clock: the user waits for the editor and for each key to
// show, the event loop's turns and any other thread's work included.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>

#include "core.pb.h"
#include "core/components/widgets/app_text_field.h"
#include "core/repository/core_repository.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/presentation/appointment_input/sections/appointment_input_content.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_tab.h"
#include "modules/event/state/appointment_input_notifier.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_main_notifier.h"
#include "support/bench_support.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/interleaved.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"

using namespace orv;
using Clock = orv::bench::Clock;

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

struct Timings {
    double build = 0;
    double keystroke = 0;
};

// One character typed into the title of the open editor, until the event
// loop is idle again.
double typing(AppScope& scope, int appointmentId) {
    QWidget window;
    window.resize(900, 800);
    auto* editor = new AppointmentInputContent(scope, {.appointmentId = appointmentId},
                                               {.tenantId = kTenant, .userId = 1}, {}, {}, &window);
    editor->resize(window.size());
    window.show();
    if (!QTest::qWaitFor([&] {
            return editor->appointmentTab() &&
                   editor->appointmentTab()->titleField()->lineEdit()->isEnabled() &&
                   editor->saveButton()->isEnabled();
        }))
        qFatal("the editor did not load");
    QLineEdit* title = editor->appointmentTab()->titleField()->lineEdit();
    title->setFocus();
    std::vector<double> keys;
    for (int round = 0; round < 21; ++round) {
        const Clock::time_point started = Clock::now();
        QTest::keyClick(title, char('a' + round % 26));
        QCoreApplication::processEvents();
        keys.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    return median(keys);
}

Timings measure(orv::test::GatewayClient& client, int rooms, int appointments) {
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
    return {median(builds), typing(scope, appointments)};
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    AppTime::initialize();
    test::TestGateway server;
    server.reply(communicator::PROF_QUERY_STREAM_TXTS_BY_ART,
                 test::Reply::stream({txt(1, "anfrage"), txt(2, "reservation")}));
    test::FixedTokenSource tokens(QStringLiteral("token"));
    orv::test::GatewayClient client(tokens, server.port());

    bench::Interleaved sides;
    const auto sample = [&](int rooms, int appointments) {
        const Timings t = measure(client, rooms, appointments);
        sides.note("keystroke_" + std::to_string(appointments) + "_appointments_ms", t.keystroke);
        return t.build;
    };
    sides.side("build_10_rooms_500_appointments_ms", [&] { return sample(10, 500); })
        .side("build_200_rooms_50000_appointments_ms", [&] { return sample(200, 50000); });
    sides.run(5);
    const bench::Figure smallKey = sides.median("keystroke_500_appointments_ms");
    const bench::Figure largeKey = sides.median("keystroke_50000_appointments_ms");
    bench::Report report;
    report.figure("build_10_rooms_500_appointments_ms", sides.median("build_10_rooms_500_appointments_ms"));
    report.figure("build_200_rooms_50000_appointments_ms",
                  sides.median("build_200_rooms_50000_appointments_ms"));
    report.figure("keystroke_500_appointments_ms", smallKey);
    report.figure("keystroke_50000_appointments_ms", largeKey);
    report.figure("keystroke_ratio", bench::ratioOf(largeKey, smallKey), 2);
    return report.atMost(4, bench::ratioOf(sides.median("build_200_rooms_50000_appointments_ms"),
                                           sides.median("build_10_rooms_500_appointments_ms")));
}
