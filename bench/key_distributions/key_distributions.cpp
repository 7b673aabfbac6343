// A tenant's distributions streamed from a loopback gateway through the
// repository (5,000 and 50,000), and the per-set counts over each. Both
// must grow no worse than linearly with the list.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "core/time/app_time.h"
#include "key_management.pb.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/models/key_distribution_counts.h"
#include "support/bench_support.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"
#include "wire/ticks.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

using orv::bench::median;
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

struct Timings {
    double collect = 0;
    double counts = 0;
};

Timings measure(test::TestGateway& server, test::GatewayClient& client, int count) {
    std::vector<communicator::ProtoQuery> items;
    items.reserve(size_t(count));
    for (int i = 1; i <= count; ++i) {
        communicator::ProtoQuery q;
        *q.mutable_data() = wire::pack(distribution(i));
        items.push_back(std::move(q));
    }
    server.reply(communicator::KEY_QUERY_STREAM_AUSGABEN_BY_TENANT, test::Reply::stream(std::move(items)));

    KeyManagementRepository repository(client.gateway);
    std::vector<double> collects, counts;
    for (int round = 0; round < 5; ++round) {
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
        collects.push_back(millisSince(started));
        if (list.size() != count)
            qFatal("collected %lld of %d", qlonglong(list.size()), count);

        const Clock::time_point counted = Clock::now();
        const QHash<qint64, DistributionCounts> byId = countsByKeyId(list);
        counts.push_back(millisSince(counted));
        if (byId.size() != std::min(count, kKeySets))
            qFatal("counted %lld sets", qlonglong(byId.size()));
    }
    return {median(collects), median(counts)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    test::TestGateway server;
    test::FixedTokenSource tokens(QStringLiteral("token"));
    test::GatewayClient client(tokens, server.port());

    const Timings small = measure(server, client, 5000);
    const Timings large = measure(server, client, 50000);
    std::printf("collect_5000_ms: %.2f\n", small.collect);
    std::printf("collect_50000_ms: %.2f\n", large.collect);
    std::printf("counts_5000_ms: %.4f\n", small.counts);
    std::printf("counts_50000_ms: %.4f\n", large.counts);
    std::printf("counts_ratio: %.2f\n", large.counts / small.counts);
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", large.collect / small.collect);
    return 0;
}
