// The two walks over a tenant's whole folder list: the reachable folders
// (the search's filter) and the folder list's filter of removed folders
// (100 of them, with their subtrees), over 10,000 and 100,000 folders of
// three tenants several levels deep. Both must stay linear in the list's
// length: the filter grows from the small to the large list as a plain
// copy of the same folders grows in the same run (the figure is the one
// over the other), whatever the machine's caches make of ten times the
// data. The six (walks and copy, small and large) take turns over fifteen
// rounds after one untimed round, each figure the median of its side.

#include <algorithm>
#include <chrono>
#include <cstdio>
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
    QCoreApplication app(argc, argv);
    const QList<DocumentFolder> small = folderList(10000);
    const QList<DocumentFolder> large = folderList(100000);
    bench::Interleaved sides;
    sides.side("reachable_10000_ms", [&] { return reachable(small); })
        .side("reachable_100000_ms", [&] { return reachable(large); })
        .side("filter_10000_ms", [&] { return filter(small); })
        .side("filter_100000_ms", [&] { return filter(large); })
        .side("copy_10000_ms", [&] { return bench::plainCopyMs(small); })
        .side("copy_100000_ms", [&] { return bench::plainCopyMs(large); });
    sides.run(kRounds);
    bench::Report report;
    report.figure("reachable_10000_ms", sides.median("reachable_10000_ms"));
    report.figure("reachable_100000_ms", sides.median("reachable_100000_ms"));
    report.figure("reachable_ratio",
                  bench::ratioOf(sides.median("reachable_100000_ms"), sides.median("reachable_10000_ms")), 2);
    return report.growthAtMost(1.3, sides, "filter_10000_ms", "filter_100000_ms", "copy_10000_ms",
                               "copy_100000_ms");
}
