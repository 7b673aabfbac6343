// Opening the appointment editor's dialog on a stored appointment of a
// tenant with 200 rooms, until its form shows the loaded values: within one
// frame at 60 Hz (16 ms), so the user never sees the form fill in. The
// plain framed dialog with an empty body is shown beside it for the
// frame's share. The room menu and the detail page are made only when
// opened. The appointment-type texts come from a loopback gateway.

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
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTenant = 1;
constexpr int kRounds = 15;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double msSince(Clock::time_point started) {
    return std::chrono::duration<double, std::milli>(Clock::now() - started).count();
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
    std::vector<double> opens;
    for (int round = 0; round < kRounds; ++round) {
        const Clock::time_point started = Clock::now();
        auto* dialog = new AppDialog(&window, {.look = AppDialog::Look::framed});
        dialog->setBody(new QWidget);
        dialog->open();
        QCoreApplication::processEvents();
        opens.push_back(msSince(started));
        dialog->reject();
        settle();
    }
    return median(opens);
}

double editorDialog(QWidget& window, orv::test::GatewayClient& client) {
    AppScope scope;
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
    AppointmentModel stored;
    stored.id = 5;
    stored.tenantId = kTenant;
    stored.roomId = 100;
    stored.name = QStringLiteral("Chorprobe");
    stored.start = AppTime::dateTime(2025, 3, 3, 18);
    stored.end = AppTime::dateTime(2025, 3, 3, 20);
    stored.txtIdAppointmentTyp = 2;
    scope.read(appointmentNotifierProvider, kTenant).setList({stored});

    std::vector<double> opens;
    std::vector<double> builds;
    for (int round = 0; round < kRounds; ++round) {
        const Clock::time_point started = Clock::now();
        AppDialog* dialog = showAppointmentDialog(&window, scope, {.appointmentId = stored.id},
                                                  {.tenantId = kTenant, .userId = 1});
        auto* tab = dialog->findChild<AppointmentTab*>();
        QCoreApplication::processEvents();
        builds.push_back(msSince(started));
        // Woken by the answer itself: QTest::qWaitFor would add its polling
        // sleeps to the figure.
        QDeadlineTimer deadline(5000);
        QTimer wake; // lets the loop see the deadline
        wake.start(100);
        while (tab->titleField()->lineEdit()->text() != stored.name) {
            if (deadline.hasExpired())
                qFatal("the editor did not load");
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        }
        opens.push_back(msSince(started));
        dialog->reject();
        settle();
    }
    std::printf("editor_dialog_shown_before_load_ms: %.3f\n", median(builds));
    return median(opens);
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
    QWidget window;
    window.resize(1200, 800);
    window.show();

    const double empty = emptyDialog(window);
    const double editor = editorDialog(window, client);
    std::printf("empty_dialog_open_ms: %.3f\n", empty);
    std::printf("editor_dialog_200_rooms_open_ms: %.3f\n", editor);
    std::printf("target: <= 16\n");
    std::printf("ratio: %.2f\n", editor);
    return 0;
}
