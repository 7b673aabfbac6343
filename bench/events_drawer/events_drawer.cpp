// The events drawer of one tenant: the tree of tenant, addresses and rooms
// loaded with every node checked, then one overlay (half the addresses
// whole, a room of each other address) applied to the tree and the
// calendar filter, for a tenant of many rooms, a room in four an address.
// Both steps must cost no worse than linear in the rooms: the
// floor is a plain copy of the same rooms. The sides (drawer and copy at
// three sizes, from 1,000 to 10,000 rooms with a room in four an address
// (below 1,000 the drawer's fixed cost is a fifth or more of its time), and
// the drawer of two rooms: its fixed cost, under a fifth of the smallest
// size's time) take turns over 41 rounds after one untimed round, each
// figure the median of its side, on the process's CPU clock: the steps run
// on the one thread from start to end, nothing waits beside them. The
// exponent of time over the rooms is fitted for both; the drawer's may
// exceed the copy's by at most 0.15.

#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include <QCoreApplication>

#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_drawer_notifier.h"
#include "modules/event/state/events_main_notifier.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using Clock = orv::bench::WorkClock;

namespace {

using orv::bench::millisSince;

constexpr int kTenant = 1;
constexpr int kRounds = 41;

class TenantList : public TenantListNotifier {
public:
    TenantList() { setState(AsyncValue<QList<TenantModel>>::data({{kTenant, QStringLiteral("Pfarrei")}})); }
};

struct Case {
    Case(int addresses, int rooms) : addresses(addresses) {
        for (int a = 1; a <= addresses; ++a)
            addressList.append({a, kTenant, QStringLiteral("Adresse %1").arg(a)});
        for (int r = 1; r <= rooms; ++r) {
            RoomModel room;
            room.id = 1000 + r;
            room.name = QStringLiteral("Raum %1").arg(r);
            room.tenantId = kTenant;
            room.adrId = 1 + (r - 1) % addresses;
            room.reservationColor = QStringLiteral("#3366FF");
            roomList.append(room);
        }
        overlay.id = 7;
        overlay.name = QStringLiteral("Hälfte");
        overlay.tenantId = kTenant;
        for (int a = 1; a <= addresses; ++a) {
            if (a % 2)
                overlay.items.append({0, overlay.id, kTenant, a, 0});
            else
                overlay.items.append({0, overlay.id, kTenant, 0, 1000 + a});
        }
    }
    int addresses;
    QList<AddressModel> addressList;
    QList<RoomModel> roomList;
    RoomOverlayModel overlay;
};

// The drawer loaded and the overlay applied in a new scope, in
// milliseconds; empty when a step did not do its work.
bench::Figure loadAndOverlay(const Case& c) {
    TenantList tenants;
    AppScope scope;
    scope.overrideWith(eventsDrawerProvider, [&tenants](AppScope& s, const int& tenantId) {
        return std::make_unique<EventsDrawerNotifier>(s, tenantId, tenants);
    });
    scope.read(addressNotifierProvider, kTenant).setList(c.addressList);
    scope.read(roomNotifierProvider, kTenant).setList(c.roomList);
    scope.read(roomOverlayNotifierProvider, kTenant).setList({c.overlay});
    EventsMainNotifier& filter = scope.read(eventsMainProvider, kTenant);
    for (int turn = 0; turn < 1000 && !filter.state().hasValue(); ++turn)
        QCoreApplication::processEvents();
    if (!filter.state().hasValue()) {
        std::fprintf(stderr, "the calendar filter never started\n");
        return {};
    }
    scope.read(eventsDrawerCommandBarControllerProvider, kTenant);

    const Clock::time_point started = Clock::now();
    EventsDrawerNotifier& drawer = scope.read(eventsDrawerProvider, kTenant);
    double ms = millisSince(started);
    const qsizetype checked =
        scope.read(eventsDrawerTreeViewControllerProvider, kTenant).getCheckedNodes().size();
    if (!drawer.state().hasValue() || checked != 1 + c.addresses + c.roomList.size()) {
        std::fprintf(stderr, "the drawer did not load\n");
        return {};
    }

    const Clock::time_point applied = Clock::now();
    drawer.setSelectedOverlay(c.overlay.id);
    ms += millisSince(applied);
    if (filter.state().value().selectedRoomIds.isEmpty()) {
        std::fprintf(stderr, "the overlay did not filter\n");
        return {};
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    const bench::Scale scale{.work = "load_and_overlay",
                             .floor = "copy",
                             .sizes = {1000, 3000, 10000},
                             .tiny = 2,
                             .unit = "rooms_ms"};
    std::map<long, std::unique_ptr<Case>> cases;
    for (long rooms : scale.sizes)
        cases[rooms] = std::make_unique<Case>(int(rooms) / 4, int(rooms));
    cases[scale.tiny] = std::make_unique<Case>(1, int(scale.tiny));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long rooms) { return loadAndOverlay(*cases.at(rooms)); },
        [&](long rooms) { return bench::plainCopyMs(cases.at(rooms)->roomList, 1000); });
    sides.run(kRounds);
    return bench::Report().exponentWithin(0.15, sides, scale, 4);
}
