// A 200 MB upload and download through transfer tickets of the devserver,
// with curl as the client in a process of its own: how much the server's
// resident memory grows while the bytes pass. The ratio is the peak growth
// over the file size; the bodies go through files in chunks, so it stays
// far below 0.15. No time is taken.

#include <cstdio>

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRandomGenerator>
#include <QStandardPaths>
#include <QTemporaryDir>

#include "devserver/dev_server.h"
#include "devserver/sample_data.h"
#include "document.pb.h"
#include "support/bench_support.h"
#include "support/fixed_token_source.h"
#include "support/gateway_client.h"
#include "support/interleaved.h"
#include "support/test_jwt.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;

namespace {

using orv::bench::memoryLine;
using orv::bench::resetPeak;
using orv::bench::sha256OfFile;
using orv::bench::writeRandomFile;

constexpr qint64 kFileSize = 200LL * 1024 * 1024;
constexpr int kTenant = 1;
// Milliseconds, so ten minutes; the limit applies to each curl call, not to the whole run.
constexpr int kTimeoutMs = 10 * 60 * 1000;

// Asks the gateway for a transfer ticket and returns the endpoint it names, which run() appends to
// the server's REST address. An empty string means failure, whether the query failed or its answer
// did not unpack as a ticket, so callers check for it before starting curl.
std::string endpoint(test::GatewayClient& client, communicator::ProtoAction action, int documentId) {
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
    return ticket.endpoint();
}

int run() {
    if (QStandardPaths::findExecutable(QStringLiteral("curl")).isEmpty()) {
        std::fprintf(stderr, "curl is needed as the client\n");
        return 1;
    }
    // Removes itself with both 200 MB files on every return; declared before the server, it is
    // destroyed after it.
    QTemporaryDir dir;
    const QString source = dir.filePath(QStringLiteral("source.bin"));
    const QString target = dir.filePath(QStringLiteral("target.bin"));
    const QString answer = dir.filePath(QStringLiteral("answer.json"));
    if (!dir.isValid() || !writeRandomFile(source, kFileSize)) {
        std::fprintf(stderr, "cannot write the source file\n");
        return 1;
    }

    // Three repeats give 81 characters, cut to 64. The server and the token minted below must
    // share this key.
    const QByteArray key = QByteArray("bench-key-0123456789abcdef-").repeated(3).left(64);
    DevServerOptions options;
    options.tokenKey = key;
    DevServer server(options);
    if (Status started = server.start(); !started) {
        std::fprintf(stderr, "%s\n", qPrintable(started.errorMessage()));
        return 1;
    }
    // Valid for an hour, because the download ticket is requested only after the upload, which may
    // take up to ten minutes.
    test::FixedTokenSource tokens(QString::fromLatin1(test::mintAccessToken(
        QDateTime::currentSecsSinceEpoch() + 3600, key, SampleData::user().extraClaims)));
    test::GatewayClient client(tokens, server.gatewayPort());

    // Id 0 because no document exists yet; the upload's answer supplies the real one.
    const std::string upload = endpoint(client, communicator::DOC_QUERY_UPLOAD_TICKET, 0);
    // The server runs in this process, so its own memory lines are read. The baseline comes first,
    // then the peak is reset; otherwise an earlier peak, such as one from writing the source file,
    // could count as growth.
    const qint64 before = memoryLine("VmRSS:");
    resetPeak();
    if (upload.empty() ||
        !bench::curl({"-T", source, "-o", answer, server.restUrl() + QString::fromStdString(upload)},
                     kTimeoutMs)) {
        std::fprintf(stderr, "upload failed\n");
        return 1;
    }
    const qint64 uploadPeak = memoryLine("VmHWM:");
    QFile answerFile(answer);
    answerFile.open(QIODevice::ReadOnly);
    // The id is expected as a JSON string; a missing field or a JSON number would give 0.
    const int documentId =
        QJsonDocument::fromJson(answerFile.readAll()).object().value("fileId").toString().toInt();

    const std::string download = endpoint(client, communicator::DOC_QUERY_DOWNLOAD_TICKET, documentId);
    // A fresh baseline, so that memory still held after the upload is not charged to the download.
    const qint64 beforeDownload = memoryLine("VmRSS:");
    resetPeak();
    if (download.empty() ||
        !bench::curl({"-o", target, server.restUrl() + QString::fromStdString(download)}, kTimeoutMs)) {
        std::fprintf(stderr, "download failed\n");
        return 1;
    }
    const qint64 downloadPeak = memoryLine("VmHWM:");
    // Runs after the peak was read, so hashing does not count; a wrong size skips the hashes.
    if (QFileInfo(target).size() != kFileSize || sha256OfFile(source) != sha256OfFile(target)) {
        std::fprintf(stderr, "the downloaded file differs from the uploaded one\n");
        return 1;
    }

    const double mb = 1024.0 * 1024.0;
    // The worse direction decides, each against its own baseline: growths of 12 and 20 MB give 20
    // / 200 = 0.1, and the limit of 0.15 allows 30 MB.
    const qint64 growth = std::max(uploadPeak - before, downloadPeak - beforeDownload);
    bench::Report report;
    report.figure("file_mb", kFileSize / mb, 0);
    report.figure("server_resident_before_mb", before / mb, 1);
    report.figure("upload_peak_growth_mb", (uploadPeak - before) / mb, 1);
    report.figure("download_peak_growth_mb", (downloadPeak - beforeDownload) / mb, 1);
    return report.atMost(0.15, double(growth) / double(kFileSize));
}

} // namespace

int main(int argc, char* argv[]) {
    // Outlives the server and the client, which are locals of run().
    QCoreApplication app(argc, argv);
    return run();
}
