// One 256 MB document uploaded from a file and downloaded into a file by
// the documents repository, through transfer tickets of the devserver's
// back end on loopback (gateway and REST server in this process). Prints
// the times (wall clock: disk, network and threads are what the user waits
// for), the size and the peak resident growth of the process while the
// bytes pass; the ratio is that growth over the file size (target: at most
// 0.1).

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QElapsedTimer>
#include <QFile>
#include <QNetworkAccessManager>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include "core/repository/routed_http_client.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "modules/document/data/document_repository.h"
#include "support/auth_fixture.h"
#include "support/bench_support.h"
#include "support/document_back_end.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/interleaved.h"
#include "support/test_http_server.h"

using namespace orv;

namespace {

using orv::bench::memoryLine;
using orv::bench::resetPeak;
using orv::bench::sha256OfFile;
using orv::bench::writeRandomFile;

constexpr qint64 kFileSize = 256LL * 1024 * 1024;
constexpr int kTenant = 1;
constexpr int kTimeoutMs = 10 * 60 * 1000;

int run() {
    QTemporaryDir dir;
    QTemporaryDir storage;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString target = dir.filePath(QStringLiteral("target.bin"));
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

    const qint64 before = memoryLine("VmRSS:");
    resetPeak();
    QElapsedTimer clock;
    clock.start();
    using Uploaded = RepoResult<DocumentModel>;
    const auto uploaded = test::awaitCall<Uploaded>(
        [&](QObject* c, Callback<Uploaded> d) {
            repository.uploadFileFromPath(
                kTenant, source,
                {.folderId = 1, .fileName = QStringLiteral("bench"), .ext = QStringLiteral("bin")}, c, d);
        },
        kTimeoutMs);
    const qint64 uploadMs = clock.elapsed();
    const qint64 uploadPeak = memoryLine("VmHWM:");
    if (!uploaded.value || uploaded.value->isFailure()) {
        std::fprintf(stderr, "upload failed: %s\n",
                     uploaded.value ? qPrintable(*uploaded.value->message()) : "no answer");
        return 1;
    }

    const qint64 beforeDownload = memoryLine("VmRSS:");
    resetPeak();
    clock.restart();
    using Fetched = RepoResult<QString>;
    const auto fetched = test::awaitCall<Fetched>(
        [&](QObject* c, Callback<Fetched> d) {
            repository.downloadFileTo(kTenant, uploaded.value->data()->id, target, c, d);
        },
        kTimeoutMs);
    const qint64 downloadMs = clock.elapsed();
    const qint64 downloadPeak = memoryLine("VmHWM:");
    if (!fetched.value || fetched.value->isFailure()) {
        std::fprintf(stderr, "download failed: %s\n",
                     fetched.value ? qPrintable(*fetched.value->message()) : "no answer");
        return 1;
    }
    if (QFileInfo(target).size() != kFileSize || sha256OfFile(source) != sha256OfFile(target)) {
        std::fprintf(stderr, "the downloaded file differs from the uploaded one\n");
        return 1;
    }

    const double mb = 1024.0 * 1024.0;
    const qint64 growth = std::max(uploadPeak - before, downloadPeak - beforeDownload);
    bench::Report report;
    report.figure("file_mb", kFileSize / mb, 0);
    report.count("upload_ms", uploadMs);
    report.count("download_ms", downloadMs);
    report.figure("upload_peak_growth_mb", (uploadPeak - before) / mb, 1);
    report.figure("download_peak_growth_mb", (downloadPeak - beforeDownload) / mb, 1);
    return report.atMost(0.1, double(growth) / double(kFileSize));
}

} // namespace

// Under AddressSanitizer freed chunks would sit in its quarantine (256 MB by
// default) and count as growth; the figure is about this program's buffers.
extern "C" const char* __asan_default_options() {
    return "quarantine_size_mb=0:thread_local_quarantine_size_kb=0:detect_leaks=0";
}

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return run();
}
