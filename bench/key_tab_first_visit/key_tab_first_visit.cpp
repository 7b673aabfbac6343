// The first visit of the key tab in a large parish: the assembled program
// (router, registrations, frames and shell) signed in against the
// devserver's records of a large parish (2,000 key sets, some 45,000
// distributions in the first parish), on a 1280x820 window, from the click
// on the navigation column's "Schlüssel" until the overview of the sets
// and the drawer's list show the parish's data and the screen has settled.
// Its floor is the same two streams (the key sets and the distributions)
// read bare, at the same time as the program reads them, from the same
// loopback gateway over a gRPC channel already connected: every envelope
// read and nothing mapped, kept or shown (bench/support/bare_stream.h).
// A user waits for the visit, so both are timed on the wall clock, the
// work of the gateway's and the store's threads and of the event loop's
// turns included.
// Every round starts a program of its own (a first visit happens once per
// program), signs in with password and code, waits until its dashboard has
// loaded (timed from the confirmation until the program is quiet: sign-in
// to a full dashboard, printed with "sign_in_to_dashboard_under_1s:" and
// no target of its own), and takes one sample of the floor from its
// gateway: before the visit in every second round, after it in the others,
// so that visit and floor meet the machine in the same state. The visit's
// figure is the slower of its first round (the process's first key tab
// too: what a user meets) and the median of its rounds, the sign-in's
// alike; the floor's is its median. Prints both, the absolute visit and
// "first_visit_under_1s:". The target is a ratio of 3: the floor holds the
// store's and the transport's work for every record; the visit adds, for
// every record, about as much again on the client (decoding, mapping and
// keeping it where the server copied and wrote it), and once the tab's
// widgets, the counts per set and the views.

#include <algorithm>
#include <cstdio>
#include <functional>
#include <memory>
#include <thread>
#include <vector>

#include <QApplication>
#include <QListView>
#include <QtTest>

#include "core/grpc/grpc_providers.h"
#include "core/time/app_time.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "modules/key_management/presentation/widgets/key_management_drawer.h"
#include "modules/key_management/presentation/widgets/key_summary_overview.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "support/bare_stream.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "support/sample_documents.h"
#include "support/sample_life.h"

using namespace orv;
using namespace orv::test;

namespace {

using orv::bench::settle;

constexpr int kTenant = 1; // the sample user's first parish, the key tab's
constexpr int kRounds = 7;
constexpr double kTarget = 3;

using orv::bench::fail;
using orv::bench::need;

// The sample program of a large parish on a desktop window, signed in with
// the tokens of an earlier run, on its dashboard; documents' files on a
// REST server of the bench.
struct Parish {
    SampleDocumentFiles documents;
    SampleLife f{AppTime::now(), [this](AppScope& scope) { documents.route(scope); }, {.large = true}};
    bench::BareStream bare{f.app.life.gateway};
    int keySets = 0;
    int distributions = 0;
    double signInMs = 0;

    Parish() {
        documents.serve(f.files);
        f.store.setPushSink([this](const communicator::ProtoCommand& c) { f.app.life.gateway.pushLive(c); });
        f.store.withRecords([this](devserver::Records& records) {
            keySets = int(records.all(kTenant, "schluessel").size());
            distributions = int(records.all(kTenant, "schluesselausgabe").size());
        });
        need(keySets > 0 && distributions > 0, "no key sets or distributions in the sample");
        bench::Clock::time_point confirmed;
        need(f.signIn(false, [&] { confirmed = bench::Clock::now(); }) != nullptr, "no shell");
        // The dashboard's loads done, as when a user turns to the keys: the
        // visit does not share the gateway and the store with them. A load
        // that follows another asks for its token once the first ended, so
        // no call in flight is not yet the end: the program is quiet once a
        // pass over its posted events starts no call.
        GrpcGatewayService& gateway = f.app.scope().read(grpcGatewayProvider);
        const auto settled = [&] {
            return TestGateway::settle([&] { return gateway.callsInFlight(); }, 60000);
        };
        need(settled(), "the dashboard kept loading");
        for (int asked = -1; asked != f.app.life.gateway.requestCount();) {
            asked = f.app.life.gateway.requestCount();
            QCoreApplication::sendPostedEvents();
            QCoreApplication::processEvents();
            need(settled(), "the dashboard kept loading");
        }
        signInMs = bench::millisSince(confirmed);
        // The bare channel connected before it is timed, as the program's is.
        need(bare.take(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT, kTenant, keySets).has_value(),
             "the bare stream failed");
    }

    // From the click on the tab until its data shows; milliseconds.
    double visit() {
        const bench::Clock::time_point start = bench::Clock::now();
        need(f.openTab(QStringLiteral("Schlüssel")), "no key tab");
        // Looked for on screen only once the tab's records are there: a
        // search of the window's widgets after every turn of the loop would
        // weigh on the visit.
        need(settle([&] {
                 const KeyManagementDrawerNotifier* keys =
                     f.app.scope().existing(keyManagementDrawerProvider, kTenant);
                 if (!keys || !keys->state().hasValue())
                     return false;
                 KeyManagementPage* page = f.onScreen<KeyManagementPage>();
                 KeyManagementDrawer* drawer = f.onScreen<KeyManagementDrawer>();
                 return page && page->currentView() == static_cast<QWidget*>(page->summary()) &&
                        !page->summary()->rows().isEmpty() && drawer && drawer->list()->isVisible() &&
                        !drawer->model().rows().isEmpty();
             }),
             "the key tab did not show its data");
        return bench::millisSince(start);
    }

    // Both streams read bare at once, until both ended; milliseconds.
    double floor() {
        bench::Figure sets;
        bench::Figure handedOut;
        const bench::Clock::time_point start = bench::Clock::now();
        std::thread other(
            [&] { sets = bare.take(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT, kTenant, keySets); });
        handedOut = bare.take(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT, kTenant, distributions);
        other.join();
        const double ms = bench::millisSince(start);
        need(sets && handedOut, "the bare streams failed");
        return ms;
    }
};

} // namespace

int main(int argc, char** argv) {
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    std::vector<double> visits;
    std::vector<double> floors;
    std::vector<double> signIns;
    int distributions = 0;
    for (int round = 0; round < kRounds; ++round) {
        auto parish = std::make_unique<Parish>();
        distributions = parish->distributions;
        signIns.push_back(parish->signInMs);
        if (round % 2)
            floors.push_back(parish->floor());
        visits.push_back(parish->visit());
        if (!(round % 2))
            floors.push_back(parish->floor());
        parish.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    const double first = visits.front();
    const double typical = bench::median(visits);
    const double visit = std::max(first, typical);
    const double floor = bench::median(floors);
    bench::Report report;
    report.count("distributions", distributions);
    report.figure("first_visit_first_round_ms", first, 1);
    report.figure("first_visit_median_ms", typical, 1);
    report.figure("first_visit_ms", visit, 1);
    report.figure("bare_streams_ms", floor, 1);
    std::printf("first_visit_under_1s: %s\n", visit < 1000 ? "yes" : "no");
    const double signIn = std::max(signIns.front(), bench::median(signIns));
    report.figure("sign_in_to_dashboard_first_round_ms", signIns.front(), 1);
    report.figure("sign_in_to_dashboard_median_ms", bench::median(signIns), 1);
    std::printf("sign_in_to_dashboard_under_1s: %s\n", signIn < 1000 ? "yes" : "no");
    return report.atMost(kTarget, bench::ratioOf(visit, floor));
}
