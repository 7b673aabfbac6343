/*
 * Sets up the bench for the dashboard card tests: a scripted server, a clock the test moves, and a
 * scope wired to the test gateway. Messages are packed into a query envelope so that they can
 * serve as a server's answer. A test scripts its replies before it reads a notifier or builds a
 * card, since that starts the load.
 */
#pragma once

#include <chrono>
#include <memory>

#include "core/grpc/grpc_gateway_service.h"
#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "features/dashboard/state/dashboard_card_timings.h"
#include "modules/member/data/members_repository.h"
#include "support/scripted_gateway.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"

namespace orv::test {

template <class M> communicator::ProtoQuery envelopeOf(const M& message) {
    communicator::ProtoQuery q;
    *q.mutable_data() = wire::pack(message);
    return q;
}

// A scope whose members repository talks to a test gateway, with a
// shortened day watcher and a clock the test moves.
struct Fixture : ScriptedDataClient<> {
    ManualClock clock;
    ScopedAppClock useClock{clock};
    // Declared last, so the scope is destroyed first, while the clock and the gateway its
    // repository refers to still exist.
    AppScope scope;

    explicit Fixture(const QDateTime& now = AppTime::dateTime(2025, 5, 4, 10),
                     std::chrono::milliseconds watch = std::chrono::milliseconds(20))
        : clock(now) {
        gateway.setTransportRetryDelay(std::chrono::milliseconds(10));
        scope.overrideWith(membersRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<MembersRepository>(gateway); });
        scope.overrideWith(dashboardCardTimingsProvider, [watch](AppScope&) {
            return std::make_unique<DashboardCardTimings>(DashboardCardTimings{watch});
        });
    }

    int requestsFor(int action) const {
        int n = 0;
        for (const RecordedRequest& r : server.requests())
            n += r.action() == action ? 1 : 0;
        return n;
    }
};

} // namespace orv::test
