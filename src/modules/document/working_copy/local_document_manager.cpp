/*
 * Keeps working copies of documents on disk, one folder per document, beside a JSON record of the
 * last synchronised hash and server time. The methods find the user's base directory on the
 * calling thread; the longer ones then pass plain values to runFileJob, and the result arrives
 * through done. New content is staged in a hidden file and renamed over its target. Saving and
 * conditional deletion stop when a content file differs from the recorded hash. scanTenant lists
 * the copies and fills a hash memo, which judgeScan reuses when it compares them with the server's
 * records.
 */
#include "modules/document/working_copy/local_document_manager.h"

#include <algorithm>
#include <filesystem>
#include <system_error>

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/config/app_environment.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "modules/document/helper/document_path_helper.h"
#include "modules/document/working_copy/file_job.h"

namespace orv {

namespace {

// Our own temporary files: hidden, so neither the scan nor an editor takes
// them for a working copy, and recognisable as ours.
const QString stagingPrefix = QStringLiteral(".orv-part-");
// One mebibyte. Files are copied and hashed in pieces of this size, so memory use does not grow
// with the file.
constexpr qint64 chunkSize = 1 << 20;

QString metadataName() {
    return QLatin1String(LocalDocumentManager::metadataFileName);
}

Status fail(const QString& message) {
    return Status::fail(message);
}

QString tenantFolderName(qint64 tenantId) {
    return QStringLiteral("tenant_%1").arg(tenantId);
}
// scanIn reads the id back from this name by cutting off the four characters of the prefix, so the
// two must change together.
QString documentFolderName(qint64 documentId) {
    return QStringLiteral("doc_%1").arg(documentId);
}

// Where a record's folder and file are, decided on the UI thread and handed
// to the worker as plain values.
struct Place {
    // The signed-in user's directory as baseDirectory returned it, already split into test and
    // production.
    QString base;
    qint64 tenantId = 0;
    qint64 documentId = 0;
    // Built from the record's name and extension. It is joined to the folder for writing only
    // after checkEntry has accepted it.
    QString fileName;
};

// The document folder, created when missing, after proving that it is
// exactly base/tenant_<t>/doc_<d> with no link on the way.
Result<QString> ensureFolder(const QString& base, qint64 tenantId, qint64 documentId) {
    using R = Result<QString>;
    // Checked before a path is built, so an unsaved record with id 0 does not leave a folder
    // behind.
    if (tenantId <= 0 || documentId <= 0)
        return R::fail(QStringLiteral("Ungültige Dokument- oder Mandanten-ID."));
    const QString path =
        QDir(base).filePath(tenantFolderName(tenantId) + QLatin1Char('/') + documentFolderName(documentId));
    // mkpath creates missing parents too and succeeds when the folder already exists, so repeated
    // calls are harmless.
    if (!QDir().mkpath(path))
        return R::fail(QStringLiteral("Ordner %1 konnte nicht angelegt werden.").arg(path));
    // canonicalFilePath resolves links and returns an empty string for a path that does not exist.
    // The base is resolved as well, so a link above or at the base is accepted.
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
    // For base /data/u, tenant 3 and document 12 the result must be /data/u/tenant_3/doc_12. Were
    // doc_12 a link to another place, its canonical path would differ and the call would fail.
    if (canonicalBase.isEmpty() || canonical != canonicalBase + QLatin1Char('/') +
                                                    tenantFolderName(tenantId) + QLatin1Char('/') +
                                                    documentFolderName(documentId))
        return R::fail(QStringLiteral("Ordner %1 liegt nicht im Dokumentspeicher.").arg(path));
    return R::ok(canonical);
}

// A name may be joined to its folder: one plain segment, no link.
Status checkEntry(const QString& folder, const QString& name) {
    if (name.isEmpty() || name == u"." || name == u".." || name.contains(QLatin1Char('/')) ||
        name.contains(QLatin1Char('\\')))
        return fail(QStringLiteral("Ungültiger Dateiname: %1").arg(name));
    // A name that does not exist yet passes, since neither test holds for it; that is the normal
    // case for a new copy.
    const QFileInfo info(QDir(folder).filePath(name));
    if (info.isSymLink() || info.isDir())
        return fail(QStringLiteral("%1 ist keine gewöhnliche Datei.").arg(info.filePath()));
    // Compares where the joined path really lies with the folder, independently of how the name is
    // spelt.
    if (QFileInfo(info.absolutePath()).canonicalFilePath() != QFileInfo(folder).canonicalFilePath())
        return fail(QStringLiteral("%1 liegt nicht im Dokumentordner.").arg(info.filePath()));
    return Status::ok({});
}

bool isContentFile(const QFileInfo& info) {
    const QString name = info.fileName();
    // isFile follows links, hence the separate link test. Names starting with ~$ are the owner
    // files Office puts beside an open document; the leading dot covers our staging files.
    return info.isFile() && !info.isSymLink() && name != metadataName() &&
           !name.startsWith(QStringLiteral("~$")) && !name.startsWith(QLatin1Char('.'));
}

// Content files of the folder, newest first; a file whose time cannot be
// read sorts last.
QList<QFileInfo> contentFiles(const QString& folder) {
    QList<QFileInfo> files;
    // Hidden and system entries are listed so that a copy carrying such an attribute still counts
    // as content. isContentFile then drops the names that start with a dot.
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (isContentFile(entry))
            files.append(entry);
    }
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        // A valid time sorts before an invalid one, and two invalid times compare as equal. The
        // sort needs such a consistent order; being stable, it leaves equals as they were listed.
        if (!ta.isValid() || !tb.isValid())
            return ta.isValid() && !tb.isValid();
        return ta > tb;
    });
    return files;
}

