// The events module's start-up for a tenant of 5,000 and of 50,000
// appointments over the loopback test gateway: the four lists streamed,
// the drawer and the calendar filter awaited, then the calendar area built
// and painted in the week view. Both tenants hold the same 400
// appointments in the week shown; the larger one has 45,000 more in
// earlier years. The start-up must cost no worse than linear. The sizes
// take turns over five rounds after one untimed round, the server serving
// the tenant of the turn, each figure the median of its side; the large
// tenant's start-up over the small one's stays at most 12.
// Timed on the wall clock: a user waits for this work, the event loop's
// turns, the disk and other threads included.

#include <cstdio>
#include <vector>

#include <QApplication>

#include "core/config/app_config.h"
#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "event.pb.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/events_app.h"
#include "modules/event/presentation/calendar/calendar_component.h"
#include "modules/event/presentation/calendar_area/event_calendar_widget.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "modules/event/state/events_drawer_notifier.h"
#include "support/bench_support.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/interleaved.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"

using namespace orv;

namespace {

constexpr int kTenant = 1;
constexpr int kAddresses = 20;
constexpr int kRooms = 200;
constexpr int kInWeek = 400;
const QDate kWeek(2026, 3, 2); // a Monday

class TenantList : public TenantListNotifier {
public:
    TenantList() { setState(AsyncValue<QList<TenantModel>>::data({{kTenant, "Pfarrei St. Anna"}})); }
};

template <class M> communicator::ProtoQuery item(communicator::ProtoAction action, const M& message) {
    communicator::ProtoQuery q;
    q.set_action(action);
    *q.mutable_data() = wire::pack(message);
    return q;
}

qint64 millisAt(const QDate& day, int hour, int minute) {
    return AppTime::toProtoMillis(AppTime::dateTime(day.year(), day.month(), day.day(), hour, minute));
}

// The tenant's four lists as the server streams them.
void serveTenant(test::TestGateway& server, int appointments) {
    std::vector<communicator::ProtoQuery> addresses, rooms, overlays, list;
    for (int i = 1; i <= kAddresses; ++i) {
        event::ProtoAddress a;
        a.set_id(i);
        a.set_tenant_id(kTenant);
        a.set_name("Adresse " + std::to_string(i));
        addresses.push_back(item(communicator::EVT_QUERY_STREAM_ADDRESSES, a));
    }
    for (int i = 1; i <= kRooms; ++i) {
        event::ProtoRoom r;
        r.set_id(i);
        r.set_tenant_id(kTenant);
        r.set_adr_id(1 + i % kAddresses);
        r.set_name("Raum " + std::to_string(i));
        r.set_reservation_color("#3366FF");
        rooms.push_back(item(communicator::EVT_QUERY_STREAM_ROOMS, r));
    }
    for (int i = 1; i <= 5; ++i) {
        event::ProtoRoomOverlay o;
        o.set_id(i);
        o.set_tenant_id(kTenant);
        o.set_name("Overlay " + std::to_string(i));
        event::ProtoRoomOverlayItem* entry = o.add_items();
        entry->set_tenant_id(kTenant);
        entry->set_room_id(i);
        overlays.push_back(item(communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS, o));
    }
    for (int i = 1; i <= appointments; ++i) {
        event::ProtoAppointment a;
        a.set_id(i);
        a.set_tenant_id(kTenant);
        a.set_room_id(1 + i % kRooms);
        a.set_name("Belegung " + std::to_string(i));
        const QDate day = i <= kInWeek ? kWeek.addDays(i % 7) : QDate(2012, 1, 2).addDays((i - kInWeek) / 12);
        const int hour = i <= kInWeek ? 6 + i % 14 : 7 + i % 12;
        a.set_start_time(millisAt(day, hour, 15 * (i % 4)));
        a.set_end_time(a.start_time() + 45 * 60000);
        list.push_back(item(communicator::EVT_QUERY_STREAM_APPOINTMENTS, a));
    }
    server.reply(communicator::EVT_QUERY_STREAM_ADDRESSES, test::Reply::stream(std::move(addresses)));
    server.reply(communicator::EVT_QUERY_STREAM_ROOMS, test::Reply::stream(std::move(rooms)));
    server.reply(communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS, test::Reply::stream(std::move(overlays)));
    server.reply(communicator::EVT_QUERY_STREAM_APPOINTMENTS, test::Reply::stream(std::move(list)));
}

// One start-up in a fresh scope, to the first painted week.
double startUp(orv::test::GatewayClient& client) {
    TenantList tenants;
    AppScope scope;
    scope.overrideWith(eventsRepositoryProvider,
                       [&client](AppScope&) { return std::make_unique<EventsRepository>(client.gateway); });
    scope.overrideWith(eventsDrawerProvider, [&tenants](AppScope& s, const int& tenantId) {
        return std::make_unique<EventsDrawerNotifier>(s, tenantId, tenants);
    });
    CalendarController* controller = scope.read(calendarControllerProvider, kTenant).controller();
    controller->setView(CalendarViewKind::week);
    QObject context;
    std::optional<Status> outcome;

    const auto begin = bench::Clock::now();
    EventsApp::bootstrap(scope, kTenant, &context, [&outcome](Status s) { outcome = std::move(s); });
    while (!outcome)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    if (!outcome->isOk())
        qFatal("start-up failed: %s", qPrintable(outcome->errorMessage()));
    EventCalendarWidget area(scope, kTenant);
    area.resize(1200, 900);
    area.show();
    for (;;) {
        QCoreApplication::processEvents();
        const CalendarComponent* c = area.calendar();
        if (c && c->isVisible() && c->view() == CalendarViewKind::week && !c->appointmentAreas().isEmpty())
            break;
    }
    area.grab();
    const double ms = bench::millisSince(begin);
    if (area.calendar()->appointmentAreas().size() < kInWeek / 2)
        qFatal("the week shows %lld entries", qlonglong(area.calendar()->appointmentAreas().size()));
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    if (!AppConfig::isInitialized())
        AppConfig::init(AppConfig());
    ManualClock clock(AppTime::dateTime(kWeek.year(), kWeek.month(), kWeek.day(), 12));
    ScopedAppClock useClock(clock);
    test::TestGateway server;
    test::FixedTokenSource tokens(QStringLiteral("token"));
    orv::test::GatewayClient client(tokens, server.port());

    bench::Interleaved sides;
    sides
        .side("startup_to_painted_week_5000_ms",
              [&] {
                  serveTenant(server, 5000);
                  return startUp(client);
              })
        .side("startup_to_painted_week_50000_ms", [&] {
            serveTenant(server, 50000);
            return startUp(client);
        });
    sides.run(5);
    return bench::Report().ratioAtMost(12, sides, "startup_to_painted_week_50000_ms",
                                       "startup_to_painted_week_5000_ms", 2);
}
