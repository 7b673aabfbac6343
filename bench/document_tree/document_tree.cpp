// The documents drawer tree: a full build from 1,000 and 10,000 folders of
// three tenants several levels deep, some without their parent, against a
// previous tree whose selected folder is gone (so the selection climbs to
// an ancestor), and one added folder on the 10,000 tree. The build must
// stay about linear in the folder count, and a node operation far below a
// build. Linear is judged against the floor of the same run: the exponent
// of the build's time over the folder count, fitted over three sizes, may
// exceed that of mapping each folder to its node by at most 0.15, whatever
// the machine's caches make of more data. The sides (build and mapping at
// three sizes, and the build of a handful of folders: its fixed cost,
// under a fifth of the smallest size's time) take turns over fifteen
// rounds after one untimed round, each figure the median of its side, on
// the process's CPU clock: pure work on the one thread, nothing waits
// beside it.

#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include <QCoreApplication>
#include <QTimer>

#include "core/scope/app_scope.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "modules/document/state/tree/document_treeview_mapper.h"
#include "support/bench_support.h"
#include "support/document_folder_list.h"
#include "support/interleaved.h"

using namespace orv;
using Clock = orv::bench::WorkClock;

namespace {

using orv::bench::median;
using orv::bench::millisSince;

constexpr int kRoots = 30;
constexpr int kRounds = 15;
constexpr int kActiveTenant = 1;

// Every 101st folder names a parent that is not in the list.
QList<DocumentFolder> folderList(int count) {
    return orv::bench::threeTenantFolderList(count, kRoots, [count](DocumentFolder& folder) {
        folder.tenantName = QStringLiteral("Pfarrei %1").arg(folder.tenantId);
        if (folder.parentId && folder.folderId % 101 == 0)
            folder.parentId = count + folder.folderId;
    });
}

// The deepest folder of the active tenant, selected in the previous tree.
int deepestActive(const QList<DocumentFolder>& folders) {
    for (qsizetype i = folders.size() - 1; i >= 0; --i) {
        if (folders[i].tenantId == kActiveTenant && folders[i].parentId && folders[i].folderId % 101 != 0)
            return folders[i].folderId;
    }
    return 0;
}

// The previous tree, with the deepest active folder selected and its
// ancestors open, and the list without that folder.
struct Case {
    DocumentTreeUiState previous;
    QList<DocumentFolder> reloaded;
};

Case caseOf(int count) {
    const QList<DocumentFolder> folders = folderList(count);
    Case c{DocumentTreeUi::build(kActiveTenant, folders, nullptr), {}};
    const int selected = deepestActive(folders);
    const DocumentTreeUi::Key key{selected, DocumentTreeNodeType::folder};
    c.previous.treeController->selectNode(key);
    for (auto node = c.previous.treeController->getNode(key); node && node->parentKey();
         node = c.previous.treeController->getNode(*node->parentKey()))
        c.previous.treeController->toggleExpanded(*node->parentKey());
    c.previous =
        c.previous.copyWith({.selectedNodeId = selected, .selectedNodeType = DocumentTreeNodeType::folder});
    for (const DocumentFolder& f : folders) {
        if (f.folderId != selected)
            c.reloaded.append(f);
    }
    return c;
}

// One build against the previous tree, in milliseconds; empty when the
// selection did not move to an ancestor.
bench::Figure build(const Case& c) {
    const Clock::time_point started = Clock::now();
    const DocumentTreeUiState built = DocumentTreeUi::build(kActiveTenant, c.reloaded, &c.previous);
    const double ms = millisSince(started);
    if (!built.selectedNodeId || *built.selectedNodeId == *c.previous.selectedNodeId) {
        std::fprintf(stderr, "the selection did not move to an ancestor\n");
        return {};
    }
    return ms;
}

// The floor of any build: each folder mapped to its node once, into a new
// list, nothing looked up or linked.
double mapping(const QList<DocumentFolder>& folders) {
    const Clock::time_point started = Clock::now();
    QList<DocumentTreeNode> nodes;
    nodes.reserve(folders.size());
    for (const DocumentFolder& folder : folders)
        nodes.append(DocumentTreeviewMapper::mapDocumentFolderToTreeNode(folder));
    const double ms = millisSince(started);
    bench::keep(nodes.constData());
    return ms;
}

// addFolderNode on a tenant's tree of count folders, each round a new
// folder under a deep one.
double measureAdd(int count) {
    const QList<DocumentFolder> folders = folderList(count);
    AppScope scope;
    scope.overrideWith(foldersByTenantProvider, [&folders](AppScope&, const int& tenantId) {
        // Answered later than asked, as every load is.
        return std::make_unique<FoldersByTenant>(tenantId, [&folders](QObject* context, auto done) {
            QTimer::singleShot(
                0, context, [&folders, done] { done(RepoResult<QList<DocumentFolder>>::success(folders)); });
        });
    });
    DocumentTreeUi& tree = scope.read(documentTreeUiProvider, kActiveTenant);
    while (tree.state().isLoading())
        QCoreApplication::processEvents();
    if (!tree.state().hasValue())
        qFatal("the tree was not built");
    const int parent = deepestActive(folders);
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        DocumentFolder added;
        added.folderId = count * 3 + round;
        added.tenantId = kActiveTenant;
        added.parentId = parent;
        added.name = QStringLiteral("Neu %1").arg(round);
        const Clock::time_point started = Clock::now();
        tree.addFolderNode(added);
        times.push_back(millisSince(started));
        if (!tree.tree()->treeController->getNode({added.folderId, DocumentTreeNodeType::folder}))
            qFatal("the folder was not added");
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    const bench::Scale scale{.work = "build", .floor = "map", .sizes = {1000, 3000, 10000}, .tiny = 20};
    std::map<long, Case> cases;
    for (long size : scale.sizes)
        cases.emplace(size, caseOf(int(size)));
    cases.emplace(scale.tiny, caseOf(int(scale.tiny)));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return build(cases.at(size)); },
        [&](long size) { return mapping(cases.at(size).reloaded); });
    sides.run(kRounds);
    bench::Report report;
    report.figure("add_folder_node_10000_ms", measureAdd(10000), 4);
    return report.exponentWithin(0.15, sides, scale);
}