// The file of the record's name when present, else the newest content file.
std::optional<QString> workingCopyIn(const QString& folder, const QString& fileName) {
    // The record's name wins even over a newer file. The fallback still finds the copy when the
    // record was renamed in the meantime and the file on disk has the old name.
    const QFileInfo named(QDir(folder).filePath(fileName));
    if (named.isFile() && !named.isSymLink())
        return named.filePath();
    const QList<QFileInfo> files = contentFiles(folder);
    if (files.isEmpty())
        return std::nullopt;
    return files.first().filePath();
}

Result<std::optional<LocalDocumentMetadata>> readMetadataIn(const QString& folder) {
    using R = Result<std::optional<LocalDocumentMetadata>>;
    QFile file(QDir(folder).filePath(metadataName()));
    // No record is a normal result and comes back as an empty optional. A record that cannot be
    // read or parsed is a failure, so callers can tell never synchronised from damaged.
    if (!file.exists())
        return R::ok(std::nullopt);
    if (!file.open(QIODevice::ReadOnly))
        return R::fail(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    Result<LocalDocumentMetadata> metadata = LocalDocumentMetadata::fromJsonBytes(file.readAll());
    if (!metadata)
        return R::fail(metadata.failure());
    return R::ok(std::move(metadata).value());
}

// Replaces target by source, atomically where the file system allows.
Status renameOver(const QString& source, const QString& target) {
    // std::filesystem::rename replaces an existing file, which QFile::rename refuses to do. The
    // error_code form reports failures without throwing, and UTF-16 paths keep umlauts intact on
    // Windows.
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        return fail(QStringLiteral("%1 konnte nicht ersetzt werden: %2")
                        .arg(target, QString::fromStdString(error.message())));
    return Status::ok({});
}

// Writes a hidden staging file beside the target through QSaveFile, every
// step checked, with the content's hash. Nothing is left on failure.
struct Staged {
    // The finished staging file. Whoever receives it must rename it to its target or remove it.
    QString path;
    // Hex SHA-256 of the bytes written, in the same form as hashFile returns, so the two can be
    // compared as strings.
    QString hash;
};
using ByteSource = std::function<bool(QSaveFile& out, QCryptographicHash& hash, QString* error)>;

// The source writes the content and feeds the digest in the same pass, so the hash describes
// exactly what was written and the file need not be read again.
Result<Staged> stage(const QString& folder, const QString& name, const ByteSource& write) {
    using R = Result<Staged>;
    // For report.docx this is .orv-part-report.docx in the same folder. Being in the same folder
    // keeps the later rename within one file system.
    const QString path = QDir(folder).filePath(stagingPrefix + name);
    if (Status ok = checkEntry(folder, stagingPrefix + name); !ok)
        return R::fail(ok.failure());
    // QSaveFile writes to a temporary file of its own and gives it this path on commit, so a
    // half-written staging file does not appear under the staging name.
    QSaveFile out(path);
    QCryptographicHash hash(QCryptographicHash::Sha256);
    QString error;
    if (!out.open(QIODevice::WriteOnly))
        return R::fail(QStringLiteral("%1: %2").arg(path, out.errorString()));
    if (!write(out, hash, &error)) {
        out.cancelWriting();
        // A source that fails while reading sets its own message. An empty one means the write
        // failed, and the output file knows the reason.
        return R::fail(error.isEmpty() ? QStringLiteral("%1: %2").arg(path, out.errorString()) : error);
    }
    // commit also reports write errors that came up earlier, such as a full disk noticed on
    // flushing.
    if (!out.commit())
        return R::fail(QStringLiteral("%1: %2").arg(path, out.errorString()));
    return R::ok(Staged{path, QString::fromLatin1(hash.result().toHex())});
}

ByteSource bytesSource(const QByteArray& bytes) {
    // Holds the array by reference, so the array must live until the source has run. The callers
    // here keep it in a local variable or in the job's own capture.
    return [&bytes](QSaveFile& out, QCryptographicHash& hash, QString*) {
        hash.addData(bytes);
        // A short write counts as failure, and stage then discards the output.
        return out.write(bytes) == bytes.size();
    };
}

ByteSource fileSource(const QString& sourcePath) {
    // The path is captured by value and the file opened only when the source runs, which is inside
    // the worker's job.
    return [sourcePath](QSaveFile& out, QCryptographicHash& hash, QString* error) {
        QFile in(sourcePath);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: %2").arg(sourcePath, in.errorString());
            return false;
        }
        QByteArray buffer(chunkSize, Qt::Uninitialized);
        qint64 read = 0;
        while ((read = in.read(buffer.data(), chunkSize)) > 0) {
            // Only the first read bytes of the buffer are valid. A file of 2.5 MiB gives two full
            // pieces and one half-filled, then a read of 0 ends the loop.
            hash.addData(QByteArrayView(buffer.constData(), read));
            if (out.write(buffer.constData(), read) != read)
                return false;
        }
        // The loop ends alike at the end of the file and on an error, so both are told apart here;
        // otherwise a truncated copy would pass as complete.
        if (read < 0 || in.error() != QFileDevice::NoError) {
            *error = QStringLiteral("%1: %2").arg(sourcePath, in.errorString());
            return false;
        }
        return true;
    };
}

