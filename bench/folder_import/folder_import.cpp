// Import of a dropped tree and export of the same tree, over the loopback
// gateway and REST server: 200 files in 10 folders against 2,000 files in
// 100 folders. The walks are sequential and stream every file, so the
// larger case should take at most about ten times as long (ratio at most
// 12) and the resident memory should not grow with it.

#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include "document.pb.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/file_system/document_file_system_export_service.h"
#include "modules/document/services/file_system/document_file_system_import_service.h"
#include "support/bench_support.h"
#include "support/document_back_end.h"

using namespace orv;
using bench::waitFor;

namespace {

constexpr int kTenant = 1;

struct Figures {
    double importMs = 0;
    double exportMs = 0;
    qint64 peakGrowth = 0;
    int imported = 0;
    int exported = 0;
};

Figures measure(bench::DocumentBackEnd& backEnd, DocumentRepository& repository, const QString& scratch,
                int files, int folders) {
    // The dropped tree: folders side by side, each holding its share of files.
    const QString drop = QDir(scratch).filePath(QStringLiteral("drop-%1/Ablage").arg(files));
    const QByteArray body(4096, 'x');
    for (int f = 0; f < folders; ++f) {
        const QString folder = QDir(drop).filePath(QStringLiteral("Ordner %1").arg(f));
        QDir().mkpath(folder);
        for (int i = 0; i < files / folders; ++i) {
            QFile file(QDir(folder).filePath(QStringLiteral("Datei %1.txt").arg(i)));
            if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
                qFatal("cannot write the drop");
        }
    }
    document::ProtoDocumentFolder root;
    root.set_name("Import " + std::to_string(files));
    root.set_tenant_id(kTenant);
    const int rootId = backEnd.store.withRecords(
        [&](devserver::Records& records) { return int(records.insert(kTenant, "folder", root)); });

    Figures figures;
    bench::resetPeak();
    const qint64 before = bench::memoryLine("VmRSS:");
    QObject context;
    std::optional<DocumentFileSystemResult> result;
    auto start = bench::Clock::now();
    DocumentFileSystemImportService importer(repository, {});
    importer.importDrop(DocumentFileSystemDropData::fromPaths({drop}), {}, rootId, kTenant, 1001, &context,
                        [&](const DocumentFileSystemResult& r) { result = r; });
    if (!waitFor([&] { return result.has_value(); }) || result->hasErrors())
        qFatal("the import failed");
    figures.importMs = bench::millisSince(start);
    figures.imported = result->fileCount;

    result.reset();
    start = bench::Clock::now();
    DocumentFileSystemExportService exporter(repository);
    exporter.exportFolder(rootId, {}, QDir(scratch).filePath(QStringLiteral("export-%1").arg(files)), kTenant,
                          &context, [&](const DocumentFileSystemResult& r) { result = r; });
    if (!waitFor([&] { return result.has_value(); }) || result->hasErrors())
        qFatal("the export failed");
    figures.exportMs = bench::millisSince(start);
    figures.exported = result->fileCount;
    figures.peakGrowth = bench::memoryLine("VmHWM:") - before;
    return figures;
}

int run() {
    QTemporaryDir dir;
    bench::DocumentBackEnd backEnd(dir.filePath(QStringLiteral("storage")));
    QDir().mkpath(dir.filePath(QStringLiteral("storage")));
    if (!backEnd.start())
        return 1;
    DocumentRepository repository(backEnd.client->gateway, backEnd.http, backEnd.config);
    const Figures small = measure(backEnd, repository, dir.path(), 200, 10);
    const Figures large = measure(backEnd, repository, dir.path(), 2000, 100);
    for (const auto& [label, f] : {std::pair{"200", small}, std::pair{"2000", large}}) {
        std::printf("import_%s_files_ms: %.1f\n", label, f.importMs);
        std::printf("export_%s_files_ms: %.1f\n", label, f.exportMs);
        std::printf("files_imported_%s: %d\n", label, f.imported);
        std::printf("files_exported_%s: %d\n", label, f.exported);
        std::printf("peak_rss_growth_%s_kib: %lld\n", label, static_cast<long long>(f.peakGrowth / 1024));
    }
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", small.importMs > 0 ? large.importMs / small.importMs : 0.0);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    return run();
}
