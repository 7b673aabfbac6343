// One page of the document search sorted out: the reachable folders of the
// tenant's folder list, the three sets (wrong tenant, outside the tree,
// unreadable links) over 100 candidates and their link targets, and the
// walk that picks the hits; against 5,000 and 50,000 folders. The page is
// fixed, so the cost may only grow with the folder list, and linearly: the
// floor is a plain copy of the same folder list. The sides (page and copy
// at three sizes, and the page over a handful of folders: its fixed cost,
// under a fifth of the smallest size's time) take turns over 21 rounds
// after one untimed round, each figure the median of its side, on the
// process's CPU clock: pure work on the one thread, nothing waits beside
// it. The exponent of time over size is fitted for both; the page's may
// exceed the copy's by at most 0.15.

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <QCoreApplication>

#include "modules/document/data/document_search_filter.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using Clock = orv::bench::WorkClock;

namespace {

constexpr int kTenant = 1;
constexpr int kCandidates = 100;
constexpr int kRounds = 21;

// Ids 1..count of the searched tenant, 40 roots, each further folder under
// one about a fifth of its id; every 50th folder a tenant share of another
// tenant (unreachable below), every 89th one the user may not read.
QList<DocumentFolder> folderList(int count) {
    QList<DocumentFolder> folders;
    folders.reserve(count);
    for (int id = 1; id <= count; ++id) {
        DocumentFolder folder;
        folder.folderId = id;
        folder.tenantId = id % 50 == 0 ? 2 : kTenant;
        folder.right = id % 89 == 0 ? -1 : 1;
        if (id > 40)
            folder.parentId = id / 5;
        folders.append(folder);
    }
    return folders;
}

struct Page {
    QList<int> candidates;
    QHash<int, DocumentModel> documents;
    QHash<int, DocumentModel> targets;
};

// 100 candidates spread over the folders: plain documents, a few of
// another tenant, links (to good targets and to ones outside the tree)
// and a few the server did not return.
Page pageOf(int folderCount) {
    Page page;
    for (int i = 0; i < kCandidates; ++i) {
        const int id = 10'000'000 + i;
        page.candidates.append(id);
        if (i % 17 == 0)
            continue; // not readable
        DocumentModel d;
        d.id = id;
        d.folderId = 1 + (i * 7919) % folderCount;
        d.documentTenantId = i % 13 == 0 ? 2 : kTenant;
        if (i % 5 == 0) {
            const int target = 20'000'000 + i;
            d.origId = target;
            DocumentModel t;
            t.id = target;
            t.folderId = 1 + (i * 104729) % folderCount;
            t.documentTenantId = kTenant;
            page.targets.insert(target, t);
        }
        page.documents.insert(id, d);
    }
    return page;
}

struct Case {
    explicit Case(int folderCount) : folders(folderList(folderCount)), page(pageOf(folderCount)) {}
    QList<DocumentFolder> folders;
    Page page;
};

// One page sorted out, in milliseconds; empty when no hit was kept.
bench::Figure sortOut(const Case& c) {
    const Clock::time_point started = Clock::now();
    const DocumentFolderMap reachable = reachableDocumentFolders(c.folders);
    const DocumentPageVerdict verdict =
        judgeDocumentPage(kTenant, c.page.documents, c.page.targets, reachable);
    QSet<int> listed;
    const qsizetype kept =
        pickDocumentHits(c.page.candidates, c.page.documents, verdict, listed, kCandidates).size();
    const double ms = bench::millisSince(started);
    return kept > 0 ? bench::Figure(ms) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    const bench::Scale scale{.work = "page", .floor = "copy", .sizes = {5000, 15000, 50000}, .tiny = 150};
    std::map<long, std::unique_ptr<Case>> cases;
    for (long size : scale.sizes)
        cases[size] = std::make_unique<Case>(int(size));
    cases[scale.tiny] = std::make_unique<Case>(int(scale.tiny));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return sortOut(*cases.at(size)); },
        [&](long size) { return bench::plainCopyMs(cases.at(size)->folders); });
    sides.run(kRounds);
    return bench::Report().exponentWithin(0.15, sides, scale);
}
