// Building a drawer tree of 10,000 to 100,000 nodes, and one pushed change
// on the large tree, each with an item model attached as the drawer has it.
// Prints the median of each as "name_unit: value", on the process's CPU
// clock (pure work on the one thread, nothing waits beside it). The build
// and a plain copy of the same nodes run at three sizes, and the build of
// a hundred nodes once more: its fixed cost, under a fifth of the smallest
// size's time. The exponent of time over the nodes is fitted for both; the
// build's may exceed the copy's by at most 0.15, whatever the machine's
// caches make of more data. The repetitions run interleaved; a median that
// is missing fails the benchmark.

#include <benchmark/benchmark.h>

#include <iostream>
#include <map>
#include <memory>

#include <QCoreApplication>

#include "shared/controls/tree/super_tree_model.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;

namespace tree_bench {
Q_NAMESPACE
enum class NodeType { tenant, folder };
Q_ENUM_NS(NodeType)
} // namespace tree_bench

using tree_bench::NodeType;
using Node = SuperTreeNode<NodeType>;
using Key = SuperNodeKey<NodeType>;
using Controller = SuperTreeviewController<NodeType>;

namespace {

constexpr int kRoots = 10;
constexpr int kFanOut = 8; // about five levels at 10,000 nodes, six at 100,000

// Node i > roots hangs below node (i - roots) / fan-out, so levels fill one
// after another. One node in 200 names a parent that does not exist and
// brings two children with it: those are dropped as orphans.
QList<Node> makeTree(int count) {
    QList<Node> nodes;
    nodes.reserve(count + count / 100 * 2);
    for (int i = 0; i < kRoots; ++i)
        nodes.append(Node({.id = i, .title = QStringLiteral("Mandant %1").arg(i), .type = NodeType::tenant}));
    for (int i = kRoots; i < count; ++i) {
        const int parent = (i - kRoots) / kFanOut;
        nodes.append(Node({.id = i,
                           .parentId = parent,
                           .parentType = parent < kRoots ? NodeType::tenant : NodeType::folder,
                           .title = QStringLiteral("Ordner %1").arg(i),
                           .type = NodeType::folder}));
    }
    for (int k = 0; k < count / 200; ++k) {
        const qint64 orphan = qint64(count) * 10 + k * 3;
        nodes.append(Node({.id = orphan,
                           .parentId = -1 - k,
                           .parentType = NodeType::folder,
                           .title = QStringLiteral("Waise"),
                           .type = NodeType::folder}));
        for (int c = 1; c <= 2; ++c)
            nodes.append(Node({.id = orphan + c,
                               .parentId = orphan,
                               .parentType = NodeType::folder,
                               .title = QStringLiteral("Kind"),
                               .type = NodeType::folder}));
    }
    return nodes;
}

struct Drawer {
    Controller controller;
    SuperTreeModel model{&controller};
};

// One input and one drawer per size for the whole run, as a client keeps its
// drawer: every build then replaces a tree of the same size.
struct BuildCase {
    explicit BuildCase(int count) : nodes(makeTree(count)) { drawer.controller.initializeNodes(nodes); }
    QList<Node> nodes;
    Drawer drawer;
};

// Made on first use and kept for the run.
BuildCase& caseOf(std::map<int, std::unique_ptr<BuildCase>>& store, int count) {
    std::unique_ptr<BuildCase>& c = store[count];
    if (!c)
        c = std::make_unique<BuildCase>(count);
    return *c;
}

BuildCase& buildCase(int count) {
    static std::map<int, std::unique_ptr<BuildCase>> cases;
    return caseOf(cases, count);
}

void initializeNodes(benchmark::State& state) {
    BuildCase& c = buildCase(int(state.range(0)));
    int orphans = 0;
    for (auto _ : state)
        c.drawer.controller.initializeNodes(c.nodes,
                                            [&](const QList<Key>& keys) { orphans = int(keys.size()); });
    benchmark::DoNotOptimize(orphans);
}

// The floor of any build: each input node copied once into a new list,
// nothing looked up or linked.
void copyNodes(benchmark::State& state) {
    const BuildCase& c = buildCase(int(state.range(0)));
    for (auto _ : state) {
        QList<Node> copied;
        copied.reserve(c.nodes.size());
        for (const Node& node : c.nodes)
            copied.append(node);
        benchmark::DoNotOptimize(copied.data());
    }
}

// The pushed changes share one large tree of their own; each leaves it as
// it found it, or near enough.
Drawer& pushTarget(int count) {
    static std::map<int, std::unique_ptr<BuildCase>> cases;
    return caseOf(cases, count).drawer;
}

// A folder renamed on the server.
void pushedUpdate(benchmark::State& state) {
    Controller& c = pushTarget(int(state.range(0))).controller;
    const Node target = *c.getNode({5000, NodeType::folder});
    int n = 0;
    for (auto _ : state)
        c.updateNode(target.copyWith({.title = QStringLiteral("Umbenannt %1").arg(++n)}));
}

// A folder created on the server (and removed again, untimed).
void pushedAdd(benchmark::State& state) {
    Controller& c = pushTarget(int(state.range(0))).controller;
    const Node added({.id = 999999999,
                      .parentId = 5000,
                      .parentType = NodeType::folder,
                      .title = QStringLiteral("Neu"),
                      .type = NodeType::folder});
    for (auto _ : state) {
        c.addNode(added);
        state.PauseTiming();
        c.deleteNode(added.id(), NodeType::folder);
        state.ResumeTiming();
    }
}

// A folder with its subfolders moved to another parent, back and forth.
void pushedMove(benchmark::State& state) {
    Controller& c = pushTarget(int(state.range(0))).controller;
    const Key moved{600, NodeType::folder};
    const Key parents[] = {{40, NodeType::folder}, {41, NodeType::folder}};
    int n = 0;
    for (auto _ : state)
        c.moveNode(parents[++n % 2], moved);
}

// Keeps the medians, in the order the benchmarks are declared, and prints
// nothing else.
class MedianReporter : public benchmark::BenchmarkReporter {
public:
    std::map<std::pair<int64_t, int64_t>, std::pair<std::string, double>> medians;

