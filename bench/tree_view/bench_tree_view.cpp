// The tree view over 10,000 and 100,000 nodes, every one expanded: a new
// tree shown and painted (linear in the expanded rows, which the view lays
// out once), one folder on screen collapsed or expanded, and every node
// checked at once (linear in the nodes, with one repaint of the rows on
// screen). Showing the new tree is held against a plain copy of the same
// nodes: the four (tree and copy, small and large) take turns over seven
// rounds after one untimed round, each figure the median of its side.
// Prints the medians in milliseconds and, last, "ratio:", how showing the
// tree grows from 10,000 to 100,000 nodes over how the copy grows in the
// same run (target: at most 1.3).

#include <cstdio>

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
QList<Node> tree(int tenants) {
    QList<Node> nodes;
    nodes.reserve(tenants * 10101);
    for (int t = 1; t <= tenants; ++t) {
        nodes << Node({.id = t,
                       .title = QStringLiteral("Mandant %1").arg(t),
                       .type = NodeType::tenant,
                       .isExpanded = true});
        for (int f = 0; f < 100; ++f) {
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
    const auto start = bench::WorkClock::now();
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
    QApplication app(argc, argv);
    const QList<Node> small = tree(1);
    const QList<Node> large = tree(10);
    bench::Interleaved sides;
    sides.side("show_10k_ms", [&] { return showNewTree(small); })
        .side("show_100k_ms", [&] { return showNewTree(large); })
        .side("copy_10k_ms", [&] { return bench::plainCopyMs(small); })
        .side("copy_100k_ms", [&] { return bench::plainCopyMs(large); });
    sides.run(kRuns);
    bench::Report report;
    report.figure("toggle_one_100k_ms", oneNodeChanged());
    report.figure("check_all_100k_ms", everyNodeChecked(), 2);
    return report.growthAtMost(1.3, sides, "show_10k_ms", "show_100k_ms", "copy_10k_ms", "copy_100k_ms", 2);
}

#include "bench_tree_view.moc"