Status writeMetadataIn(const QString& folder, const LocalDocumentMetadata& metadata) {
    const QByteArray bytes = metadata.toJsonBytes();
    Result<Staged> staged = stage(folder, metadataName(), bytesSource(bytes));
    if (!staged)
        return Status::fail(staged.failure());
    Status moved = renameOver(staged.value().path, QDir(folder).filePath(metadataName()));
    // A failed rename leaves the previous record in place, and the staged one is removed so that
    // it does not linger.
    if (!moved)
        QFile::remove(staged.value().path);
    return moved;
}

// Whether every content file of the folder equals the synchronised
// content; the first that does not (or any, without a synchronised hash)
// is named in the failure.
Status checkAllSynced(const QString& folder, const std::optional<LocalDocumentMetadata>& metadata,
                      FileHashMemo* memo = nullptr) {
    // Looks at all content files and not just the working copy, because the callers go on to
    // remove or replace them all. A folder without content files passes, with or without a record.
    for (const QFileInfo& file : contentFiles(folder)) {
        if (!metadata || !metadata->localSyncedHash)
            return fail(
                QStringLiteral("Die Arbeitskopie %1 hat keinen Synchronisationsstand; sie bleibt erhalten.")
                    .arg(file.fileName()));
        Result<QString> hash = LocalDocumentManager::hashFile(file.filePath(), memo);
        if (!hash)
            return Status::fail(hash.failure());
        // The comparison is by content: a file saved again without a change still counts as
        // synchronised, whatever its time.
        if (hash.value() != *metadata->localSyncedHash)
            return fail(
                QStringLiteral("Die Arbeitskopie %1 enthält ungesicherte Änderungen; sie bleibt erhalten.")
                    .arg(file.fileName()));
    }
    return Status::ok({});
}