    bool ReportContext(const Context&) override { return true; }
    void ReportRuns(const std::vector<Run>& runs) override {
        for (const Run& run : runs) {
            if (run.run_type != Run::RT_Aggregate || run.aggregate_name != "median")
                continue;
            std::string name = run.run_name.function_name;
            if (!run.run_name.args.empty())
                name += "/" + run.run_name.args;
            name += std::string("_") + benchmark::GetTimeUnitString(run.time_unit);
            medians[{run.family_index, run.per_family_instance_index}] = {name, run.GetAdjustedCPUTime()};
        }
    }
    bench::Figure value(const std::string& name) const {
        for (const auto& [order, entry] : medians) {
            if (entry.first == name)
                return entry.second;
        }
        return {};
    }
};

} // namespace

// The process's CPU time, as the other benchmarks take their work's.
BENCHMARK(initializeNodes)
    ->Arg(100)
    ->Arg(10000)
    ->Arg(30000)
    ->Arg(100000)
    ->MinTime(0.1)
    ->MeasureProcessCPUTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(copyNodes)->Arg(10000)->Arg(30000)->Arg(100000)->MinTime(0.1)->MeasureProcessCPUTime()->Unit(
    benchmark::kMillisecond);
BENCHMARK(pushedUpdate)->Arg(100000)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(pushedAdd)->Arg(100000)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);
BENCHMARK(pushedMove)->Arg(100000)->MeasureProcessCPUTime()->Unit(benchmark::kMicrosecond);

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    std::vector<char*> args(argv, argv + argc);
    // Repetitions of the benchmarks run interleaved, so that a busy machine
    // weighs on the small and the large build alike.
    std::string repetitions = "--benchmark_repetitions=15";
    std::string aggregatesOnly = "--benchmark_report_aggregates_only=true";
    std::string interleave = "--benchmark_enable_random_interleaving=true";
    args.insert(args.begin() + 1, {repetitions.data(), aggregatesOnly.data(), interleave.data()});
    int count = int(args.size());
    benchmark::Initialize(&count, args.data());
    MedianReporter reporter;
    benchmark::RunSpecifiedBenchmarks(&reporter);
    benchmark::Shutdown();
    for (const auto& [order, entry] : reporter.medians)
        std::cout << entry.first << ": " << entry.second << '\n';
    // The reporter names a size "<benchmark>/<size>_<unit>".
    const bench::Scale scale{
        .work = "initializeNodes", .floor = "copyNodes", .sizes = {10000, 30000, 100000}, .tiny = 100};
    return bench::Report().exponentWithin(0.15, scale, [&](std::string name) {
        name[name.find('_')] = '/';
        return reporter.value(name);
    });
}

#include "bench_tree.moc"
