// The documents repository's upload from a file and download into a file
// against curl's, moving the same 256 MB file through transfer tickets of
// one devserver. The devserver runs on a thread of its own (as in its own
// program), the client on the main thread's event loop, curl in its own
// process. The four transfers take turns over three rounds after one
// untimed round, each figure the median of its side, on the wall clock
// (disk, network and threads are what the user waits for). Prints the
// throughputs and the process's peak resident growth while the client
// moves the file over the file's size ("memory_ratio", at most 0.1 wanted;
// the devserver's thread shares the process, so it is a figure, not a
// target); the ratio is the client's throughput over curl's, the
// lower of the two directions (at least 0.5 wanted).

#include <condition_variable>
#include <cstdio>
#include <mutex>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>
#include <QNetworkAccessManager>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QThread>

#include "core/repository/routed_http_client.h"
#include "devserver/dev_server.h"
#include "devserver/sample_data.h"
#include "document.pb.h"
#include "modules/document/data/document_repository.h"
#include "support/auth_fixture.h"
#include "support/bench_support.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/interleaved.h"
#include "support/test_jwt.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;

namespace {

using orv::bench::Figure;
using orv::bench::memoryLine;
using orv::bench::resetPeak;
using orv::bench::sha256OfFile;
using orv::bench::writeRandomFile;

constexpr qint64 kFileSize = 256LL * 1024 * 1024;
constexpr int kTenant = 1;
constexpr int kRounds = 3;
constexpr int kTimeoutMs = 10 * 60 * 1000;
constexpr double kMb = 1024.0 * 1024.0;

// A devserver that lives and serves on a thread of its own until this goes.
class ServerThread {
public:
    explicit ServerThread(QByteArray tokenKey) {
        m_thread.reset(QThread::create([this, tokenKey] {
            DevServerOptions options;
            options.tokenKey = tokenKey;
            DevServer server(options);
            const Status started = server.start();
            QEventLoop loop;
            {
                std::lock_guard lock(m_mutex);
                m_failure = started ? QString() : started.errorMessage();
                m_restUrl = server.restUrl();
                m_gatewayPort = server.gatewayPort();
                m_loop = &loop;
                m_ready = true;
            }
            m_readyChanged.notify_all();
            if (started)
                loop.exec();
        }));
        m_thread->start();
        std::unique_lock lock(m_mutex);
        m_readyChanged.wait(lock, [this] { return m_ready; });
    }
    ~ServerThread() {
        QMetaObject::invokeMethod(m_loop, &QEventLoop::quit, Qt::QueuedConnection);
        m_thread->wait();
    }

    const QString& failure() const { return m_failure; }
    const QString& restUrl() const { return m_restUrl; }
    int gatewayPort() const { return m_gatewayPort; }

private:
    std::unique_ptr<QThread> m_thread;
    std::mutex m_mutex;
    std::condition_variable m_readyChanged;
    bool m_ready = false;
    QString m_failure;
    QString m_restUrl;
    int m_gatewayPort = 0;
    QEventLoop* m_loop = nullptr;
};

// The endpoint of a transfer ticket for the document; empty when none came.
QString ticketEndpoint(test::GatewayClient& client, communicator::ProtoAction action, int documentId) {
    document::ProtoDocument document;
    document.set_id(documentId);
    document.set_name("bench");
    document.set_ending("bin");
    communicator::ProtoQuery query;
    query.set_action(action);
    query.set_get_id(documentId);
    *query.mutable_data() = wire::pack(document);
    const auto answer = client.query(query, kTenant);
    document::ProtoTransferTicket ticket;
    if (!answer.isOk() || wire::unpackInto(answer.value().data(), ticket))
        return {};
    return QString::fromStdString(ticket.endpoint());
}

// Throughput in MB/s of the file moved in elapsedMs.
double mbPerSecond(qint64 elapsedMs) {
    return kFileSize / kMb / (double(std::max<qint64>(elapsedMs, 1)) / 1000.0);
}

int run() {
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        std::fprintf(stderr, "curl is needed to compare with\n");
        return 1;
    }
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString target = dir.filePath(QStringLiteral("target.bin"));
    const QString curlTarget = dir.filePath(QStringLiteral("curl-target.bin"));
    const QString answer = dir.filePath(QStringLiteral("answer.json"));
    if (!dir.isValid() || !writeRandomFile(source, kFileSize)) {
        std::fprintf(stderr, "cannot write the source file\n");
        return 1;
    }
    const QByteArray sourceHash = sha256OfFile(source);

