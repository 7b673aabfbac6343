/*
 * Runs a local document store on real files in a temporary folder and turns its callback calls
 * into plain ones, so that a test reads as a sequence of steps. The constructor lays out the
 * sentinel files and then records them in before, which a test can compare with a new
 * snapshotOutsideStore() after its work. The wrappers around manager hand a callback to await and
 * return what arrives there. The static helpers prepare and read the files and models that those
 * calls work on.
 */
#pragma once

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QMap>
#include <QTemporaryDir>
#include <QtTest>

#include "core/time/app_time.h"
#include "modules/document/services/working_copy/local_document_manager.h"
#include "support/auth_fixture.h"

namespace orv {
// QTest's text of a state in failure messages.
inline char* toString(DocumentSyncState state) {
    // QTest frees the returned text with delete[], and the buffer of qPrintable dies with this
    // statement, so the text has to be copied by qstrdup.
    return qstrdup(qPrintable(documentSyncStateName(state)));
}
inline char* toString(const DocumentSyncInfo& info) {
    return qstrdup(
        qPrintable(QStringLiteral("(%1, %2)").arg(info.hasLocalFile).arg(documentSyncStateName(info.state))));
}
} // namespace orv

namespace orv::test {

// A store of user 7 in a temporary application-support folder, beside a
// sentinel tree that no operation of the store may touch.
struct WorkingCopyFixture {
    static constexpr int kUser = 7;

    // The manager is built from root and stepHook, so both must be ready before it; the order of
    // the members below sees to that.
    WorkingCopyFixture() : manager(hooked(config(root.filePath(QStringLiteral("app")), true), stepHook)) {
        const QString sentinel = root.filePath(QStringLiteral("sentinel"));
        QDir().mkpath(sentinel + QStringLiteral("/deep"));
        write(sentinel + QStringLiteral("/x"), "keep x");
        write(sentinel + QStringLiteral("/deep/y.txt"), "keep y");
        // This file lies in the store's own application folder but outside LocalDocuments, so the
        // snapshot covers it too.
        write(root.filePath(QStringLiteral("app/secret.txt")), "keep secret");
        // Taken last: a sentinel written after this would show up as a change in a later
        // comparison.
        before = snapshotOutsideStore();
    }

    static LocalDocumentStoreConfig config(const QString& appRoot, bool testServer, int user = kUser) {
        LocalDocumentStoreConfig c;
        c.applicationSupportRoot = appRoot;
        c.testServer = testServer;
        c.userId = [user]() -> std::optional<int> { return user; };
        return c;
    }

    // The store sees the hook the test sets in stepHook, when it sets one.
    static LocalDocumentStoreConfig hooked(LocalDocumentStoreConfig c,
                                           std::shared_ptr<WorkingCopyStepHook> slot) {
        // The lambda shares the slot and looks into it at each step, so a test can set or replace
        // the hook after the manager is built. While the slot is empty the answer is true.
        c.stepHook = [slot](WorkingCopyStep step, const QString& folder) {
            return !*slot || (*slot)(step, folder);
        };
        return c;
    }

    // Creates missing parent folders and replaces earlier content. A failed open or a short write
    // ends the test program, as later checks would mean nothing.
    static void write(const QString& path, const QByteArray& bytes) {
        QDir().mkpath(QFileInfo(path).absolutePath());
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            qFatal("cannot write %s", qPrintable(path));
    }
    // Writes with the file's time that many seconds from now, so that which
    // file is newest never rests on a tie of time stamps.
    static void writeDated(const QString& path, const QByteArray& bytes, int secondsFromNow) {
        write(path, bytes);
        QFile file(path);
        // The time is set after the content, since writing would renew it. ReadWrite keeps the
        // bytes just written, where WriteOnly alone would empty the file.
        if (!file.open(QIODevice::ReadWrite) ||
            !file.setFileTime(QDateTime::currentDateTimeUtc().addSecs(secondsFromNow),
                              QFileDevice::FileModificationTime))
            qFatal("cannot date %s", qPrintable(path));
    }
    static QByteArray read(const QString& path) {
        QFile file(path);
        // The marker keeps a file that can't be opened apart from an empty one.
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }
    static QString sha(const QByteArray& bytes) {
        return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
    }

