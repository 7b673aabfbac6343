// The two walks over a tenant's whole folder list: the reachable folders
// (the search's filter) and the folder list's filter of removed folders
// (100 of them, with their subtrees), over 10,000 and 100,000 folders of
// three tenants several levels deep. Both must stay linear in the list's
// length: the exponent of the filter's time over the list's length, fitted
// over three sizes, may exceed that of a plain copy of the same folders in
// the same run by at most 0.15, whatever the machine's caches make of more
// data. The sides (walks and copy at three sizes, and the filter over a
// handful of folders: its fixed cost, under a fifth of the smallest size's
// time) take turns over fifteen rounds after one untimed round, each
// figure the median of its side, on the process's CPU clock: pure work on
// the one thread, nothing waits beside it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <map>
#include <vector>

#include <QCoreApplication>

#include "modules/document/data/reachable_document_folders.h"
#include "modules/document/state/folders_by_tenant.h"
#include "support/bench_support.h"
#include "support/document_folder_list.h"
#include "support/interleaved.h"

using namespace orv;
using Clock = orv::bench::WorkClock;

namespace {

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

// The reachable folders once, in milliseconds.
bench::Figure reachable(const QList<DocumentFolder>& folders) {
    const Clock::time_point started = Clock::now();
    const qsizetype kept = reachableDocumentFolders(folders).size();
    const double ms = millisSince(started);
    return kept > 0 ? bench::Figure(ms) : std::nullopt;
}

// The filter of 100 removed folders once, in milliseconds.
bench::Figure filter(const QList<DocumentFolder>& folders) {
    const qsizetype count = folders.size();
    // A holder whose load never ends: only its filter runs here.
    FoldersByTenant holder(1, [](QObject*, auto) {});
    for (int i = 0; i < kRemoved; ++i)
        holder.removeFolder(int(count / 2 + i * (count / 2 / kRemoved)));
    const Clock::time_point started = Clock::now();
    const qsizetype kept = holder.withoutDeletedFolders(folders).size();
    const double ms = millisSince(started);
    return kept > 0 && kept < count ? bench::Figure(ms) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    const bench::Scale scale{.work = "filter", .floor = "copy", .sizes = {10000, 30000, 100000}, .tiny = 100};
    std::map<long, QList<DocumentFolder>> lists;
    for (long size : scale.sizes)
        lists[size] = folderList(int(size));
    lists[scale.tiny] = folderList(int(scale.tiny));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return filter(lists.at(size)); },
        [&](long size) { return bench::plainCopyMs(lists.at(size)); });
    sides.side("reachable_10000_ms", [&] { return reachable(lists.at(10000)); })
        .side("reachable_100000_ms", [&] { return reachable(lists.at(100000)); });
    sides.run(kRounds);
    bench::Report report;
    report.figure("reachable_10000_ms", sides.median("reachable_10000_ms"));
    report.figure("reachable_100000_ms", sides.median("reachable_100000_ms"));
    report.figure("reachable_ratio",
                  bench::ratioOf(sides.median("reachable_100000_ms"), sides.median("reachable_10000_ms")), 2);
    return report.exponentWithin(0.15, sides, scale);
}
