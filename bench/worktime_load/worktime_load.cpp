// Loading a tenant's hour entries: a streamed query of 2,000 to 20,000
// entries through the repository into the Hours holder, and one change of
// an entry in a list of 20,000. The load should grow with the number of
// entries, not faster: the floor is the same stream read bare from the
// same server (bench/support/bare_stream.h). The sides (load and bare
// stream at three sizes, and the load of a handful: its fixed cost, under
// a fifth of the smallest size's time) take turns over eleven rounds after
// one untimed round, each figure the median of its side. The user waits
// for the load, so it and its floor are timed on the wall clock; the
// change, pure work on the one thread, on the process's CPU clock. The
// exponent of time over size is fitted for the load and the bare stream;
// the load's may exceed the stream's by at most 0.15.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QEventLoop>

#include "core/grpc/grpc_gateway_service.h"
#include "core/time/app_time.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "modules/worktime/state/hours.h"
#include "support/bare_stream.h"
#include "support/bench_support.h"
#include "support/fixed_token_source.h"
#include "support/interleaved.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"
#include "worktime.pb.h"

using namespace orv;
using Clock = orv::bench::Clock;

namespace {

using orv::bench::median;

std::vector<communicator::ProtoQuery> entries(int count) {
    std::vector<communicator::ProtoQuery> out;
    out.reserve(count);
    const QDateTime first = AppTime::dateTime(2016, 1, 4);
    for (int i = 0; i < count; ++i) {
        worktime::ProtoHourData h;
        h.set_id(i + 1);
        *h.mutable_date() = AppTime::toProtoTimestamp(first.addDays(i / 8));
        h.set_project_structure_id(1);
        h.set_project_segment_id(1);
        h.set_project_article_id(1 + i % 3);
        h.set_work_hours(1.0);
        h.set_comment("Seelsorge");
        *h.mutable_start_time() = AppTime::toProtoDuration(AppDuration(std::chrono::hours(8 + i % 8)));
        *h.mutable_end_time() = AppTime::toProtoDuration(AppDuration(std::chrono::hours(9 + i % 8)));
        h.set_project_name("Pfarrei St. Anna");
        h.set_project_article_name("Seelsorge");
        communicator::ProtoQuery& q = out.emplace_back();
        q.set_action(communicator::WT_QUERY_STREAM_HOUR_DATA);
        *q.mutable_data() = wire::pack(h);
    }
    return out;
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    test::TestGateway server;
    test::FixedTokenSource tokens;
    GatewayEndpoint endpoint{"127.0.0.1", server.port(), true, true, "dev"};
    GrpcDataClient data(tokens, endpoint);
    GrpcGatewayService gateway(data);
    WorktimeRepository repository(gateway);
    QObject context;

    const bench::Scale scale{
        .work = "load", .floor = "bare_stream", .sizes = {2000, 6000, 20000}, .tiny = 20};
    std::map<long, std::vector<communicator::ProtoQuery>> lists;
    for (long size : scale.sizes)
        lists[size] = entries(int(size));
    lists[scale.tiny] = entries(int(scale.tiny));
    const std::vector<communicator::ProtoQuery>& large = lists.at(20000);
    // The server streams the entries of the case at hand (set untimed).
    const auto serve = [&](const std::vector<communicator::ProtoQuery>& list) {
        server.reply(communicator::WT_QUERY_STREAM_HOUR_DATA, test::Reply::stream(list));
    };
    const auto load = [&](const std::vector<communicator::ProtoQuery>& list) -> bench::Figure {
        serve(list);
        Hours hours(1);
        QEventLoop loop;
        const auto t0 = Clock::now();
        repository.queryHours(1, &context, [&](RepoResult<QList<HourModel>> r) {
            if (r.data())
                hours.set(*r.data());
            loop.quit();
        });
        loop.exec();
        const double ms = bench::millisSince(t0);
        if (hours.state().size() != qsizetype(list.size())) {
            std::fprintf(stderr, "loaded %lld of %zu\n", qlonglong(hours.state().size()), list.size());
            return {};
        }
        return ms;
    };
    bench::BareStream bare(server);
    const auto bareStream = [&](const std::vector<communicator::ProtoQuery>& list) {
        serve(list);
        return bare.take(communicator::WT_QUERY_STREAM_HOUR_DATA, 1, int(list.size()));
    };
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return load(lists.at(size)); },
        [&](long size) { return bareStream(lists.at(size)); });
    sides.run(11);

    Hours hours(1);
    QList<HourModel> list;
    for (const communicator::ProtoQuery& q : large) {
        worktime::ProtoHourData h;
        q.data().UnpackTo(&h);
        list.append(WorktimeMapper::hoursToModel(h));
    }
    hours.set(list);
    std::vector<double> updates;
    for (int i = 0; i < 21; ++i) {
        HourModel changed = list[(i * 997) % list.size()];
        changed.workHours += 0.25;
        // A reader holds the list, as a screen would: the change copies it.
        const QList<HourModel> held = hours.state();
        const auto t0 = bench::WorkClock::now();
        hours.update(changed);
        const auto t1 = bench::WorkClock::now();
        updates.push_back(std::chrono::duration<double, std::milli>(t1 - t0).count());
    }

    bench::Report report;
    report.figure("update_of_20000_ms", median(updates));
    return report.exponentWithin(0.15, sides, scale, 2);
}