    // Every file below the temporary root but outside the store, with content.
    QMap<QString, QByteArray> snapshotOutsideStore() const {
        QMap<QString, QByteArray> files;
        // Lists files and no folders, so a new empty folder does not show in the snapshot.
        QDirIterator it(root.path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            if (!path.contains(QStringLiteral("/LocalDocuments/")))
                files.insert(path, read(path));
        }
        return files;
    }
    // Every file inside one document folder.
    static QStringList filesIn(const QString& folder) {
        return QDir(folder).entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name);
    }

    // What the folder of one document holds, by file name (lock, hidden and
    // sync files left out, as the overview does).
    static QMap<QString, QByteArray> copiesIn(const QString& folder) {
        // For example, ".lock", "~$a.docx", "metadata.json" and "a.docx" in the folder leave just
        // "a.docx" in the result.
        QMap<QString, QByteArray> copies;
        for (const QString& name : filesIn(folder)) {
            if (!name.startsWith(QLatin1Char('.')) && !name.startsWith(QStringLiteral("~$")) &&
                name != QStringLiteral("metadata.json"))
                copies.insert(name, read(QDir(folder).filePath(name)));
        }
        return copies;
    }

    static DocumentModel
    document(int id, std::optional<QString> name, std::optional<QString> ext = QStringLiteral("docx"),
             int tenant = 1, std::optional<QString> changedAt = QStringLiteral("2024-03-05T08:15:00.000Z")) {
        DocumentModel d;
        d.id = id;
        d.documentTenantId = tenant;
        d.folderId = 3;
        d.name = std::move(name);
        d.ext = std::move(ext);
        d.createdAt = QStringLiteral("2024-01-01T00:00:00.000Z");
        d.changedAt = std::move(changedAt);
        return d;
    }

    // T can't be deduced from a lambda through std::function, so callers have to name it.
    template <class T> static T await(const std::function<void(QObject*, Callback<T>)>& call) {
        return awaitOne<T>(call, 60000);
    }

    Result<QString> save(const DocumentModel& d, const QByteArray& bytes, std::optional<AppInstant> server) {
        return await<Result<QString>>([&](QObject* c, Callback<Result<QString>> done) {
            manager.saveDocument(d, bytes, server, c, done);
        });
    }
    Result<DocumentSyncInfo> syncInfo(const DocumentModel& d, std::optional<AppInstant> server) {
        return await<Result<DocumentSyncInfo>>([&](QObject* c, Callback<Result<DocumentSyncInfo>> done) {
            manager.getSyncInfo(d, server, c, done);
        });
    }
    Status rename(const DocumentModel& from, const DocumentModel& to) {
        return await<Status>(
            [&](QObject* c, Callback<Status> done) { manager.renameLocalDocument(from, to, c, done); });
    }
    Status deleteIfSynced(const DocumentModel& d) {
        return await<Status>([&](QObject* c, Callback<Status> done) { manager.deleteIfSynced(d, c, done); });
    }
    QList<DocumentSyncItem> scan(int tenant) {
        Result<QList<DocumentSyncItem>> items = await<Result<QList<DocumentSyncItem>>>(
            [&](QObject* c, Callback<Result<QList<DocumentSyncItem>>> done) {
                manager.findLocalSyncItems(tenant, c, done);
            });
        // A failed scan ends the program here, so an empty list from this method means that
        // nothing was found.
        if (!items)
            qFatal("scan failed: %s", qPrintable(items.errorMessage()));
        return items.value();
    }
    // Takes the value without a check, so the document must be one that has a folder.
    QString folderOf(const DocumentModel& d) const { return manager.documentDirectory(d).value(); }

    // The order of these members matters: they are built from top to bottom, and manager uses root
    // and stepHook. They are destroyed in reverse, so the manager is gone before its folder is
    // removed.
    QTemporaryDir root;
    std::shared_ptr<WorkingCopyStepHook> stepHook = std::make_shared<WorkingCopyStepHook>();
    LocalDocumentManager manager;
    QMap<QString, QByteArray> before;
};

inline AppInstant instant(const char* text) {
    // The text must be a valid instant, as the result is unwrapped unchecked.
    return AppTime::parseInstant(QString::fromLatin1(text)).value();
}

} // namespace orv::test
