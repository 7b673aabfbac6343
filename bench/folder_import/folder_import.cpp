// Import of a dropped tree and export of the same tree, over the loopback
// gateway and REST server: 200 files in 10 folders against 2,000 files in
// 100 folders. The walks are sequential and stream every file, so the
// import should grow with the files as the same files uploaded bare one
// after another through the repository grow (the floor: the server's own
// work per file, on this machine), and the resident memory should not grow
// with them. Import and bare uploads at three sizes from 200 files in 10
// folders to 2,000 in 100, and the import of two files (its fixed cost,
// under a fifth of the smallest size's time), take turns over three rounds
// after one untimed round, each into a root folder of its own, each figure
// the median of its side, on the wall clock: the user waits for the
// import, the disk and the network threads included. The exponent of time
// over the files is fitted for the import and the bare uploads; the
// import's may exceed the uploads' by at most 0.15. The export of the
// smallest and the largest imported tree follows once, as figures.

#include <cstdio>
#include <map>
#include <memory>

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
#include "support/interleaved.h"

using namespace orv;
using bench::waitFor;

namespace {

constexpr int kTenant = 1;

// A dropped tree: folders side by side, each holding its share of files.
struct Drop {
    Drop(const QString& scratch, int files, int folders)
        : files(files), path(QDir(scratch).filePath(QStringLiteral("drop-%1/Ablage").arg(files))) {
        const QByteArray body(4096, 'x');
        for (int f = 0; f < folders; ++f) {
            const QString folder = QDir(path).filePath(QStringLiteral("Ordner %1").arg(f));
            QDir().mkpath(folder);
            for (int i = 0; i < files / folders; ++i) {
                QFile file(QDir(folder).filePath(QStringLiteral("Datei %1.txt").arg(i)));
                if (!file.open(QIODevice::WriteOnly) || file.write(body) != body.size())
                    qFatal("cannot write the drop");
                paths.append(file.fileName());
            }
        }
    }
    int files;
    QString path;
    QStringList paths;
};

struct World {
    bench::DocumentBackEnd& backEnd;
    DocumentRepository& repository;
    QString scratch;
    int roots = 0;

    // A root folder of its own for a sample.
    int newRoot() {
        document::ProtoDocumentFolder root;
        root.set_name("Import " + std::to_string(++roots));
        root.set_tenant_id(kTenant);
        return backEnd.store.withRecords(
            [&](devserver::Records& records) { return int(records.insert(kTenant, "folder", root)); });
    }

    // The drop imported into a new root, in milliseconds; the root it made
    // through rootId.
    bench::Figure import(const Drop& drop, int* rootId = nullptr) {
        const int root = newRoot();
        QObject context;
        std::optional<DocumentFileSystemResult> result;
        const auto start = bench::Clock::now();
        DocumentFileSystemImportService importer(repository, {});
        importer.importDrop(DocumentFileSystemDropData::fromPaths({drop.path}), {}, root, kTenant, 1001,
                            &context, [&](const DocumentFileSystemResult& r) { result = r; });
        if (!waitFor([&] { return result.has_value(); }) || result->hasErrors() ||
            result->fileCount != drop.files) {
            std::fprintf(stderr, "the import failed\n");
            return {};
        }
        if (rootId)
            *rootId = root;
        return bench::millisSince(start);
    }

    // The floor: the drop's files uploaded one after another into a new
    // root, in milliseconds.
    bench::Figure bareUploads(const Drop& drop) {
        const int root = newRoot();
        QObject context;
        const auto start = bench::Clock::now();
        for (int i = 0; i < drop.paths.size(); ++i) {
            std::optional<RepoResult<DocumentModel>> uploaded;
            repository.uploadFileFromPath(kTenant, drop.paths.at(i),
                                          {.folderId = root,
                                           .fileName = QStringLiteral("Datei %1").arg(i),
                                           .ext = QStringLiteral("txt")},
                                          &context,
                                          [&](RepoResult<DocumentModel> r) { uploaded = std::move(r); });
            if (!waitFor([&] { return uploaded.has_value(); }) || uploaded->isFailure()) {
                std::fprintf(stderr, "a bare upload failed\n");
                return {};
            }
        }
        return bench::millisSince(start);
    }

    // One import and the export of its tree, with the peak resident growth
    // over both, as figures.
    void importAndExport(const Drop& drop, bench::Report& report) {
        const std::string label = std::to_string(drop.files);
        bench::resetPeak();
        const qint64 before = bench::memoryLine("VmRSS:");
        int root = 0;
        const bench::Figure imported = import(drop, &root);
        QObject context;
        std::optional<DocumentFileSystemResult> result;
        const auto start = bench::Clock::now();
        DocumentFileSystemExportService exporter(repository);
        if (imported)
            exporter.exportFolder(root, {},
                                  QDir(scratch).filePath(QStringLiteral("export-%1").arg(drop.files)),
                                  kTenant, &context, [&](const DocumentFileSystemResult& r) { result = r; });
        const bool exported = imported && waitFor([&] { return result.has_value(); }) &&
                              !result->hasErrors() && result->fileCount == drop.files;
        report.figure("export_" + label + "_files_ms",
                      exported ? bench::Figure(bench::millisSince(start)) : std::nullopt, 1);
        report.count("peak_rss_growth_" + label + "_kib", (bench::memoryLine("VmHWM:") - before) / 1024);
    }
};

int run() {
    QTemporaryDir dir;
    bench::DocumentBackEnd backEnd(dir.filePath(QStringLiteral("storage")));
    QDir().mkpath(dir.filePath(QStringLiteral("storage")));
    if (!backEnd.start())
        return 1;
    DocumentRepository repository(backEnd.client->gateway, backEnd.http, backEnd.config);
    World world{backEnd, repository, dir.path()};
    const bench::Scale scale{
        .work = "import", .floor = "bare_uploads", .sizes = {200, 600, 2000}, .tiny = 2, .unit = "files_ms"};
    std::map<long, std::unique_ptr<Drop>> drops;
    for (long files : scale.sizes)
        drops[files] = std::make_unique<Drop>(dir.path(), int(files), int(files) / 20);
    drops[scale.tiny] = std::make_unique<Drop>(dir.path(), int(scale.tiny), 1);
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long files) { return world.import(*drops.at(files)); },
        [&](long files) { return world.bareUploads(*drops.at(files)); });
    sides.run(3);
    bench::Report report;
    world.importAndExport(*drops.at(200), report);
    world.importAndExport(*drops.at(2000), report);
    return report.exponentWithin(0.15, sides, scale, 1);
}

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    return run();
}