// Both new files are staged before either target is touched. A failure up to that point, such as
// an unreadable source or a full disk, leaves the old copy and its record as they were.
Result<QString> saveInFolder(const Place& place, const ByteSource& source,
                             std::optional<AppInstant> serverChangedAtUtc) {
    using R = Result<QString>;
    Result<QString> folder = ensureFolder(place.base, place.tenantId, place.documentId);
    if (!folder)
        return folder;
    const QString dir = folder.value();
    if (Status ok = checkEntry(dir, place.fileName); !ok)
        return R::fail(ok.failure());
    Result<std::optional<LocalDocumentMetadata>> previous = readMetadataIn(dir);
    // Without a readable record it cannot be told whether the present copy holds edits, so a
    // damaged one stops the save.
    if (!previous)
        return R::fail(previous.failure());
    // Nothing that holds edits is replaced or removed.
    if (Status synced = checkAllSynced(dir, previous.value()); !synced)
        return R::fail(synced.failure());

    Result<Staged> bytes = stage(dir, place.fileName, source);
    if (!bytes)
        return R::fail(bytes.failure());
    const QString target = QDir(dir).filePath(place.fileName);

    // Starts from an empty record; nothing of the previous one is carried over.
    LocalDocumentMetadata metadata;
    metadata.tenantId = place.tenantId;
    metadata.documentId = place.documentId;
    metadata.serverChangedAtUtc = serverChangedAtUtc;
    // A rename keeps the time, so the staged file's time is the copy's.
    const QDateTime modified = QFileInfo(bytes.value().path).lastModified();
    if (modified.isValid())
        metadata.localChangedAtUtc = AppInstant::fromDateTime(modified);
    // The hash just written becomes the synchronised state, so the copy reads as unchanged until
    // its content differs.
    metadata.localSyncedHash = bytes.value().hash;
    const QByteArray json = metadata.toJsonBytes();
    Result<Staged> meta = stage(dir, metadataName(), bytesSource(json));
    if (!meta) {
        // The content is already staged at this point and has to go too, or it would stay behind
        // in the folder.
        QFile::remove(bytes.value().path);
        return R::fail(meta.failure());
    }
    // The content goes before its record. In the reverse order a failure in between would leave
    // the old content beside a record claiming the new server time.
    if (Status moved = renameOver(bytes.value().path, target); !moved) {
        QFile::remove(bytes.value().path);
        QFile::remove(meta.value().path);
        return R::fail(moved.failure());
    }
    // The replaced content equalled a server version, so a failure here
    // loses nothing: the copy merely reads as changed.
    if (Status moved = renameOver(meta.value().path, QDir(dir).filePath(metadataName())); !moved) {
        QFile::remove(meta.value().path);
        return R::fail(moved.failure());
    }
    // Other files were checked above to hold only synchronised content.
    for (const QFileInfo& file : contentFiles(dir)) {
        // Removes copies under former names. If the document was a.txt and is now b.txt, a.txt is
        // deleted once b.txt and its record are in place, so one working copy remains.
        if (file.fileName() != place.fileName && !QFile::remove(file.filePath()))
            return R::fail(QStringLiteral("%1 konnte nicht gelöscht werden.").arg(file.filePath()));
    }
    return R::ok(target);
}

// Removes the whole folder, sync record included, and checks nothing itself; whether edits may be
// lost is for the caller to decide first.
Status removeFolder(const QString& folder) {
    if (!QDir(folder).removeRecursively())
        return fail(QStringLiteral("Ordner %1 konnte nicht gelöscht werden.").arg(folder));
    return Status::ok({});
}

DocumentSyncState stateOf(bool locallyChanged, bool serverNewer) {
    // The combined case comes first, since either of the single tests below would match it as
    // well.
    if (locallyChanged && serverNewer)
        return DocumentSyncState::conflict;
    if (locallyChanged)
        return DocumentSyncState::localNewer;
    if (serverNewer)
        return DocumentSyncState::serverNewer;
    return DocumentSyncState::synced;
}

Result<DocumentSyncInfo> syncInfoIn(const Place& place, std::optional<AppInstant> serverChangedAtUtc,
                                    FileHashMemo* memo) {
    using R = Result<DocumentSyncInfo>;
    // Even a mere query creates the document's folder when it is missing, because ensureFolder
    // does.
    Result<QString> folder = ensureFolder(place.base, place.tenantId, place.documentId);
    if (!folder)
        return R::fail(folder.failure());
    const std::optional<QString> file = workingCopyIn(folder.value(), place.fileName);
    // Without a file the first value is false; the state beside it then describes no copy.
    if (!file)
        return R::ok({false, DocumentSyncState::synced});
    Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(folder.value());
    if (!metadata)
        return R::fail(metadata.failure());
    // Nothing shows that a copy without a record ever matched the server, so it counts as locally
    // changed.
    if (!metadata.value())
        return R::ok({true, DocumentSyncState::localNewer});
    const LocalDocumentMetadata& recorded = *metadata.value();
    // A record without a hash gives no basis for comparison, so the copy counts as changed and is
    // not hashed at all.
    bool locallyChanged = !recorded.localSyncedHash;
    if (!locallyChanged) {
        Result<QString> hash = LocalDocumentManager::hashFile(*file, memo);
        if (!hash)
            return R::fail(hash.failure());
        locallyChanged = hash.value() != *recorded.localSyncedHash;
    }
    // Both times must be known and the server's strictly later. With 10:00 recorded, a server time
    // of 10:00 is not newer and 10:05 is; if the copy was edited as well, the latter makes a
    // conflict.
    const bool serverNewer = serverChangedAtUtc && recorded.serverChangedAtUtc &&
                             *serverChangedAtUtc > *recorded.serverChangedAtUtc;
    return R::ok({true, stateOf(locallyChanged, serverNewer)});
}

