// Opening a 256 MB document for editing through the document actions
// (server check, download with its hash, the working copy placed with its
// sync record, the watch, a recording opener) against its floor, the same
// bytes downloaded bare through the repository and made durable
// (fdatasync): what any opening of a copy that survives a power cut pays
// on this machine's network stack and disk. The opening forces its copy to
// the disk too before it takes the copy's name, so the floor does nothing
// the opening skips. Both from the devserver's back end on loopback, each
// a fresh copy, and nothing left to flush when a sample starts. The user
// waits for the opening, and the disk and the network threads are part of
// that wait: both are timed on the wall clock. The three take turns over
// seven rounds after one untimed round; each figure is the median of its
// side. Prints the medians, the
// opening over the bare download alone (where the disk's flush is not
// counted) and last "ratio:" of opening to the floor (target: at most
// 1.3).

#include <unistd.h>

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QFile>
#include <QNetworkAccessManager>
#include <QTemporaryDir>
#include <QTimer>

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
#include "support/interleaved.h"
#include "support/test_http_server.h"

using namespace orv;

namespace {

using orv::bench::Figure;
using orv::bench::sha256OfFile;
using orv::bench::writeRandomFile;

constexpr qint64 kFileSize = 256LL * 1024 * 1024;
constexpr int kTenant = 1;
constexpr int kTimeoutMs = 10 * 60 * 1000;
constexpr int kRounds = 7;

// Takes every file and opens nothing.
struct AcceptingOpener : DocumentFileOpener {
    DocumentOpenResult openFile(const QString&) override { return {}; }
};

// The answer of call(context, done) and the milliseconds until it came;
// empty when none came in time.
template <class T, class Call> std::optional<std::pair<T, double>> timedCall(Call&& call) {
    QObject context;
    QEventLoop loop;
    std::optional<std::pair<T, double>> answer;
    const bench::Clock::time_point started = bench::Clock::now();
    call(&context, [&](T value) {
        answer.emplace(std::move(value), bench::millisSince(started));
        loop.quit();
    });
    if (!answer) {
        QTimer::singleShot(kTimeoutMs, &loop, &QEventLoop::quit);
        loop.exec();
    }
    return answer;
}

// Dirty pages a sample left would be written back during the next one.
void flushEverything() {
    ::sync();
}

bool makeDurable(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadWrite) && ::fdatasync(file.handle()) == 0;
}

int run() {
    QTemporaryDir dir;
    QTemporaryDir storage;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    if (!dir.isValid() || !storage.isValid() || !writeRandomFile(source, kFileSize)) {
        std::fprintf(stderr, "cannot write the source file\n");
        return 1;
    }
    const QByteArray sourceHash = sha256OfFile(source);

    bench::DocumentBackEnd backEnd(storage.path());
    if (!backEnd.start())
        return 1;
    test::GatewayClient& client = *backEnd.client;
    RoutedHttpClient& http = backEnd.http;
    const DocumentTransferConfig& config = backEnd.config;
    DocumentRepository repository(client.gateway, http, config);

    using Uploaded = RepoResult<DocumentModel>;
    const auto uploaded = timedCall<Uploaded>([&](QObject* c, Callback<Uploaded> d) {
        repository.uploadFileFromPath(
            kTenant, source,
            {.folderId = 1, .fileName = QStringLiteral("bench"), .ext = QStringLiteral("pdf")}, c, d);
    });
    if (!uploaded || uploaded->first.isFailure() || !uploaded->first.data()) {
        std::fprintf(stderr, "upload failed\n");
        return 1;
    }
    const DocumentModel document = *uploaded->first.data();
    flushEverything();

    const QString bare = dir.filePath(QStringLiteral("bare.bin"));
    const auto bareDownload = [&](bool durable) -> Figure {
        using Fetched = RepoResult<QString>;
        const bench::Clock::time_point started = bench::Clock::now();
        const auto fetched = timedCall<Fetched>([&](QObject* c, Callback<Fetched> d) {
            repository.downloadFileTo(kTenant, document.id, bare, c, d);
        });
        if (!fetched || fetched->first.isFailure() || (durable && !makeDurable(bare))) {
            std::fprintf(stderr, "bare download failed\n");
            return {};
        }
        const double ms = bench::millisSince(started);
        if (QFileInfo(bare).size() != kFileSize)
            return {};
        QFile::remove(bare);
        flushEverything();
        return ms;
    };

    // Every opening in a scope and a store of its own, so that each one
    // downloads and places a new copy.
    int opening = 0;
    const auto openDocument = [&]() -> Figure {
        const QString app = dir.filePath(QStringLiteral("app-%1").arg(++opening));
        Figure ms;
        {
            AppScope scope;
            scope.overrideWith(documentRepositoryProvider, [&](AppScope&) {
                return std::make_unique<DocumentRepository>(client.gateway, http, config);
            });
            scope.overrideWith(localDocumentManagerProvider, [&](AppScope&) {
                LocalDocumentStoreConfig store;
                store.applicationSupportRoot = app;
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
            using Opened = std::optional<QString>;
            const auto opened = timedCall<Opened>([&](QObject* c, Callback<Opened> d) {
                actions.openDocument(document, {}, {}, kTenant, c, d);
            });
            if (!opened || !opened->first) {
                std::fprintf(stderr, "openDocument opened nothing\n");
                return {};
            }
            const QString copy = *opened->first;
            // The content once (hashing 256 MB is no part of the figure),
            // the size every time.
            if (QFileInfo(copy).size() != kFileSize || (opening == 1 && sha256OfFile(copy) != sourceHash)) {
                std::fprintf(stderr, "the working copy differs from the document\n");
                return {};
            }
            ms = opened->second;
        }
        QDir(app).removeRecursively();
        flushEverything();
        return ms;
    };

    bench::Interleaved sides;
    sides.side("open_document_ms", openDocument)
        .side("bare_download_durable_ms", [&] { return bareDownload(true); })
        .side("bare_download_ms", [&] { return bareDownload(false); });
    sides.run(kRounds);
    const Figure open = sides.median("open_document_ms");
    const Figure floor = sides.median("bare_download_durable_ms");
    const Figure download = sides.median("bare_download_ms");

    bench::Report report;
    report.count("file_mb", kFileSize / (1024 * 1024));
    report.count("rounds", kRounds);
    report.figure("bare_download_ms", download, 1);
    report.figure("bare_download_durable_ms", floor, 1);
    report.figure("open_document_ms", open, 1);
    report.figure("open_over_bare_download", bench::ratioOf(open, download), 3);
    return report.atMost(1.3, bench::ratioOf(open, floor));
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return run();
}
