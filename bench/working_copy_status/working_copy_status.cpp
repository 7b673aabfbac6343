// The sync status of a tenant's working copies (200 of 1 MB and one of
// 512 MB by default; "--small-mb N --large-mb N --count N" change that)
// against hashing the same files bare, with the server's records answered
// by a test gateway on loopback. A timer on the UI thread measures the
// longest stall while the status builds. The two take turns over five
// rounds after one untimed round, each figure the median of its side.
// Prints "name: value" lines, last "ratio:" of status build time to bare
// hashing (target: at most 1.3).
// Timed on the wall clock: a user waits for this work, the event loop's
// turns, the disk and other threads included.

#include <chrono>
#include <cstdio>

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QTimer>

#include "core/time/app_time.h"
#include "core/utils/sha256.h"
#include "modules/document/data/document_fixture.h"
#include "modules/document/services/working_copy/document_sync_status_provider.h"
#include "modules/document/services/working_copy/local_document_manager.h"
#include "support/bench_support.h"
#include "support/interleaved.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;

namespace {

constexpr int kTenant = 1;
const QString kChanged = QStringLiteral("2024-03-05T08:15:00.000Z");

int argument(const QStringList& args, const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

void writeFile(const QString& path, qint64 size, char fill) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        qFatal("cannot write %s", qPrintable(path));
    const QByteArray chunk(1 << 20, fill);
    for (qint64 left = size; left > 0; left -= chunk.size())
        file.write(chunk.constData(), std::min<qint64>(left, chunk.size()));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    const int count = argument(args, QStringLiteral("--count"), 200);
    const qint64 small = qint64(argument(args, QStringLiteral("--small-mb"), 1)) << 20;
    const qint64 large = qint64(argument(args, QStringLiteral("--large-mb"), 512)) << 20;

    QTemporaryDir root;
    LocalDocumentStoreConfig config;
    config.applicationSupportRoot = root.path();
    config.testServer = true;
    config.userId = [] { return std::optional<int>(1); };
    LocalDocumentManager manager(config);

    // The copies: saved as downloads would be (with metadata), then the
    // content written in place so that the state is decided by hashing.
    document::ProtoDocumentsByIdsResponse response;
    QStringList files;
    for (int id = 1; id <= count + 1; ++id) {
        DocumentModel d;
        d.id = id;
        d.documentTenantId = kTenant;
        d.name = QStringLiteral("Dokument %1").arg(id);
        d.ext = QStringLiteral("bin");
        d.changedAt = kChanged;
        const QString path = manager.getDocumentFile(d).value();
        LocalDocumentMetadata metadata{kTenant, id, AppTime::parseInstant(kChanged).value(), std::nullopt,
                                       QStringLiteral("0")};
        if (!manager.saveMetadata(d, metadata))
            qFatal("metadata not written");
        writeFile(path, id <= count ? small : large, char('a' + id % 26));
        files.append(path);
        document::ProtoDocument* record = response.add_documents();
        record->set_id(id);
        record->set_name(d.name->toStdString());
        record->set_ending("bin");
        record->set_document_tenant_id(kTenant);
        record->set_changed_date(AppTime::parse(kChanged).value().toMSecsSinceEpoch());
    }

    // With the program's own hash, read as the store reads.
    const auto bareHashing = [&] {
        QElapsedTimer timer;
        timer.start();
        QByteArray buffer(1 << 20, Qt::Uninitialized);
        for (const QString& path : files) {
            QFile file(path);
            file.open(QIODevice::ReadOnly);
            Sha256 hash;
            qint64 read = 0;
            while ((read = file.read(buffer.data(), buffer.size())) > 0)
                hash.addData(QByteArrayView(buffer.constData(), read));
            hash.hexResult();
        }
        return double(timer.nsecsElapsed()) / 1e6;
    };

    DocumentFixture f(false);
    communicator::ProtoQuery answer;
    *answer.mutable_data() = wire::pack(response);
    f.gateway.reply(communicator::DOC_QUERY_DOCUMENTS_BY_IDS, Reply::answer(answer));

    bench::Interleaved sides;
    const auto statusBuild = [&]() -> bench::Figure {
        qint64 longestStall = 0;
        QElapsedTimer sinceTick;
        QTimer ticker;
        ticker.setInterval(5);
        QObject::connect(&ticker, &QTimer::timeout,
                         [&] { longestStall = std::max(longestStall, sinceTick.restart()); });
        QElapsedTimer timer;
        timer.start();
        sinceTick.start();
        ticker.start();
        DocumentSyncStatusNotifier status(kTenant, manager, *f.repository);
        while (status.state().isLoading())
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
        const double ms = double(timer.nsecsElapsed()) / 1e6;
        ticker.stop();
        if (!status.state().hasValue() || status.state().value().localNewerCount != count + 1) {
            std::fprintf(stderr, "unexpected status\n");
            return {};
        }
        sides.note("longest_ui_stall_ms", double(longestStall));
        return ms;
    };
    sides.side("bare_hashing_ms", bareHashing).side("status_build_ms", statusBuild);
    sides.run(5);

    bench::Report report;
    report.count("copies", count + 1);
    report.count("bytes_mb", (qint64(count) * small + large) >> 20);
    report.figure("longest_ui_stall_ms", sides.median("longest_ui_stall_ms"), 0);
    return report.ratioAtMost(1.3, sides, "status_build_ms", "bare_hashing_ms", 0);
}
