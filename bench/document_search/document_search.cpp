// One page of the document search sorted out: the reachable folders of the
// tenant's folder list, the three sets (wrong tenant, outside the tree,
// unreadable links) over 100 candidates and their link targets, and the
// walk that picks the hits; against 5,000 and 50,000 folders. The page is
// fixed, so the cost may only grow with the folder list, and linearly.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "modules/document/data/document_search_filter.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

namespace {

constexpr int kTenant = 1;
constexpr int kCandidates = 100;
constexpr int kRounds = 21;

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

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

double measure(int folderCount, qsizetype& kept) {
    const QList<DocumentFolder> folders = folderList(folderCount);
    const Page page = pageOf(folderCount);
    std::vector<double> times;
    for (int round = 0; round < kRounds; ++round) {
        const Clock::time_point started = Clock::now();
        const DocumentFolderMap reachable = reachableDocumentFolders(folders);
        const DocumentPageVerdict verdict =
            judgeDocumentPage(kTenant, page.documents, page.targets, reachable);
        QSet<int> listed;
        kept += pickDocumentHits(page.candidates, page.documents, verdict, listed, kCandidates).size();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - started).count());
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    qsizetype kept = 0;
    const double small = measure(5000, kept);
    const double large = measure(50000, kept);
    if (kept == 0)
        qFatal("no hit was kept");
    std::printf("page_5000_folders_ms: %.3f\n", small);
    std::printf("page_50000_folders_ms: %.3f\n", large);
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", large / small);
    return 0;
}
