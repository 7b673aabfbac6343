// A tenant's distributions streamed from a loopback gateway through the
// repository (5,000 to 50,000), and the per-set counts over each. Both
// must grow no worse than linearly with the list: the floor of the
// collect is the same stream read bare from the same server
// (bench/support/bare_stream.h). The sides (collect and bare stream at
// three sizes, and the collect of a handful: its fixed cost, under a fifth
// of the smallest size's time) take turns over five rounds after one
// untimed round, each figure the median of its side. The user waits for
// the load, so it and its floor are timed on the wall clock; the counts,
// pure work on the one thread, on the process's CPU clock. The exponent of
// time over size is fitted for the collect and the bare stream; the
// collect's may exceed the stream's by at most 0.15.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "core/time/app_time.h"
#include "key_management.pb.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/models/key_distribution_counts.h"
#include "support/bare_stream.h"
#include "support/bench_support.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/interleaved.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"
#include "wire/ticks.h"

using namespace orv;
using Clock = orv::bench::Clock;

namespace {

using orv::bench::millisSince;

constexpr int kTenant = 1;
constexpr int kKeySets = 2000;

key_management::ProtoSchluesselausgabe distribution(int id) {
    key_management::ProtoSchluesselausgabe d;
    d.set_schluesselausgabe_id(id);
    d.set_pfarrei_id(kTenant);
    d.set_schluessel_id(1 + id % kKeySets);
    d.set_key_id(id % 3 == 0 ? 5000 + id % 400 : 0);
    d.set_schluesselausgabe_laufnummer(id);
    d.set_schluesselausgabe_vorname("Vorname " + std::to_string(id % 50));
    d.set_schluesselausgabe_nachname("Nachname " + std::to_string(id % 70));
    d.set_schluesselausgabe_strasse("Kirchweg " + std::to_string(id % 60));
    d.set_schluesselausgabe_plz("6000");
    d.set_schluesselausgabe_ort("Luzern");
    d.set_schluesselausgabe_ausgabe(wire::epochMillisToTicks(1577836800000LL + qint64(id) * 3600000));
    if (id % 4 != 0)
        d.set_schluesselausgabe_zurueck(wire::epochMillisToTicks(1577836800000LL + qint64(id) * 7200000));
    d.set_ts(std::string("\0\0\0\0\0\0\x0b\xb9", 8));
    return d;
}

std::vector<communicator::ProtoQuery> envelopes(int count) {
    std::vector<communicator::ProtoQuery> items;
    items.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        communicator::ProtoQuery q;
        *q.mutable_data() = wire::pack(distribution(i));
        items.push_back(std::move(q));
    }
    return items;
}

void serve(test::TestGateway& server, const std::vector<communicator::ProtoQuery>& items) {
    server.reply(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT, test::Reply::stream(items));
}

// The stream collected through the repository, then the counts over it
// (noted beside); in milliseconds.
bench::Figure collect(test::TestGateway& server, KeyManagementRepository& repository,
                      const std::vector<communicator::ProtoQuery>& items, bench::Interleaved& sides) {
    serve(server, items);
    const int count = int(items.size());
    QObject context;
    QList<KeyDistribution> list;
    const Clock::time_point started = Clock::now();
    QEventLoop loop;
    repository.fetchDistributionsByTenant(kTenant, &context, [&](RepoResult<QList<KeyDistribution>> r) {
        if (r.data())
            list = std::move(*r.data());
        loop.quit();
    });
    loop.exec();
    const double ms = millisSince(started);
    if (list.size() != count) {
        std::fprintf(stderr, "collected %lld of %d\n", qlonglong(list.size()), count);
        return {};
    }
    const bench::WorkClock::time_point counted = bench::WorkClock::now();
    const QHash<qint64, DistributionCounts> byId = countsByKeyId(list);
    sides.note("counts_" + std::to_string(count) + "_ms", millisSince(counted));
    if (byId.size() != std::min(count, kKeySets)) {
        std::fprintf(stderr, "counted %lld sets\n", qlonglong(byId.size()));
        return {};
    }
    return ms;
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    test::TestGateway server;
    test::FixedTokenSource tokens(QStringLiteral("token"));
    test::GatewayClient client(tokens, server.port());

    KeyManagementRepository repository(client.gateway);
    bench::BareStream bare(server);
    const bench::Scale scale{
        .work = "collect", .floor = "bare_stream", .sizes = {5000, 15000, 50000}, .tiny = 50};
    std::map<long, std::vector<communicator::ProtoQuery>> lists;
    for (long size : scale.sizes)
        lists[size] = envelopes(int(size));
    lists[scale.tiny] = envelopes(int(scale.tiny));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return collect(server, repository, lists.at(size), sides); },
        [&](long size) {
            serve(server, lists.at(size));
            return bare.take(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT, kTenant, int(size));
        });
    sides.run(5);
    bench::Report report;
    report.figure("counts_5000_ms", sides.median("counts_5000_ms"), 4);
    report.figure("counts_50000_ms", sides.median("counts_50000_ms"), 4);
    report.figure("counts_ratio",
                  bench::ratioOf(sides.median("counts_50000_ms"), sides.median("counts_5000_ms")), 2);
    return report.exponentWithin(0.15, sides, scale, 2);
}
