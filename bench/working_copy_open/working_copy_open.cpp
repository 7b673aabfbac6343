// Opening a 256 MB document for editing through the document actions
// (server check, download, storing the working copy with its sync record,
// the watch, a recording opener) against downloading the same bytes bare
// through the repository, both from the devserver's back end on loopback.
// Prints the times and last "ratio:" of opening to the bare download
// (target: at most 1.3).

#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>

#include "core/repository/routed_http_client.h"
#include "core/scope/app_scope.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/actions/document_file_opener.h"
#include "modules/document/services/actions/document_working_copies.h"
#include "modules/document/services/working_copy/local_document_manager.h"
#include "support/auth_fixture.h"
#include "support/bench_support.h"
#include "support/document_back_end.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/test_http_server.h"

using namespace orv;

namespace {

using orv::bench::sha256OfFile;
using orv::bench::writeRandomFile;

constexpr qint64 kFileSize = 256LL * 1024 * 1024;
constexpr int kTenant = 1;
constexpr int kTimeoutMs = 10 * 60 * 1000;

// Takes every file and opens nothing.
struct AcceptingOpener : DocumentFileOpener {
    DocumentOpenResult openFile(const QString&) override { return {}; }
};

int run() {
    QTemporaryDir dir;
    QTemporaryDir storage;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString bare = dir.filePath(QStringLiteral("bare.bin"));
    if (!dir.isValid() || !storage.isValid() || !writeRandomFile(source, kFileSize)) {
        std::fprintf(stderr, "cannot write the source file\n");
        return 1;
    }

    bench::DocumentBackEnd backEnd(storage.path());
    if (!backEnd.start())
        return 1;
    test::GatewayClient& client = *backEnd.client;
    RoutedHttpClient& http = backEnd.http;
    const DocumentTransferConfig& config = backEnd.config;
    DocumentRepository repository(client.gateway, http, config);

    using Uploaded = RepoResult<DocumentModel>;
    const auto uploaded = test::awaitCall<Uploaded>(
        [&](QObject* c, Callback<Uploaded> d) {
            repository.uploadFileFromPath(
                kTenant, source,
                {.folderId = 1, .fileName = QStringLiteral("bench"), .ext = QStringLiteral("pdf")}, c, d);
        },
        kTimeoutMs);
    if (!uploaded.value || uploaded.value->isFailure() || !uploaded.value->data()) {
        std::fprintf(stderr, "upload failed\n");
        return 1;
    }
    const DocumentModel document = *uploaded.value->data();

    QElapsedTimer clock;
    clock.start();
    using Fetched = RepoResult<QString>;
    const auto fetched = test::awaitCall<Fetched>(
        [&](QObject* c, Callback<Fetched> d) { repository.downloadFileTo(kTenant, document.id, bare, c, d); },
        kTimeoutMs);
    const qint64 bareMs = clock.elapsed();
    if (!fetched.value || fetched.value->isFailure()) {
        std::fprintf(stderr, "bare download failed\n");
        return 1;
    }
    QFile::remove(bare);

    AppScope scope;
    scope.overrideWith(documentRepositoryProvider, [&](AppScope&) {
        return std::make_unique<DocumentRepository>(client.gateway, http, config);
    });
    scope.overrideWith(localDocumentManagerProvider, [&](AppScope&) {
        LocalDocumentStoreConfig store;
        store.applicationSupportRoot = dir.filePath(QStringLiteral("app"));
        store.testServer = true;
        store.userId = []() -> std::optional<int> { return 1001; };
        return std::make_unique<LocalDocumentManager>(std::move(store));
    });
    scope.overrideWith(documentFileOpenerProvider,
                       [](AppScope&) { return std::make_unique<AcceptingOpener>(); });
    scope.overrideWith(documentActionsSettingsProvider, [&](AppScope&) {
        return std::make_unique<DocumentActionsSettings>(
            DocumentActionsSettings{dir.filePath(QStringLiteral("scratch")), {}});
    });
    DocumentWorkingCopies& actions = scope.read(documentWorkingCopiesProvider);

    clock.restart();
    using Opened = std::optional<QString>;
    const auto opened = test::awaitCall<Opened>(
        [&](QObject* c, Callback<Opened> d) { actions.openDocument(document, {}, {}, kTenant, c, d); },
        kTimeoutMs);
    const qint64 openMs = clock.elapsed();
    if (!opened.value || !*opened.value) {
        std::fprintf(stderr, "openDocument opened nothing\n");
        return 1;
    }
    if (sha256OfFile(source) != sha256OfFile(**opened.value)) {
        std::fprintf(stderr, "the working copy differs from the document\n");
        return 1;
    }

    std::printf("file_mb: %lld\n", kFileSize / (1024 * 1024));
    std::printf("bare_download_ms: %lld\n", bareMs);
    std::printf("open_document_ms: %lld\n", openMs);
    std::printf("target: <= 1.3\n");
    std::printf("ratio: %.3f\n", double(openMs) / double(std::max<qint64>(bareMs, 1)));
    return 0;
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return run();
}