Result<LocalDocumentManager::Scan> scanIn(const QString& base, qint64 tenantId) {
    using R = Result<LocalDocumentManager::Scan>;
    LocalDocumentManager::Scan scan;
    const QDir tenant(QDir(base).filePath(tenantFolderName(tenantId)));
    // A tenant without a folder has no copies yet, which gives an empty scan and not a failure.
    if (!tenant.exists())
        return R::ok(std::move(scan));
    const QFileInfoList folders = tenant.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : folders) {
        const QString name = entry.fileName();
        if (!name.startsWith(QStringLiteral("doc_")) || entry.isSymLink())
            continue;
        bool ok = false;
        const qint64 documentId = name.mid(4).toLongLong(&ok);
        // Folders that merely resemble ours are passed over: doc_12 gives 12, while doc_x does not
        // parse and doc_0 is below the first valid id.
        if (!ok || documentId < 1)
            continue;
        const QString folder = entry.filePath();
        Result<std::optional<LocalDocumentMetadata>> read = readMetadataIn(folder);
        // A record that cannot be read is treated like a missing one, so the copy is still listed,
        // as locally changed, and does not vanish from the scan.
        const std::optional<LocalDocumentMetadata> metadata = read ? read.value() : std::nullopt;
        const QList<QFileInfo> files = contentFiles(folder);
        // A folder may hold no copy at all, for instance when a query created it; such a folder
        // yields no item.
        if (files.isEmpty())
            continue;
        // The newest content file stands for the document. Its hash goes into the memo that
        // travels with the scan; a file that cannot be hashed ends the whole scan with a failure.
        Result<QString> hash = LocalDocumentManager::hashFile(files.first().filePath(), &scan.memo);
        if (!hash)
            return R::fail(hash.failure());
        // The server's current time is unknown here, so the scan tells just synchronised from
        // locally changed; judgeScan finds the newer and conflicting cases. A record without a
        // server time does not count as synchronised.
        const bool synced = metadata && metadata->serverChangedAtUtc && metadata->localSyncedHash &&
                            *metadata->localSyncedHash == hash.value();
        DocumentSyncItem item;
        item.tenantId = tenantId;
        item.documentId = documentId;
        item.file = files.first().filePath();
        item.metadata = metadata;
        item.state = synced ? DocumentSyncState::synced : DocumentSyncState::localNewer;
        scan.items.append(std::move(item));
    }
    return R::ok(std::move(scan));
}

} // namespace

LocalDocumentManager::LocalDocumentManager(LocalDocumentStoreConfig config) : m_config(std::move(config)) {}

Result<QString> LocalDocumentManager::baseDirectory() const {
    // Asked on each call and not remembered, so after a change of user the next call works in the
    // new user's directory. A missing callback counts as nobody signed in.
    const std::optional<int> user = m_config.userId ? m_config.userId() : std::nullopt;
    if (!user || *user <= 0)
        return Result<QString>::fail(
            QStringLiteral("Kein angemeldeter Benutzer: Arbeitskopien nicht verfügbar."));
    Result<QString> root = DocumentPathHelper::getLocalDocumentsDirectory(m_config.applicationSupportRoot);
    if (!root)
        return root;
    // User 42 gets test/user_42 below the root on a test server and prod/user_42 otherwise, so
    // equal ids from the two servers do not meet in one folder.
    const QString base =
        QDir(root.value())
            .filePath((m_config.testServer ? QStringLiteral("test") : QStringLiteral("prod")) +
                      QStringLiteral("/user_%1").arg(*user));
    if (!QDir().mkpath(base))
        return Result<QString>::fail(QStringLiteral("Ordner %1 konnte nicht angelegt werden.").arg(base));
    return Result<QString>::ok(base);
}

namespace {

// Called before the job starts, because baseDirectory asks the session for the user. A failure is
// returned as a value, which the jobs take along and report through done.
Result<Place> placeOf(const LocalDocumentManager& manager, const DocumentModel& document) {
    Result<QString> base = manager.baseDirectory();
    if (!base)
        return Result<Place>::fail(base.failure());
    return Result<Place>::ok(Place{base.value(), document.documentTenantId, document.id,
                                   DocumentPathHelper::buildFileName(document.name, document.ext)});
}

} // namespace

Result<QString> LocalDocumentManager::documentDirectory(const DocumentModel& document) const {
    Result<QString> base = baseDirectory();
    if (!base)
        return base;
    return ensureFolder(base.value(), document.documentTenantId, document.id);
}

Result<QString> LocalDocumentManager::getDocumentFile(const DocumentModel& document) const {
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return folder;
    // Gives the path the copy should have, whether or not a file is there; getIfExists is the one
    // that looks on disk.
    return Result<QString>::ok(
        QDir(folder.value()).filePath(DocumentPathHelper::buildFileName(document.name, document.ext)));
}

Result<std::optional<QString>> LocalDocumentManager::getIfExists(const DocumentModel& document) const {
    using R = Result<std::optional<QString>>;
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return R::fail(folder.failure());
    // May return a file of another name than the record's, since workingCopyIn falls back to the
    // newest content file.
    return R::ok(
        workingCopyIn(folder.value(), DocumentPathHelper::buildFileName(document.name, document.ext)));
}

