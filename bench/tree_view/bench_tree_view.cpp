// The tree view over 10,000 to 100,000 nodes, every one expanded: a new
// tree shown and painted (linear in the expanded rows, which the view lays
// out once), one folder on screen collapsed or expanded, and every node
// checked at once (linear in the nodes, with one repaint of the rows on
// screen). Showing the new tree is held against a plain copy of the same
// nodes: both at three sizes, and the tree of one folder (its fixed cost,
// under a fifth of the smallest size's time), take turns over seven rounds
// after one untimed round, each figure the median of its side. The user waits
// for the painted tree, so it is timed on the wall clock; the copy, pure
// work on the one thread, on the process's CPU clock. Prints the medians
// in milliseconds; the exponent of time over the nodes is fitted for the
// tree and the copy, and the tree's may exceed the copy's by at most 0.15.

#include <cstdio>
#include <map>

#include <QApplication>
#include <QScrollBar>

#include "support/bench_support.h"
#include "support/interleaved.h"

#include "shared/controls/tree/widgets/super_tree_view.h"

using namespace orv;

namespace tree_view_bench {
Q_NAMESPACE
enum class NodeType { tenant, folder };
Q_ENUM_NS(NodeType)
} // namespace tree_view_bench

using tree_view_bench::NodeType;
using Node = SuperTreeNode<NodeType>;
using Controller = SuperTreeviewController<NodeType>;
using View = SuperTreeView<NodeType>;

namespace {

// tenants × 100 folders × 100 subfolders.
// Each tenant with folders (100 unless given) of 100 subfolders each.
QList<Node> tree(int tenants, int folders = 100) {
    QList<Node> nodes;
    nodes.reserve(tenants * (1 + 101 * folders));
    for (int t = 1; t <= tenants; ++t) {
        nodes << Node({.id = t,
                       .title = QStringLiteral("Mandant %1").arg(t),
                       .type = NodeType::tenant,
                       .isExpanded = true});
        for (int f = 0; f < folders; ++f) {
            const qint64 fid = 1000 * t + f;
            nodes << Node({.id = fid,
                           .parentId = t,
                           .parentType = NodeType::tenant,
                           .title = QStringLiteral("Ordner %1").arg(fid),
                           .type = NodeType::folder,
                           .isExpanded = true});
            for (int s = 0; s < 100; ++s)
                nodes << Node({.id = 100 * fid + s,
                               .parentId = fid,
                               .parentType = NodeType::folder,
                               .title = QStringLiteral("Unterordner %1").arg(100 * fid + s),
                               .type = NodeType::folder});
        }
    }
    return nodes;
}

constexpr int kRuns = 7;

double showNewTree(const QList<Node>& nodes) {
    Controller c;
    View view({.controller = &c, .showCheckboxes = true});
    view.resize(320, 800);
    view.show();
    const auto start = bench::Clock::now();
    c.initializeNodes(nodes);
    view.viewport()->grab();
    return bench::millisSince(start);
}

double oneNodeChanged() {
    Controller c;
    c.initializeNodes(tree(10));
    View view({.controller = &c});
    view.resize(320, 800);
    view.show();
    view.viewport()->grab();
    std::vector<double> runs;
    for (int i = 0; i < kRuns; ++i) {
        const auto start = bench::WorkClock::now();
        c.toggleExpanded(SuperNodeKey<NodeType>{1000, NodeType::folder});
        view.viewport()->grab();
        runs.push_back(bench::millisSince(start));
    }
    return bench::median(runs);
}

double everyNodeChecked() {
    Controller c;
    c.initializeNodes(tree(10));
    View view({.controller = &c, .showCheckboxes = true});
    view.resize(320, 800);
    view.show();
    view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
    std::vector<double> runs;
    bool on = false;
    for (int i = 0; i < kRuns; ++i) {
        on = !on;
        const auto start = bench::WorkClock::now();
        c.toggleCheckedAll(on);
        view.viewport()->grab();
        runs.push_back(bench::millisSince(start));
    }
    return bench::median(runs);
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QApplication app(argc, argv);
    // Ten thousand nodes a tenant; the smallest tree one tenant's folder.
    const bench::Scale scale{.work = "show", .floor = "copy", .sizes = {10000, 30000, 100000}, .tiny = 100};
    std::map<long, QList<Node>> trees;
    for (long size : scale.sizes)
        trees[size] = tree(int(size / 10000));
    trees[scale.tiny] = tree(1, 1);
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return showNewTree(trees.at(size)); },
        [&](long size) { return bench::plainCopyMs(trees.at(size)); });
    sides.run(kRuns);
    bench::Report report;
    report.figure("toggle_one_100k_ms", oneNodeChanged());
    report.figure("check_all_100k_ms", everyNodeChecked(), 2);
    return report.exponentWithin(0.15, sides, scale, 2);
}

#include "bench_tree_view.moc"
