// Folder refreshes of the documents drawer: 200 taps on one folder of 1,000
// documents in one burst against a single tap, over the loopback gateway.
// Taps that come while a refresh runs merge into it, so the burst should
// take at most about twice one tap (ratio at most 2). The two take turns
// over seven rounds after one untimed round, each figure the median of its
// side.
// Timed on the wall clock: a user waits for this work, the event loop's
// turns, the disk and other threads included.

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "core/repository/routed_http_client.h"
#include "core/scope/app_scope.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/actions/document_actions_settings.h"
#include "modules/document/services/actions/document_folder_refresh.h"
#include "modules/document/services/working_copy/local_document_manager.h"
#include "modules/document/state/document_providers.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "support/bench_support.h"
#include "support/document_back_end.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/interleaved.h"
#include "support/test_http_server.h"

using namespace orv;
using bench::waitFor;

namespace {

constexpr int kTenant = 1;
constexpr int kDocuments = 1000;
constexpr int kBurst = 200;

int run() {
    QTemporaryDir dir;
    bench::DocumentBackEnd backEnd(dir.filePath(QStringLiteral("storage")));
    if (!backEnd.start())
        return 1;
    devserver::RecordStore& store = backEnd.store;
    test::GatewayClient& client = *backEnd.client;
    RoutedHttpClient& http = backEnd.http;
    const DocumentTransferConfig& config = backEnd.config;

    AppScope scope;
    scope.overrideWith(documentRepositoryProvider, [&](AppScope&) {
        return std::make_unique<DocumentRepository>(client.gateway, http, config);
    });
    scope.overrideWith(localDocumentManagerProvider, [&](AppScope&) {
        LocalDocumentStoreConfig local;
        local.applicationSupportRoot = dir.filePath(QStringLiteral("app"));
        local.testServer = true;
        local.userId = []() -> std::optional<int> { return 1001; };
        return std::make_unique<LocalDocumentManager>(std::move(local));
    });
    scope.overrideWith(documentActionsSettingsProvider, [&](AppScope&) {
        return std::make_unique<DocumentActionsSettings>(DocumentActionsSettings{
            dir.filePath(QStringLiteral("scratch")), {}, []() -> std::optional<int> { return kTenant; }});
    });

    DocumentTreeUi& tree = scope.read(documentTreeUiProvider, kTenant);
    if (!waitFor([&] { return !tree.state().isLoading(); }) || !tree.state().hasValue()) {
        std::fprintf(stderr, "the tree did not load\n");
        return 1;
    }
    const QList<DocumentFolder> folders = scope.read(foldersByTenantProvider, kTenant).state().value();
    const int folderId = folders.first().folderId;
    store.withRecords([&](devserver::Records& records) {
        for (int i = 0; i < kDocuments; ++i) {
            document::ProtoDocument record;
            record.set_name("Dokument " + std::to_string(i));
            record.set_ending("pdf");
            record.set_folder_id(folderId);
            record.set_document_tenant_id(kTenant);
            records.insert(kTenant, devserver::FileTransfers::documentKind, record);
        }
        return 0;
    });
    DocumentTreeController& controller = *tree.tree()->treeController;
    const DocumentTreeUi::Key key{folderId, DocumentTreeNodeType::folder};
    controller.selectNode(key);
    tree.setSelectedNode(*controller.getNode(key));
    DocumentsByFolder& documents =
        scope.read(documentsByFolderProvider, DocumentsByFolderKey{folderId, kTenant});
    if (!waitFor([&] { return !documents.state().isLoading(); }) || !documents.state().hasValue() ||
        documents.state().value().size() < kDocuments) {
        std::fprintf(stderr, "the documents did not load\n");
        return 1;
    }
    DocumentFolderRefresh& actions = scope.read(documentFolderRefreshProvider);
    QObject context;

    // Taps count calls, then waits for every answer and the reloaded list.
    auto tap = [&](int calls) {
        int answered = 0;
        QElapsedTimer clock;
        clock.start();
        for (int i = 0; i < calls; ++i)
            actions.refreshFolderDocuments(folderId, kTenant, &context, [&](Unit) { ++answered; });
        if (!waitFor([&] { return answered == calls && !documents.state().isLoading(); }))
            qFatal("the refresh did not finish");
        return double(clock.nsecsElapsed()) / 1e6;
    };
    int burstReloads = 0;
    bench::Interleaved sides;
    sides.side("one_call_ms", [&] { return tap(1); }).side("burst_200_calls_ms", [&] {
        const int before = documents.runs();
        const double ms = tap(kBurst);
        burstReloads = std::max(burstReloads, documents.runs() - before);
        return ms;
    });
    sides.run(7);
    bench::Report report;
    report.count("documents", kDocuments);
    report.count("most_list_reloads_of_a_burst", burstReloads);
    return report.ratioAtMost(2, sides, "burst_200_calls_ms", "one_call_ms", 2);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return run();
}
