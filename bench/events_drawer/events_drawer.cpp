// The events drawer of one tenant: the tree of tenant, addresses and rooms
// loaded with every node checked, then one overlay (half the addresses
// whole, a room of each other address) applied to the tree and the
// calendar filter, for 5 addresses with 20 rooms and for 50 addresses with
// 200 rooms. Both steps must cost no worse than linear in the rooms.

#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_drawer_notifier.h"
#include "modules/event/state/events_main_notifier.h"
#include "support/bench_support.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

using orv::bench::median;
using orv::bench::millisSince;

constexpr int kTenant = 1;
constexpr int kRounds = 41;

class TenantList : public TenantListNotifier {
public:
    TenantList() { setState(AsyncValue<QList<TenantModel>>::data({{kTenant, QStringLiteral("Pfarrei")}})); }
};

struct Timings {
    double load = 0;
    double overlay = 0;
};

Timings measure(int addresses, int rooms) {
    QList<AddressModel> addressList;
    for (int a = 1; a <= addresses; ++a)
        addressList.append({a, kTenant, QStringLiteral("Adresse %1").arg(a)});
    QList<RoomModel> roomList;
    for (int r = 1; r <= rooms; ++r) {
        RoomModel room;
        room.id = 1000 + r;
        room.name = QStringLiteral("Raum %1").arg(r);
        room.tenantId = kTenant;
        room.adrId = 1 + (r - 1) % addresses;
        room.reservationColor = QStringLiteral("#3366FF");
        roomList.append(room);
    }
    RoomOverlayModel overlay;
    overlay.id = 7;
    overlay.name = QStringLiteral("Hälfte");
    overlay.tenantId = kTenant;
    for (int a = 1; a <= addresses; ++a) {
        if (a % 2)
            overlay.items.append({0, overlay.id, kTenant, a, 0});
        else
            overlay.items.append({0, overlay.id, kTenant, 0, 1000 + a});
    }

    std::vector<double> loads, overlays;
    for (int round = 0; round < kRounds; ++round) {
        TenantList tenants;
        AppScope scope;
        scope.overrideWith(eventsDrawerProvider, [&tenants](AppScope& s, const int& tenantId) {
            return std::make_unique<EventsDrawerNotifier>(s, tenantId, tenants);
        });
        scope.read(addressNotifierProvider, kTenant).setList(addressList);
        scope.read(roomNotifierProvider, kTenant).setList(roomList);
        scope.read(roomOverlayNotifierProvider, kTenant).setList({overlay});
        EventsMainNotifier& filter = scope.read(eventsMainProvider, kTenant);
        for (int turn = 0; turn < 1000 && !filter.state().hasValue(); ++turn)
            QCoreApplication::processEvents();
        if (!filter.state().hasValue())
            qFatal("the calendar filter never started");
        scope.read(eventsDrawerCommandBarControllerProvider, kTenant);

        const Clock::time_point started = Clock::now();
        EventsDrawerNotifier& drawer = scope.read(eventsDrawerProvider, kTenant);
        loads.push_back(millisSince(started));
        const qsizetype checked =
            scope.read(eventsDrawerTreeViewControllerProvider, kTenant).getCheckedNodes().size();
        if (!drawer.state().hasValue() || checked != 1 + addresses + rooms)
            qFatal("the drawer did not load");

        const Clock::time_point applied = Clock::now();
        drawer.setSelectedOverlay(overlay.id);
        overlays.push_back(millisSince(applied));
        if (filter.state().value().selectedRoomIds.isEmpty())
            qFatal("the overlay did not filter");
    }
    return {median(loads), median(overlays)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    measure(5, 20); // warm-up
    const Timings small = measure(5, 20);
    const Timings large = measure(50, 200);
    std::printf("load_20_rooms_ms: %.3f\n", small.load);
    std::printf("load_200_rooms_ms: %.3f\n", large.load);
    std::printf("overlay_20_rooms_ms: %.3f\n", small.overlay);
    std::printf("overlay_200_rooms_ms: %.3f\n", large.overlay);
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", (large.load + large.overlay) / (small.load + small.overlay));
    return 0;
}
