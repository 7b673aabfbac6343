// How long a save takes to reach the upload when 20 and when 200 working
// copies are watched (arming and debounce set to 0): one copy is written in
// place, and the time until its callback starts is taken, the median of
// "--rounds N" writes (default 40) with the copies watched anew for the
// sample. The two take turns over five rounds after one untimed round,
// each figure the median of its side. Prints "name: value" lines, last
// "ratio:" of 200 watched to 20 watched (target: at most 2).
// Timed on the wall clock: a user waits for this work, the event loop's
// turns, the disk and other threads included.

#include <algorithm>
#include <cstdio>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include "modules/document/services/working_copy/local_document_watch_manager.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;

namespace {

int argument(const QStringList& args, const QString& name, int fallback) {
    const qsizetype at = args.indexOf(name);
    return at >= 0 && at + 1 < args.size() ? args.at(at + 1).toInt() : fallback;
}

void writeFile(const QString& path, const QByteArray& bytes) {
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(bytes) != bytes.size())
        qFatal("cannot write %s", qPrintable(path));
}

// Median microseconds from a write to the start of its callback.
double measure(int watched, int rounds) {
    QTemporaryDir root;
    LocalDocumentWatchManager manager({std::chrono::milliseconds(0), std::chrono::milliseconds(0)});
    QStringList files;
    for (int id = 1; id <= watched; ++id) {
        const QString folder = root.filePath(QStringLiteral("doc_%1").arg(id));
        QDir().mkpath(folder);
        const QString file = folder + QStringLiteral("/Dokument.docx");
        writeFile(file, "downloaded");
        DocumentModel d;
        d.id = id;
        d.documentTenantId = 1;
        if (!manager.watch(
                d, file,
                [](const DocumentModel&, const QString&, bool, std::function<void()> done) { done(); }))
            qFatal("watch failed");
        files.append(file);
    }
    QEventLoop loop;
    while (!manager.isArmed(watched))
        loop.processEvents(QEventLoop::AllEvents, 10);

    const int target = watched / 2 + 1;
    QList<qint64> times;
    QElapsedTimer clock;
    QObject::connect(&manager, &LocalDocumentWatchManager::notificationStarted, &loop, [&](int id, bool) {
        if (id == target) {
            times.append(clock.nsecsElapsed() / 1000);
            loop.quit();
        }
    });
    QTimer giveUp;
    giveUp.setSingleShot(true);
    QObject::connect(&giveUp, &QTimer::timeout, &loop, &QEventLoop::quit);
    // The first rounds warm caches up and are not counted.
    constexpr int warmUp = 5;
    for (int round = 0; round < warmUp + rounds; ++round) {
        // A size of its own per round, so that every write is a change.
        clock.start();
        writeFile(files.at(target - 1), QByteArray(16 + round, char('a' + round % 26)));
        giveUp.start(10000);
        loop.exec();
        if (round < warmUp)
            times.clear();
    }
    if (times.size() != rounds)
        qFatal("%d of %d saves reached the callback", int(times.size()), rounds);
    std::sort(times.begin(), times.end());
    return double(times.at(times.size() / 2));
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const int rounds = argument(app.arguments(), QStringLiteral("--rounds"), 40);
    bench::Interleaved sides;
    sides.side("save_to_upload_20_watched_us", [&] { return measure(20, rounds); })
        .side("save_to_upload_200_watched_us", [&] { return measure(200, rounds); });
    sides.run(5);
    return bench::Report().ratioAtMost(2, sides, "save_to_upload_200_watched_us",
                                       "save_to_upload_20_watched_us", 0);
}
