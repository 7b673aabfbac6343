// The two walks over a tenant's whole folder list: the reachable folders
// (the search's filter) and the folder list's filter of removed folders
// (100 of them, with their subtrees), over 10,000 and 100,000 folders of
// three tenants several levels deep. Both must stay linear in the list's
// length: the filter grows from the small to the large list as a plain
// copy of the same folders grows in the same run (the figure is the one
// over the other), whatever the machine's caches make of ten times the
// data.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "modules/document/data/reachable_document_folders.h"
#include "modules/document/state/folders_by_tenant.h"
#include "support/bench_support.h"
#include "support/document_folder_list.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

using orv::bench::median;
using orv::bench::millisSince;

constexpr int kRoots = 30;
constexpr int kRemoved = 100;
constexpr int kRounds = 15;

// A few unreachable subtrees.
QList<DocumentFolder> folderList(int count) {
    return orv::bench::threeTenantFolderList(count, kRoots, [](DocumentFolder& folder) {
        if (folder.folderId % 97 == 0)
            folder.right = -1;
    });
}

struct Timings {
    double reachable = 0;
    double filter = 0;
    double copy = 0;
};

Timings measure(int count) {
    const QList<DocumentFolder> folders = folderList(count);
    std::vector<double> reachable, filter, copy;
    qsizetype kept = 0;
    for (int round = 0; round < kRounds; ++round) {
        Clock::time_point started = Clock::now();
        kept += reachableDocumentFolders(folders).size();
        reachable.push_back(millisSince(started));

        // A holder whose load never ends: only its filter runs here.
        FoldersByTenant holder(1, [](QObject*, auto) {});
        for (int i = 0; i < kRemoved; ++i)
            holder.removeFolder(count / 2 + i * (count / 2 / kRemoved));
        started = Clock::now();
        kept += holder.withoutDeletedFolders(folders).size();
        filter.push_back(millisSince(started));

        // The floor of any filter that returns a new list: each folder
        // copied once, nothing looked up.
        started = Clock::now();
        QList<DocumentFolder> copied;
        copied.reserve(folders.size());
        for (const DocumentFolder& folder : folders)
            copied.append(folder);
        copy.push_back(millisSince(started));
        kept += copied.size();
    }
    if (kept == 0)
        qFatal("nothing was kept");
    return {median(reachable), median(filter), median(copy)};
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const Timings small = measure(10000);
    const Timings large = measure(100000);
    std::printf("reachable_10000_ms: %.3f\n", small.reachable);
    std::printf("reachable_100000_ms: %.3f\n", large.reachable);
    std::printf("filter_10000_ms: %.3f\n", small.filter);
    std::printf("filter_100000_ms: %.3f\n", large.filter);
    std::printf("copy_10000_ms: %.3f\n", small.copy);
    std::printf("copy_100000_ms: %.3f\n", large.copy);
    const double filterRatio = large.filter / small.filter;
    const double copyRatio = large.copy / small.copy;
    std::printf("filter_ratio: %.2f\n", filterRatio);
    std::printf("copy_ratio: %.2f\n", copyRatio);
    std::printf("target: <= 1.3\n");
    std::printf("ratio: %.2f\n", filterRatio / copyRatio);
    return 0;
}