    const QByteArray key = QByteArray("bench-key-0123456789abcdef-").repeated(3).left(64);
    ServerThread server(key);
    if (!server.failure().isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(server.failure()));
        return 1;
    }
    test::FixedTokenSource tokens(QString::fromLatin1(test::mintAccessToken(
        QDateTime::currentSecsSinceEpoch() + 3600, key, SampleData::user().extraClaims)));
    test::GatewayClient client(tokens, server.gatewayPort());
    QNetworkAccessManager network;
    RoutedHttpClient http(network, QStringLiteral("dev"), QStringLiteral("bench"));
    DocumentTransferConfig config;
    config.restBase = server.restUrl();
    config.track = QStringLiteral("dev");
    DocumentRepository repository(client.gateway, http, config);

    qint64 uploadGrowth = 0;
    qint64 downloadGrowth = 0;
    // The first upload makes the document; every later one is a new version
    // of it, which replaces its file on the server. The untimed round starts
    // with the client's upload.
    int documentId = 0;
    bool checked = false;
    const auto clientUpload = [&]() -> Figure {
        DocumentRepository::UploadRequest upload{
            .folderId = 1, .fileName = QStringLiteral("bench"), .ext = QStringLiteral("bin")};
        if (documentId != 0)
            upload.existingDocumentId = documentId;
        const qint64 before = memoryLine("VmRSS:");
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        using Uploaded = RepoResult<DocumentModel>;
        const auto uploaded = test::awaitCall<Uploaded>(
            [&](QObject* c, Callback<Uploaded> d) {
                repository.uploadFileFromPath(kTenant, source, upload, c, d);
            },
            kTimeoutMs);
        const double throughput = mbPerSecond(clock.elapsed());
        uploadGrowth = std::max(uploadGrowth, memoryLine("VmHWM:") - before);
        if (!uploaded.value || uploaded.value->isFailure()) {
            std::fprintf(stderr, "the client's upload failed: %s\n",
                         uploaded.value ? qPrintable(*uploaded.value->message()) : "no answer");
            return {};
        }
        documentId = uploaded.value->data()->id;
        return throughput;
    };
    const auto clientDownload = [&]() -> Figure {
        const qint64 before = memoryLine("VmRSS:");
        resetPeak();
        QElapsedTimer clock;
        clock.start();
        using Fetched = RepoResult<QString>;
        const auto fetched = test::awaitCall<Fetched>(
            [&](QObject* c, Callback<Fetched> d) {
                repository.downloadFileTo(kTenant, documentId, target, c, d);
            },
            kTimeoutMs);
        const double throughput = mbPerSecond(clock.elapsed());
        downloadGrowth = std::max(downloadGrowth, memoryLine("VmHWM:") - before);
        if (!fetched.value || fetched.value->isFailure() || QFileInfo(target).size() != kFileSize) {
            std::fprintf(stderr, "the client's download failed\n");
            return {};
        }
        if (!checked && sha256OfFile(target) != sourceHash) {
            std::fprintf(stderr, "the client's download differs from the file\n");
            return {};
        }
        checked = true;
        return throughput;
    };
    const auto curlUpload = [&]() -> Figure {
        const QString uploadAt = ticketEndpoint(client, communicator::DOC_QUERY_UPLOAD_TICKET, documentId);
        QElapsedTimer clock;
        clock.start();
        if (uploadAt.isEmpty() ||
            !bench::curl({"-T", source, "-o", answer, server.restUrl() + uploadAt}, kTimeoutMs)) {
            std::fprintf(stderr, "curl's upload failed\n");
            return {};
        }
        const double throughput = mbPerSecond(clock.elapsed());
        QFile answerFile(answer);
        if (!answerFile.open(QIODevice::ReadOnly) ||
            QJsonDocument::fromJson(answerFile.readAll()).object().value("fileId").toString().toInt() !=
                documentId) {
            std::fprintf(stderr, "curl's upload stored no new version\n");
            return {};
        }
        return throughput;
    };
    const auto curlDownload = [&]() -> Figure {
        const QString downloadAt =
            ticketEndpoint(client, communicator::DOC_QUERY_DOWNLOAD_TICKET, documentId);
        QElapsedTimer clock;
        clock.start();
        if (downloadAt.isEmpty() ||
            !bench::curl({"-o", curlTarget, server.restUrl() + downloadAt}, kTimeoutMs)) {
            std::fprintf(stderr, "curl's download failed\n");
            return {};
        }
        const double throughput = mbPerSecond(clock.elapsed());
        if (QFileInfo(curlTarget).size() != kFileSize) {
            std::fprintf(stderr, "curl's download is incomplete\n");
            return {};
        }
        return throughput;
    };

    bench::Interleaved sides;
    sides.side("client_upload_mb_s", clientUpload)
        .side("client_download_mb_s", clientDownload)
        .side("curl_upload_mb_s", curlUpload)
        .side("curl_download_mb_s", curlDownload);
    sides.run(kRounds);
    const Figure upload =
        bench::ratioOf(sides.median("client_upload_mb_s"), sides.median("curl_upload_mb_s"));
    const Figure download =
        bench::ratioOf(sides.median("client_download_mb_s"), sides.median("curl_download_mb_s"));
    const double memoryRatio = double(std::max(uploadGrowth, downloadGrowth)) / double(kFileSize);
    bench::Report report;
    report.figure("file_mb", kFileSize / kMb, 0);
    for (const char* side :
         {"client_upload_mb_s", "curl_upload_mb_s", "client_download_mb_s", "curl_download_mb_s"})
        report.figure(side, sides.median(side), 1);
    report.figure("upload_ratio", upload);
    report.figure("download_ratio", download);
    report.figure("upload_peak_growth_mb", uploadGrowth / kMb, 1);
    report.figure("download_peak_growth_mb", downloadGrowth / kMb, 1);
    report.figure("memory_ratio", memoryRatio, 4);
    return report.atLeast(0.5, upload && download ? Figure(std::min(*upload, *download)) : Figure());
}

} // namespace

int main(int argc, char* argv[]) {
    QCoreApplication app(argc, argv);
    return run();
}