Result<std::optional<QString>>
LocalDocumentManager::getDocumentDirectory(const DocumentModel& document) const {
    using R = Result<std::optional<QString>>;
    Result<std::optional<QString>> file = getIfExists(document);
    // Hands on a failure as well as the empty result. The document's folder may exist even so;
    // without a copy in it, none is reported.
    if (!file || !file.value())
        return file;
    return R::ok(QFileInfo(*file.value()).absolutePath());
}

Result<std::optional<LocalDocumentMetadata>>
LocalDocumentManager::readMetadata(const DocumentModel& document) const {
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return Result<std::optional<LocalDocumentMetadata>>::fail(folder.failure());
    return readMetadataIn(folder.value());
}

Status LocalDocumentManager::saveMetadata(const DocumentModel& document,
                                          const LocalDocumentMetadata& metadata) const {
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return Status::fail(folder.failure());
    // Replaces the record as a whole and runs on the calling thread. Fields the caller leaves
    // empty are not filled in from the previous record.
    return writeMetadataIn(folder.value(), metadata);
}

void LocalDocumentManager::saveDocument(const DocumentModel& document, QByteArray bytes,
                                        std::optional<AppInstant> serverChangedAtUtc, QObject* context,
                                        Callback<Result<QString>> done) const {
    Result<Place> place = placeOf(*this, document);
    // The job owns the bytes through its capture, which keeps them alive while bytesSource refers
    // to them.
    runFileJob<Result<QString>>(
        context,
        [place, bytes = std::move(bytes), serverChangedAtUtc] {
            if (!place)
                return Result<QString>::fail(place.failure());
            return saveInFolder(place.value(), bytesSource(bytes), serverChangedAtUtc);
        },
        std::move(done));
}

void LocalDocumentManager::saveDocumentFromFile(const DocumentModel& document, const QString& sourcePath,
                                                std::optional<AppInstant> serverChangedAtUtc,
                                                QObject* context, Callback<Result<QString>> done) const {
    Result<Place> place = placeOf(*this, document);
    // The source file is opened when the job runs, not during this call, so the caller must leave
    // it in place until done has been called.
    runFileJob<Result<QString>>(
        context,
        [place, sourcePath, serverChangedAtUtc] {
            if (!place)
                return Result<QString>::fail(place.failure());
            return saveInFolder(place.value(), fileSource(sourcePath), serverChangedAtUtc);
        },
        std::move(done));
}

Status LocalDocumentManager::deleteDocument(const DocumentModel& document) const {
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return Status::fail(folder.failure());
    // Removes the copy without comparing it with the synchronised state, so local edits go too.
    // Use deleteIfSynced where they must be kept.
    return removeFolder(folder.value());
}

void LocalDocumentManager::deleteIfSynced(const DocumentModel& document, QObject* context,
                                          Callback<Status> done) const {
    Result<Place> place = placeOf(*this, document);
    // The record is read, the copy compared and the folder removed within one job, so the decision
    // rests on what is on disk at that time and not when the call was made.
    runFileJob<Status>(
        context,
        [place] {
            if (!place)
                return Status::fail(place.failure());
            Result<QString> folder =
                ensureFolder(place.value().base, place.value().tenantId, place.value().documentId);
            if (!folder)
                return Status::fail(folder.failure());
            Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(folder.value());
            if (!metadata)
                return Status::fail(metadata.failure());
            // A copy without a record or with a different hash is refused. A folder that holds no
            // content file passes and is removed.
            if (Status synced = checkAllSynced(folder.value(), metadata.value()); !synced)
                return synced;
            return removeFolder(folder.value());
        },
        std::move(done));
}

