// The tree view over 100,000 nodes, every one expanded: a new tree shown
// and painted (linear in the expanded rows, which the view lays out once),
// one folder on screen collapsed or expanded, and every node checked at once
// (linear in the nodes, with one repaint of the rows on screen).

#include <QScrollBar>
#include <QtTest>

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

// 10 tenants × 100 folders × 100 subfolders.
QList<Node> bigTree() {
    QList<Node> nodes;
    nodes.reserve(101010);
    for (int t = 1; t <= 10; ++t) {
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

} // namespace

class BenchTreeView : public QObject {
    Q_OBJECT

private slots:
    void showNewTree() {
        const QList<Node> nodes = bigTree();
        Controller c;
        View view({.controller = &c, .showCheckboxes = true});
        view.resize(320, 800);
        view.show();
        QBENCHMARK {
            c.initializeNodes(nodes);
            view.viewport()->grab();
        }
    }

    void oneNodeChanged() {
        Controller c;
        c.initializeNodes(bigTree());
        View view({.controller = &c});
        view.resize(320, 800);
        view.show();
        view.viewport()->grab();
        QBENCHMARK {
            c.toggleExpanded(SuperNodeKey<NodeType>{1000, NodeType::folder});
            view.viewport()->grab();
        }
    }

    void everyNodeChecked() {
        Controller c;
        c.initializeNodes(bigTree());
        View view({.controller = &c, .showCheckboxes = true});
        view.resize(320, 800);
        view.show();
        view.verticalScrollBar()->setValue(view.verticalScrollBar()->maximum() / 2);
        bool on = false;
        QBENCHMARK {
            on = !on;
            c.toggleCheckedAll(on);
            view.viewport()->grab();
        }
    }
};

QTEST_MAIN(BenchTreeView)
#include "bench_tree_view.moc"
