// Opening the appointment editor's dialog on a stored appointment of a
// tenant with 200 rooms, until its form shows the loaded values, against
// its floor: the plain framed dialog with an empty body, opened the same
// way. The room menu and the detail page are made only when opened. The
// appointment-type texts come from a loopback gateway. The two take turns
// over fifteen rounds after one untimed round, each figure the median of
// its side; "ratio:" is the editor over the empty dialog (target: at most
// 8; the form with its tabs, fields and the texts' round trip measures four
// to five empty dialogs here).
// Timed on the wall clock: a user waits for this work, the event loop's
// turns, the disk and other threads included.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QApplication>
#include <QDeadlineTimer>
#include <QEventLoop>
#include <QLineEdit>
#include <QTest>
#include <QTimer>

#include "core.pb.h"
#include "core/components/widgets/app_text_field.h"
#include "core/repository/core_repository.h"
#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/presentation/appointment_input/pages/appointment_input_dialog_desktop.h"
#include "modules/event/presentation/appointment_input/tabs/appointment_tab.h"
#include "modules/event/state/event_lists.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/bench_support.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/interleaved.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTenant = 1;
constexpr int kRounds = 15;

double msSince(Clock::time_point started) {
    return bench::millisSince(started);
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

void settle() {
    // Closed dialogs delete themselves later.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCoreApplication::processEvents();
}

double emptyDialog(QWidget& window) {
    const Clock::time_point started = Clock::now();
    auto* dialog = new AppDialog(&window, {.look = AppDialog::Look::framed});
    dialog->setBody(new QWidget);
    dialog->open();
    QCoreApplication::processEvents();
    const double ms = msSince(started);
    dialog->reject();
    settle();
    return ms;
}

// A scope with the tenant's 200 rooms and the stored appointment.
struct Editor {
    explicit Editor(orv::test::GatewayClient& client) {
        scope.overrideWith(eventsRepositoryProvider,
                           [&](AppScope&) { return std::make_unique<EventsRepository>(client.gateway); });
        scope.overrideWith(coreRepositoryProvider,
                           [&](AppScope&) { return std::make_unique<CoreRepository>(client.gateway); });
        QList<RoomModel> rooms;
        for (int r = 1; r <= 200; ++r) {
            RoomModel room;
            room.id = r;
            room.tenantId = kTenant;
            room.name = QStringLiteral("Raum %1").arg(r);
            room.requestColor = QStringLiteral("#FFE082");
            room.reservationColor = QStringLiteral("#FF8F00");
            rooms.append(room);
        }
        scope.read(roomNotifierProvider, kTenant).setList(rooms);
        stored.id = 5;
        stored.tenantId = kTenant;
        stored.roomId = 100;
        stored.name = QStringLiteral("Chorprobe");
        stored.start = AppTime::dateTime(2025, 3, 3, 18);
        stored.end = AppTime::dateTime(2025, 3, 3, 20);
        stored.txtIdAppointmentTyp = 2;
        scope.read(appointmentNotifierProvider, kTenant).setList({stored});
    }

    // Until the form shows the loaded values, in milliseconds (the dialog
    // shown before the load noted beside); empty when it never did.
    bench::Figure open(QWidget& window, bench::Interleaved& sides) {
        const Clock::time_point started = Clock::now();
        AppDialog* dialog = showAppointmentDialog(&window, scope, {.appointmentId = stored.id},
                                                  {.tenantId = kTenant, .userId = 1});
        auto* tab = dialog->findChild<AppointmentTab*>();
        QCoreApplication::processEvents();
        sides.note("editor_dialog_shown_before_load_ms", msSince(started));
        // Woken by the answer itself: QTest::qWaitFor would add its polling
        // sleeps to the figure.
        QDeadlineTimer deadline(5000);
        QTimer wake; // lets the loop see the deadline
        wake.start(100);
        while (tab->titleField()->lineEdit()->text() != stored.name) {
            if (deadline.hasExpired()) {
                std::fprintf(stderr, "the editor did not load\n");
                return {};
            }
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        const double ms = msSince(started);
        dialog->reject();
        settle();
        return ms;
    }

    AppScope scope;
    AppointmentModel stored;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    AppTime::initialize();
    test::TestGateway server;
    server.reply(communicator::PROF_QUERY_STREAM_TXTS_BY_ART,
                 test::Reply::stream({txt(1, "anfrage"), txt(2, "reservation")}));
    test::FixedTokenSource tokens(QStringLiteral("token"));
    orv::test::GatewayClient client(tokens, server.port());
    QWidget window;
    window.resize(1200, 800);
    window.show();

    Editor editor(client);
    bench::Interleaved sides;
    sides.side("editor_dialog_200_rooms_open_ms", [&] { return editor.open(window, sides); })
        .side("empty_dialog_open_ms", [&] { return emptyDialog(window); });
    sides.run(kRounds);
    bench::Report report;
    report.figure("editor_dialog_shown_before_load_ms", sides.median("editor_dialog_shown_before_load_ms"));
    return report.ratioAtMost(8, sides, "editor_dialog_200_rooms_open_ms", "empty_dialog_open_ms");
}