void LocalDocumentManager::renameLocalDocument(const DocumentModel& oldDocument,
                                               const DocumentModel& newDocument, QObject* context,
                                               Callback<Status> done) const {
    // Both places are resolved up front, and the job reports the old one's failure first when
    // neither is available.
    Result<Place> from = placeOf(*this, oldDocument);
    Result<Place> to = placeOf(*this, newDocument);
    runFileJob<Status>(
        context,
        [from, to]() -> Status {
            if (!from || !to)
                return Status::fail(!from ? from.failure() : to.failure());
            Result<QString> source =
                ensureFolder(from.value().base, from.value().tenantId, from.value().documentId);
            if (!source)
                return Status::fail(source.failure());
            const std::optional<QString> copy = workingCopyIn(source.value(), from.value().fileName);
            // Without a local copy there is nothing to rename, which counts as success.
            if (!copy)
                return Status::ok({});
            Result<QString> folder =
                ensureFolder(to.value().base, to.value().tenantId, to.value().documentId);
            if (!folder)
                return Status::fail(folder.failure());
            const QString dir = folder.value();
            const QString name = to.value().fileName;
            const QString target = QDir(dir).filePath(name);
            if (Status ok = checkEntry(dir, name); !ok)
                return ok;
            // Both paths are joined to a canonical folder, so comparing them as text is enough to
            // see that the copy already has its name.
            if (target == *copy)
                return Status::ok({});
            // Another file under exactly that name (listing tells it apart
            // from the same file seen through a file system that ignores
            // letter case): replaced only when it holds nothing unsynchronised.
            if (QDir(dir).entryList(QDir::Files | QDir::Hidden).contains(name)) {
                Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(dir);
                if (!metadata)
                    return Status::fail(metadata.failure());
                Result<QString> hash = LocalDocumentManager::hashFile(target);
                if (!hash)
                    return Status::fail(hash.failure());
                // An absent hash compares unequal to a present one, so a record without a hash
                // also counts as holding edits and the rename is refused.
                if (!metadata.value() || metadata.value()->localSyncedHash != hash.value())
                    return fail(
                        QStringLiteral("%1 enthält ungesicherte Änderungen; die Umbenennung unterbleibt.")
                            .arg(target));
                if (!QFile::remove(target))
                    return fail(QStringLiteral("%1 konnte nicht gelöscht werden.").arg(target));
                // The name is free now and known to belong to another file, so the detour through
                // a staging name is not needed.
                return renameOver(*copy, target);
            }
            // Through a temporary name, so that a change of letter case alone
            // also works where the file system ignores it.
            const QString staging = QDir(dir).filePath(stagingPrefix + name);
            if (Status ok = checkEntry(dir, stagingPrefix + name); !ok)
                return ok;
            // From Report.docx to report.docx the copy is first called .orv-part-report.docx and
            // then report.docx. The stored hash stays right, as it covers the content and not the
            // name.
            if (Status moved = renameOver(*copy, staging); !moved)
                return moved;
            if (Status moved = renameOver(staging, target); !moved) {
                // Tries to put the copy back under its old name. The staging name starts with a
                // dot, so left there the copy would be invisible to contentFiles. The first
                // failure is the one reported.
                renameOver(staging, *copy);
                return moved;
            }
            return Status::ok({});
        },
        std::move(done));
}

Status LocalDocumentManager::deleteByDocumentId(int tenantId, int documentId) const {
    Result<QString> base = baseDirectory();
    if (!base)
        return Status::fail(base.failure());
    const QString path =
        QDir(base.value())
            .filePath(tenantFolderName(tenantId) + QLatin1Char('/') + documentFolderName(documentId));
    // Tested first because ensureFolder would create the missing folder just to have it removed.
    // Deleting a document without a folder succeeds.
    if (!QFileInfo::exists(path))
        return Status::ok({});
    Result<QString> folder = ensureFolder(base.value(), tenantId, documentId);
    if (!folder)
        return Status::fail(folder.failure());
    // The content is not compared with the record, so edits in the copy are removed along with it.
    return removeFolder(folder.value());
}

Result<QString> LocalDocumentManager::hashFile(const QString& path, FileHashMemo* memo) {
    const QFileInfo info(path);
    // Size and time are taken before the content is read. If a write during the read alters either
    // of them, the stored entry no longer matches and the next lookup hashes again.
    const qint64 size = info.size();
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    if (memo) {
        const auto found = memo->entries.constFind(path);
        // An entry counts only while size and time are both unchanged. With 500 bytes remembered
        // and 501 found, the file is read again, as it is when only its time differs.
        if (found != memo->entries.constEnd() && found->size == size && found->modifiedMs == modified)
            return Result<QString>::ok(found->hash);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QString>::fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    QCryptographicHash hash(QCryptographicHash::Sha256);
    // One buffer for the whole file: a fresh allocation per chunk costs
    // more than the digest on large files.
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    qint64 read = 0;
    while ((read = file.read(buffer.data(), chunkSize)) > 0)
        hash.addData(QByteArrayView(buffer.constData(), read));
    if (read < 0 || file.error() != QFileDevice::NoError)
        return Result<QString>::fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QString hex = QString::fromLatin1(hash.result().toHex());
    // Reached only after a complete read, so a failed one leaves the memo as it was. An outdated
    // entry for the path is overwritten.
    if (memo)
        memo->entries.insert(path, {size, modified, hex});
    return Result<QString>::ok(hex);
}

void LocalDocumentManager::fileHash(const QString& path, QObject* context,
                                    Callback<Result<QString>> done) const {
    runFileJob<Result<QString>>(
        context, [path] { return hashFile(path); }, std::move(done));
}

void LocalDocumentManager::getSyncInfo(const DocumentModel& document,
                                       std::optional<AppInstant> serverChangedAtUtc, QObject* context,
                                       Callback<Result<DocumentSyncInfo>> done) const {
    Result<Place> place = placeOf(*this, document);
    runFileJob<Result<DocumentSyncInfo>>(
        context,
        [place, serverChangedAtUtc] {
            if (!place)
                return Result<DocumentSyncInfo>::fail(place.failure());
            // No memo here either: a single query hashes the copy afresh. Without a server time
            // the result can be synced or localNewer but not serverNewer or conflict.
            return syncInfoIn(place.value(), serverChangedAtUtc, nullptr);
        },
        std::move(done));
}

void LocalDocumentManager::scanTenant(int tenantId, QObject* context, Callback<Result<Scan>> done) const {
    // Resolved on the calling thread, as in placeOf; the job gets either the path or the failure
    // to report.
    Result<QString> base = baseDirectory();
    runFileJob<Result<Scan>>(
        context,
        [base, tenantId] {
            if (!base)
                return Result<Scan>::fail(base.failure());
            return scanIn(base.value(), tenantId);
        },
        std::move(done));
}

void LocalDocumentManager::findLocalSyncItems(int tenantId, QObject* context,
                                              Callback<Result<QList<DocumentSyncItem>>> done) const {
    // For callers that need just the items. The memo ends with the scan, so a later judgeScan
    // needs the result of scanTenant instead.
    scanTenant(tenantId, context, [done = std::move(done)](Result<Scan> scan) {
        if (!scan)
            done(Result<QList<DocumentSyncItem>>::fail(scan.failure()));
        else
            done(Result<QList<DocumentSyncItem>>::ok(std::move(scan).value().items));
    });
}

void LocalDocumentManager::judgeScan(std::shared_ptr<Scan> scan, QHash<qint64, DocumentModel> records,
                                     QObject* context, Callback<Judged> done) const {
    Result<QString> base = baseDirectory();
    // The job writes to the memo inside the shared scan, so the caller must not use the scan again
    // until done has been called.
    runFileJob<Judged>(
        context,
        [base, scan = std::move(scan), records = std::move(records)] {
            Judged judged;
            for (const DocumentSyncItem& scanned : scan->items) {
                const auto record = records.constFind(scanned.documentId);
                // A copy without a record in the given map keeps the state the scan found, and
                // nothing is compared for it.
                if (record == records.constEnd()) {
                    judged.items.append(scanned);
                    continue;
                }
                const DocumentModel& document = *record;
                std::optional<QDateTime> changed = document.updatedAtUtc();
                // A document that has not been updated since its creation may have no update time;
                // its creation time stands in. With neither, the server cannot count as newer.
                if (!changed)
                    changed = document.createdAtUtc();
                std::optional<AppInstant> serverTime;
                if (changed)
                    serverTime.emplace(AppInstant::fromDateTime(*changed));
                DocumentSyncItem item = scanned;
                item.document = document;
                item.folderPath = std::nullopt;
                // Judged under the record's present name, so a different file from the scanned one
                // may be compared. Through the memo, a file whose path, size and time are
                // unchanged is not read a second time.
                Result<DocumentSyncInfo> info =
                    base ? syncInfoIn(Place{base.value(), scanned.tenantId, scanned.documentId,
                                            DocumentPathHelper::buildFileName(document.name, document.ext)},
                                      serverTime, &scan->memo)
                         : Result<DocumentSyncInfo>::fail(base.failure());
                // Only the state is taken over; the file path and the stored record remain those
                // of the scan.
                if (info) {
                    item.state = info.value().state;
                } else {
                    // The copy is kept and offered as changed: a damaged sync
                    // record must not hide it.
                    item.state = DocumentSyncState::localNewer;
                    // One document's failure becomes a warning and the loop goes on, so the others
                    // are still judged.
                    judged.warnings.append(
                        QStringLiteral("Dokument %1: %2").arg(scanned.documentId).arg(info.errorMessage()));
                }
                judged.items.append(std::move(item));
            }
            return judged;
        },
        std::move(done));
}

const Provider<LocalDocumentManager> localDocumentManagerProvider{
    QStringLiteral("localDocumentManagerProvider"), [](AppScope& scope) {
        // The callback below keeps this reference, so the session manager has to outlive the
        // document manager.
        const SessionManager& session = scope.read(sessionManagerProvider);
        LocalDocumentStoreConfig config;
        config.applicationSupportRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        config.testServer = AppEnv::isTestServer();
        // Reads the session at the time of each call. No session value, or a user id of 0 or less,
        // counts as signed out, and baseDirectory then fails.
        config.userId = [&session]() -> std::optional<int> {
            const std::optional<SessionModel> model = session.state().valueOrNull();
            if (!model || model->userId <= 0)
                return std::nullopt;
            return model->userId;
        };
        return std::make_unique<LocalDocumentManager>(std::move(config));
    }};

} // namespace orv
