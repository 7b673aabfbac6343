#include "modules/document/services/working_copy/local_document_manager.h"

#include <algorithm>
#include <filesystem>
#include <mutex>
#include <system_error>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSaveFile>
#include <QStandardPaths>

#include "core/config/app_environment.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/utils/sha256.h"
#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/working_copy/file_job.h"
#include "modules/document/services/working_copy/file_signature.h"

namespace orv {

// One lock per document folder. An operation that changes files holds it
// from its check to its last step; the repair of leftovers runs only under
// it, so that a download's staged bytes are never taken for a leftover
// while the download is still under way.
struct WorkingCopyFolderLocks {
    std::mutex mutex;
    QHash<QString, std::weak_ptr<std::mutex>> folders;

    std::shared_ptr<std::mutex> of(const QString& folder) {
        const std::lock_guard<std::mutex> guard(mutex);
        std::shared_ptr<std::mutex> lock = folders.value(folder).lock();
        if (!lock) {
            folders.removeIf([](const auto& entry) { return entry.value().expired(); });
            lock = std::make_shared<std::mutex>();
            folders.insert(folder, lock);
        }
        return lock;
    }
};

namespace {

// The lock of a folder, held while this lives. A try that finds the folder
// busy holds nothing.
class FolderLock {
public:
    FolderLock(const std::shared_ptr<WorkingCopyFolderLocks>& locks, const QString& folder, bool wait)
        : m_mutex(locks ? locks->of(folder) : nullptr) {
        if (!m_mutex)
            return;
        m_lock = wait ? std::unique_lock<std::mutex>(*m_mutex)
                      : std::unique_lock<std::mutex>(*m_mutex, std::try_to_lock);
    }
    bool held() const { return !m_mutex || m_lock.owns_lock(); }

private:
    std::shared_ptr<std::mutex> m_mutex;
    std::unique_lock<std::mutex> m_lock;
};

} // namespace

namespace {

// Our own staging files: hidden, so neither the scan nor an editor takes
// them for a working copy. They only ever hold what the server sent or a
// sync record, so a leftover goes.
const QString stagingPrefix = QStringLiteral(".orv-stage-");
// A working copy moved aside by a rename. It holds the user's content, so
// a leftover is given its name back, never overwritten or removed.
const QString parkingPrefix = QStringLiteral(".orv-part-");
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
QString documentFolderName(qint64 documentId) {
    return QStringLiteral("doc_%1").arg(documentId);
}

// Where a record's folder and file are, decided on the UI thread and handed
// to the worker as plain values.
struct Place {
    QString base;
    qint64 tenantId = 0;
    qint64 documentId = 0;
    QString fileName;
    WorkingCopyStepHook hook;
    std::shared_ptr<WorkingCopyFolderLocks> locks;
};

// Whether the operation goes on after the step.
bool stepDone(const WorkingCopyStepHook& hook, WorkingCopyStep step, const QString& folder) {
    return !hook || hook(step, folder);
}
Status stopped(WorkingCopyStep step) {
    return fail(QStringLiteral("Abgebrochen nach Schritt %1.").arg(workingCopyStepName(step)));
}

// The document folder, created when missing, after proving that it is
// exactly base/tenant_<t>/doc_<d> with no link on the way.
Result<QString> ensureFolder(const QString& base, qint64 tenantId, qint64 documentId) {
    using R = Result<QString>;
    if (tenantId <= 0 || documentId <= 0)
        return R::fail(QStringLiteral("Ungültige Dokument- oder Mandanten-ID."));
    const QString path =
        QDir(base).filePath(tenantFolderName(tenantId) + QLatin1Char('/') + documentFolderName(documentId));
    if (!QDir().mkpath(path))
        return R::fail(QStringLiteral("Ordner %1 konnte nicht angelegt werden.").arg(path));
    const QString canonicalBase = QFileInfo(base).canonicalFilePath();
    const QString canonical = QFileInfo(path).canonicalFilePath();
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
    const QFileInfo info(QDir(folder).filePath(name));
    if (info.isSymLink() || info.isDir())
        return fail(QStringLiteral("%1 ist keine gewöhnliche Datei.").arg(info.filePath()));
    if (QFileInfo(info.absolutePath()).canonicalFilePath() != QFileInfo(folder).canonicalFilePath())
        return fail(QStringLiteral("%1 liegt nicht im Dokumentordner.").arg(info.filePath()));
    return Status::ok({});
}

// Editors' lock files ("~$…") and hidden files are theirs; the store never
// names a copy so (file names are hardened against both).
bool isContentName(const QString& name) {
    return name != metadataName() && !name.startsWith(QStringLiteral("~$")) &&
           !name.startsWith(QLatin1Char('.'));
}

bool isContentFile(const QFileInfo& info) {
    return info.isFile() && !info.isSymLink() && isContentName(info.fileName());
}

// Content files of the folder, newest first; a file whose time cannot be
// read sorts last.
QList<QFileInfo> contentFiles(const QString& folder) {
    QList<QFileInfo> files;
    const QFileInfoList entries =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot);
    for (const QFileInfo& entry : entries) {
        if (isContentFile(entry))
            files.append(entry);
    }
    std::stable_sort(files.begin(), files.end(), [](const QFileInfo& a, const QFileInfo& b) {
        const QDateTime ta = a.lastModified();
        const QDateTime tb = b.lastModified();
        if (!ta.isValid() || !tb.isValid())
            return ta.isValid() && !tb.isValid();
        return ta > tb;
    });
    return files;
}

// The working copy: the file of the record's name, unless another content
// file of the same kind (extension) is newer. That one was saved last,
// typically by an editor that still holds the copy's name from before a
// rename, and it holds the latest edit. An editor's temporary file of
// another kind is never taken for it.
std::optional<QString> workingCopyIn(const QString& folder, const QString& fileName) {
    const QFileInfo named(QDir(folder).filePath(fileName));
    const QList<QFileInfo> files = contentFiles(folder);
    if (!named.isFile() || named.isSymLink())
        return files.isEmpty() ? std::nullopt : std::optional(files.first().filePath());
    for (const QFileInfo& file : files) {
        if (file.fileName() == fileName)
            break;
        if (file.suffix().compare(named.suffix(), Qt::CaseInsensitive) != 0)
            continue;
        const QDateTime newer = file.lastModified();
        if (newer.isValid() && newer > named.lastModified())
            return file.filePath();
    }
    return named.filePath();
}

Result<std::optional<LocalDocumentMetadata>> readMetadataFile(const QString& path) {
    using R = Result<std::optional<LocalDocumentMetadata>>;
    QFile file(path);
    if (!file.exists())
        return R::ok(std::nullopt);
    if (!file.open(QIODevice::ReadOnly))
        return R::fail(QStringLiteral("%1: %2").arg(file.fileName(), file.errorString()));
    Result<LocalDocumentMetadata> metadata = LocalDocumentMetadata::fromJsonBytes(file.readAll());
    if (!metadata)
        return R::fail(metadata.failure());
    return R::ok(std::move(metadata).value());
}

Result<std::optional<LocalDocumentMetadata>> readMetadataIn(const QString& folder) {
    return readMetadataFile(QDir(folder).filePath(metadataName()));
}

// Replaces target by source, atomically where the file system allows.
Status renameOver(const QString& source, const QString& target) {
    std::error_code error;
    std::filesystem::rename(std::filesystem::path(source.toStdU16String()),
                            std::filesystem::path(target.toStdU16String()), error);
    if (error)
        return fail(QStringLiteral("%1 konnte nicht ersetzt werden: %2")
                        .arg(target, QString::fromStdString(error.message())));
    return Status::ok({});
}

// Gives source the name target only while nothing has that name: a file
// that appears there meanwhile (an editor's save) is never replaced.
Status renameBeside(const QString& source, const QString& target) {
    if (!QFile::rename(source, target))
        return fail(QStringLiteral("%1 konnte nicht in %2 umbenannt werden.").arg(source, target));
    return Status::ok({});
}

// Writes a hidden staging file beside the target through QSaveFile, every
// step checked, with the content's hash. Nothing is left on failure.
struct Staged {
    QString path;
    QString hash;
};
using ByteSource = std::function<bool(QSaveFile& out, Sha256& hash, QString* error)>;

Result<Staged> stage(const QString& folder, const QString& name, const ByteSource& write) {
    using R = Result<Staged>;
    const QString path = QDir(folder).filePath(stagingPrefix + name);
    if (Status ok = checkEntry(folder, stagingPrefix + name); !ok)
        return R::fail(ok.failure());
    QSaveFile out(path);
    Sha256 hash;
    QString error;
    if (!out.open(QIODevice::WriteOnly))
        return R::fail(QStringLiteral("%1: %2").arg(path, out.errorString()));
    if (!write(out, hash, &error)) {
        out.cancelWriting();
        return R::fail(error.isEmpty() ? QStringLiteral("%1: %2").arg(path, out.errorString()) : error);
    }
    if (!out.commit())
        return R::fail(QStringLiteral("%1: %2").arg(path, out.errorString()));
    return R::ok(Staged{path, hash.hexResult()});
}

ByteSource bytesSource(const QByteArray& bytes) {
    return [&bytes](QSaveFile& out, Sha256& hash, QString*) {
        hash.addData(bytes);
        return out.write(bytes) == bytes.size();
    };
}

ByteSource fileSource(const QString& sourcePath) {
    return [sourcePath](QSaveFile& out, Sha256& hash, QString* error) {
        QFile in(sourcePath);
        if (!in.open(QIODevice::ReadOnly)) {
            *error = QStringLiteral("%1: %2").arg(sourcePath, in.errorString());
            return false;
        }
        QByteArray buffer(chunkSize, Qt::Uninitialized);
        qint64 read = 0;
        while ((read = in.read(buffer.data(), chunkSize)) > 0) {
            hash.addData(QByteArrayView(buffer.constData(), read));
            if (out.write(buffer.constData(), read) != read)
                return false;
        }
        if (read < 0 || in.error() != QFileDevice::NoError) {
            *error = QStringLiteral("%1: %2").arg(sourcePath, in.errorString());
            return false;
        }
        return true;
    };
}

// A finished download as the staged bytes: renamed beside the target
// when its hash is known and it is still the file that was hashed (and on
// the same volume), so its bytes are neither read nor written again;
// otherwise copied and hashed on the way. A renamed download is not forced
// to disk first (that would cost as much as the transfer): should a power
// cut lose its bytes, the copy no longer matches its sync record and reads
// as changed, so it is kept, never taken for synchronised content.
Result<Staged> stageDownload(const QString& folder, const QString& name,
                             const LocalDocumentManager::Download& download) {
    if (download.sha256 && FileSignature::of(download.path) == download.signature) {
        const QString path = QDir(folder).filePath(stagingPrefix + name);
        if (Status ok = checkEntry(folder, stagingPrefix + name); !ok)
            return Result<Staged>::fail(ok.failure());
        if (renameOver(download.path, path))
            return Result<Staged>::ok(Staged{path, *download.sha256});
    }
    return stage(folder, name, fileSource(download.path));
}

Status writeMetadataIn(const QString& folder, const LocalDocumentMetadata& metadata,
                       const WorkingCopyStepHook& hook = {}) {
    const QByteArray bytes = metadata.toJsonBytes();
    Result<Staged> staged = stage(folder, metadataName(), bytesSource(bytes));
    if (!staged)
        return Status::fail(staged.failure());
    if (!stepDone(hook, WorkingCopyStep::metadataStaged, folder))
        return stopped(WorkingCopyStep::metadataStaged);
    Status moved = renameOver(staged.value().path, QDir(folder).filePath(metadataName()));
    if (!moved)
        QFile::remove(staged.value().path);
    else if (!stepDone(hook, WorkingCopyStep::metadataPlaced, folder))
        return stopped(WorkingCopyStep::metadataPlaced);
    return moved;
}

// A free name beside name in folder: "Brief (2).docx", "Brief (3).docx", ….
QString freeNameBeside(const QString& folder, const QString& name) {
    const auto [base, ext] = DocumentPathHelper::splitFileName(name);
    for (int n = 2;; ++n) {
        const QString candidate =
            QStringLiteral("%1 (%2)").arg(base).arg(n) + (ext.isEmpty() ? QString() : QLatin1Char('.') + ext);
        if (!QFileInfo::exists(QDir(folder).filePath(candidate)))
            return candidate;
    }
}

// A content file whose hash is a state the sync record had before the one
// that now replaces it: a copy under an earlier name that the download of a
// later version did not get to clear. It goes while it is still as hashed.
Status clearEarlierStates(const QString& folder, const QString& earlierHash, const QString& currentHash) {
    for (const QFileInfo& file : contentFiles(folder)) {
        const FileSignature before = FileSignature::of(file.filePath());
        Result<QString> hash = LocalDocumentManager::hashFile(file.filePath());
        if (!hash || hash.value() != earlierHash || hash.value() == currentHash ||
            FileSignature::of(file.filePath()) != before)
            continue;
        if (!QFile::remove(file.filePath()))
            return fail(QStringLiteral("%1 konnte nicht gelöscht werden.").arg(file.filePath()));
    }
    return Status::ok({});
}

// A staged sync record: when its bytes are placed (no staged file holds
// them, a content file does) the download is done and it replaces
// "metadata.json", and a file that still holds the record it replaces
// goes; otherwise it goes.
Status finishStagedRecord(const QString& folder, const QString& record, const QStringList& stagedBytes) {
    Result<std::optional<LocalDocumentMetadata>> next = readMetadataFile(record);
    bool placed = false;
    if (next && next.value() && next.value()->localSyncedHash) {
        const QString hash = *next.value()->localSyncedHash;
        bool stillStaged = false;
        for (const QString& path : stagedBytes) {
            Result<QString> h = LocalDocumentManager::hashFile(path);
            stillStaged = stillStaged || (h && h.value() == hash);
        }
        if (!stillStaged) {
            for (const QFileInfo& file : contentFiles(folder)) {
                Result<QString> h = LocalDocumentManager::hashFile(file.filePath());
                placed = placed || (h && h.value() == hash);
            }
        }
    }
    if (!placed) {
        if (!QFile::remove(record))
            return fail(QStringLiteral("%1 konnte nicht gelöscht werden.").arg(record));
        return Status::ok({});
    }
    Result<std::optional<LocalDocumentMetadata>> previous = readMetadataIn(folder);
    if (Status moved = renameOver(record, QDir(folder).filePath(metadataName())); !moved)
        return moved;
    if (previous && previous.value() && previous.value()->localSyncedHash)
        return clearEarlierStates(folder, *previous.value()->localSyncedHash, *next.value()->localSyncedHash);
    return Status::ok({});
}

// Finishes or undoes what an interrupted operation left in the folder:
// - a copy parked by a rename gets its name back, or a free name beside it
//   when a file of that name came meanwhile (equal content: it goes);
// - a staged sync record whose bytes were already placed replaces
//   "metadata.json" (the download is done); otherwise it goes;
// - staged bytes go: they are the server's, and the download did not happen.
// The older store staged under the prefix that now parks copies: its staged
// record is finished the same way, and a file under that prefix holding
// exactly the bytes the record vouches for is its staged download.
// Nothing that may hold the user's content is removed or replaced.
Status recoverFolder(const QString& folder) {
    const QFileInfoList hidden =
        QDir(folder).entryInfoList(QDir::Files | QDir::Hidden | QDir::NoDotAndDotDot);
    QStringList staged;
    QStringList parked;
    for (const QFileInfo& entry : hidden) {
        if (entry.isSymLink())
            continue;
        const QString name = entry.fileName();
        if (name.startsWith(stagingPrefix))
            staged.append(entry.filePath());
        else if (name.startsWith(parkingPrefix))
            parked.append(entry.filePath());
    }
    if (staged.isEmpty() && parked.isEmpty())
        return Status::ok({});

    const QString olderRecord = QDir(folder).filePath(parkingPrefix + metadataName());
    if (parked.removeAll(olderRecord) > 0) {
        Result<std::optional<LocalDocumentMetadata>> record = readMetadataFile(olderRecord);
        QStringList olderBytes;
        if (record && record.value() && record.value()->localSyncedHash) {
            for (const QString& path : std::as_const(parked)) {
                Result<QString> h = LocalDocumentManager::hashFile(path);
                if (h && h.value() == *record.value()->localSyncedHash)
                    olderBytes.append(path);
            }
        }
        if (Status finished = finishStagedRecord(folder, olderRecord, olderBytes); !finished)
            return finished;
        for (const QString& path : std::as_const(olderBytes)) {
            parked.removeAll(path);
            staged.append(path);
        }
    }
    const QString stagedMetadata = QDir(folder).filePath(stagingPrefix + metadataName());
    if (staged.removeAll(stagedMetadata) > 0) {
        if (Status finished = finishStagedRecord(folder, stagedMetadata, staged); !finished)
            return finished;
    }
    for (const QString& path : staged) {
        if (!QFile::remove(path))
            return fail(QStringLiteral("%1 konnte nicht gelöscht werden.").arg(path));
    }

    for (const QString& path : parked) {
        const QString name = QFileInfo(path).fileName().mid(parkingPrefix.size());
        if (!isContentName(name) || !checkEntry(folder, name)) {
            // No usable name of its own: it stays visible under a safe one.
            if (Status moved = renameBeside(
                    path, QDir(folder).filePath(freeNameBeside(folder, QStringLiteral("document"))));
                !moved)
                return moved;
            continue;
        }
        const QString target = QDir(folder).filePath(name);
        if (QFileInfo::exists(target)) {
            Result<QString> a = LocalDocumentManager::hashFile(path);
            Result<QString> b = LocalDocumentManager::hashFile(target);
            if (a && b && a.value() == b.value()) {
                QFile::remove(path);
                continue;
            }
        }
        const QString restored =
            QFileInfo::exists(target) ? QDir(folder).filePath(freeNameBeside(folder, name)) : target;
        if (Status moved = renameBeside(path, restored); !moved)
            return moved;
    }
    return Status::ok({});
}

// The stat signatures of the content files found synchronised, by name.
using Signatures = CopySignatures;

// Whether every content file of the folder equals the synchronised
// content; the first that does not (or any, without a synchronised hash)
// is named in the failure. On success, what each file looked like.
Result<Signatures> checkAllSynced(const QString& folder, const std::optional<LocalDocumentMetadata>& metadata,
                                  FileHashMemo* memo = nullptr) {
    using R = Result<Signatures>;
    Signatures signatures;
    for (const QFileInfo& file : contentFiles(folder)) {
        if (!metadata || !metadata->localSyncedHash)
            return R::fail(
                QStringLiteral("Die Arbeitskopie %1 hat keinen Synchronisationsstand; sie bleibt erhalten.")
                    .arg(file.fileName()));
        const FileSignature before = FileSignature::of(file.filePath());
        Result<QString> hash = LocalDocumentManager::hashFile(file.filePath(), memo);
        if (!hash)
            return R::fail(hash.failure());
        if (hash.value() != *metadata->localSyncedHash || FileSignature::of(file.filePath()) != before)
            return R::fail(
                QStringLiteral("Die Arbeitskopie %1 enthält ungesicherte Änderungen; sie bleibt erhalten.")
                    .arg(file.fileName()));
        signatures.insert(file.fileName(), before);
    }
    return R::ok(std::move(signatures));
}

// Right before a checked file is replaced or removed: the folder's content
// files are still exactly those checked, each untouched since. A save that
// landed after the check (or a new file) keeps everything as it is.
Status unchangedSinceCheck(const QString& folder, const Signatures& checked) {
    const QList<QFileInfo> files = contentFiles(folder);
    bool same = files.size() == checked.size();
    for (const QFileInfo& file : files) {
        const auto found = checked.constFind(file.fileName());
        same = same && found != checked.constEnd() && *found == FileSignature::of(file.filePath());
    }
    if (!same)
        return fail(
            QStringLiteral("Die Arbeitskopie in %1 wurde eben geändert; sie bleibt erhalten.").arg(folder));
    return Status::ok({});
}

// Writes the staged bytes of the named file into the folder.
using Stager = std::function<Result<Staged>(const QString& folder, const QString& name)>;

Result<QString> saveInFolder(const Place& place, const Stager& stageBytes,
                             std::optional<AppInstant> serverChangedAtUtc) {
    using R = Result<QString>;
    Result<QString> folder = ensureFolder(place.base, place.tenantId, place.documentId);
    if (!folder)
        return folder;
    const QString dir = folder.value();
    if (Status ok = checkEntry(dir, place.fileName); !ok)
        return R::fail(ok.failure());
    const FolderLock lock(place.locks, dir, true);
    if (Status recovered = recoverFolder(dir); !recovered)
        return R::fail(recovered.failure());
    Result<std::optional<LocalDocumentMetadata>> previous = readMetadataIn(dir);
    if (!previous)
        return R::fail(previous.failure());
    // Nothing that holds edits is replaced or removed.
    Result<Signatures> synced = checkAllSynced(dir, previous.value());
    if (!synced)
        return R::fail(synced.failure());
    Signatures checked = synced.value();
    const WorkingCopyStepHook& hook = place.hook;
    if (!stepDone(hook, WorkingCopyStep::checked, dir))
        return R::fail(stopped(WorkingCopyStep::checked).failure());

    Result<Staged> bytes = stageBytes(dir, place.fileName);
    if (!bytes)
        return R::fail(bytes.failure());
    if (!stepDone(hook, WorkingCopyStep::bytesStaged, dir))
        return R::fail(stopped(WorkingCopyStep::bytesStaged).failure());
    const QString target = QDir(dir).filePath(place.fileName);

    LocalDocumentMetadata metadata;
    metadata.tenantId = place.tenantId;
    metadata.documentId = place.documentId;
    metadata.serverChangedAtUtc = serverChangedAtUtc;
    // A rename keeps the time, so the staged file's time is the copy's.
    const QDateTime modified = QFileInfo(bytes.value().path).lastModified();
    if (modified.isValid())
        metadata.localChangedAtUtc = AppInstant::fromDateTime(modified);
    metadata.localSyncedHash = bytes.value().hash;
    const QByteArray json = metadata.toJsonBytes();
    Result<Staged> meta = stage(dir, metadataName(), bytesSource(json));
    // The record first: a staged record with no staged bytes beside it
    // means the bytes were placed.
    auto unstage = [&] {
        if (meta)
            QFile::remove(meta.value().path);
        QFile::remove(bytes.value().path);
    };
    if (!meta) {
        unstage();
        return R::fail(meta.failure());
    }
    if (!stepDone(hook, WorkingCopyStep::metadataStaged, dir))
        return R::fail(stopped(WorkingCopyStep::metadataStaged).failure());

    // Synchronised files under other names (earlier names of the document)
    // go before the switch: until the new record is in place they still
    // match the old one, so an interruption leaves no file that reads as
    // changed, and nothing unsaved is among them.
    for (const QFileInfo& file : contentFiles(dir)) {
        if (file.fileName() == place.fileName)
            continue;
        if (Status same = unchangedSinceCheck(dir, checked); !same) {
            unstage();
            return R::fail(same.failure());
        }
        if (!QFile::remove(file.filePath())) {
            unstage();
            return R::fail(QStringLiteral("%1 konnte nicht gelöscht werden.").arg(file.filePath()));
        }
        checked.remove(file.fileName());
        if (!stepDone(hook, WorkingCopyStep::otherRemoved, dir))
            return R::fail(stopped(WorkingCopyStep::otherRemoved).failure());
    }

    if (Status same = unchangedSinceCheck(dir, checked); !same) {
        unstage();
        return R::fail(same.failure());
    }
    if (Status moved = renameOver(bytes.value().path, target); !moved) {
        unstage();
        return R::fail(moved.failure());
    }
    if (!stepDone(hook, WorkingCopyStep::bytesPlaced, dir))
        return R::fail(stopped(WorkingCopyStep::bytesPlaced).failure());
    // The replaced content equalled a server version, so a failure here
    // loses nothing; the next operation on the folder finishes the switch.
    if (Status moved = renameOver(meta.value().path, QDir(dir).filePath(metadataName())); !moved)
        return R::fail(moved.failure());
    if (!stepDone(hook, WorkingCopyStep::metadataPlaced, dir))
        return R::fail(stopped(WorkingCopyStep::metadataPlaced).failure());
    return R::ok(target);
}

Status removeFolder(const QString& folder) {
    if (!QDir(folder).removeRecursively())
        return fail(QStringLiteral("Ordner %1 konnte nicht gelöscht werden.").arg(folder));
    return Status::ok({});
}

DocumentSyncState stateOf(bool locallyChanged, bool serverNewer) {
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
    Result<QString> folder = ensureFolder(place.base, place.tenantId, place.documentId);
    if (!folder)
        return R::fail(folder.failure());
    // Leftovers are repaired when nothing else is under way in the folder;
    // otherwise the state is read as it is.
    if (const FolderLock lock(place.locks, folder.value(), false); lock.held()) {
        if (Status recovered = recoverFolder(folder.value()); !recovered)
            return R::fail(recovered.failure());
    }
    const std::optional<QString> file = workingCopyIn(folder.value(), place.fileName);
    if (!file)
        return R::ok({false, DocumentSyncState::synced});
    Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(folder.value());
    if (!metadata)
        return R::fail(metadata.failure());
    if (!metadata.value())
        return R::ok({true, DocumentSyncState::localNewer});
    const LocalDocumentMetadata& recorded = *metadata.value();
    bool locallyChanged = !recorded.localSyncedHash;
    // Any file of the folder that is not the synchronised content counts,
    // not only the working copy: a download would have to keep it, so
    // opening asks instead of failing on it.
    for (const QFileInfo& each : contentFiles(folder.value())) {
        if (locallyChanged)
            break;
        Result<QString> hash = LocalDocumentManager::hashFile(each.filePath(), memo);
        if (!hash)
            return R::fail(hash.failure());
        locallyChanged = hash.value() != *recorded.localSyncedHash;
    }
    const bool serverNewer = serverChangedAtUtc && recorded.serverChangedAtUtc &&
                             *serverChangedAtUtc > *recorded.serverChangedAtUtc;
    return R::ok({true, stateOf(locallyChanged, serverNewer)});
}

// The state of one listed file of a document folder against the server's
// change time; a damaged sync record fails.
Result<DocumentSyncState> fileStateIn(const QString& file, std::optional<AppInstant> serverChangedAtUtc,
                                      FileHashMemo* memo) {
    using R = Result<DocumentSyncState>;
    Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(QFileInfo(file).absolutePath());
    if (!metadata)
        return R::fail(metadata.failure());
    if (!metadata.value())
        return R::ok(DocumentSyncState::localNewer);
    const LocalDocumentMetadata& recorded = *metadata.value();
    bool locallyChanged = !recorded.localSyncedHash;
    if (!locallyChanged) {
        Result<QString> hash = LocalDocumentManager::hashFile(file, memo);
        if (!hash)
            return R::fail(hash.failure());
        locallyChanged = hash.value() != *recorded.localSyncedHash;
    }
    const bool serverNewer = serverChangedAtUtc && recorded.serverChangedAtUtc &&
                             *serverChangedAtUtc > *recorded.serverChangedAtUtc;
    return R::ok(stateOf(locallyChanged, serverNewer));
}

Result<LocalDocumentManager::Scan> scanIn(const QString& base, qint64 tenantId,
                                          const std::shared_ptr<WorkingCopyFolderLocks>& locks) {
    using R = Result<LocalDocumentManager::Scan>;
    LocalDocumentManager::Scan scan;
    const QDir tenant(QDir(base).filePath(tenantFolderName(tenantId)));
    if (!tenant.exists())
        return R::ok(std::move(scan));
    const QFileInfoList folders = tenant.entryInfoList(QDir::Dirs | QDir::NoDotAndDotDot, QDir::Name);
    for (const QFileInfo& entry : folders) {
        const QString name = entry.fileName();
        if (!name.startsWith(QStringLiteral("doc_")) || entry.isSymLink())
            continue;
        bool ok = false;
        const qint64 documentId = name.mid(4).toLongLong(&ok);
        if (!ok || documentId < 1)
            continue;
        const QString folder = entry.filePath();
        // A copy left parked by an interrupted rename is listed like any
        // other; what cannot be recovered now (or while another operation
        // is under way in the folder) is tried again next time.
        if (const FolderLock lock(locks, entry.canonicalFilePath(), false); lock.held())
            recoverFolder(folder);
        Result<std::optional<LocalDocumentMetadata>> read = readMetadataIn(folder);
        const std::optional<LocalDocumentMetadata> metadata = read ? read.value() : std::nullopt;
        // Every content file is listed, the newest (the working copy)
        // first: a file beside it, such as an earlier name an editor saved
        // to, is never hidden behind a synchronised one.
        const QList<QFileInfo> files = contentFiles(folder);
        for (const QFileInfo& file : files) {
            const FileSignature signature = FileSignature::of(file.filePath());
            Result<QString> hash = LocalDocumentManager::hashFile(file.filePath(), &scan.memo);
            // A file beside the working copy that cannot be read counts as
            // changed; only the working copy's own failure ends the scan.
            if (!hash && file == files.first())
                return R::fail(hash.failure());
            const bool synced = hash && metadata && metadata->serverChangedAtUtc &&
                                metadata->localSyncedHash && *metadata->localSyncedHash == hash.value();
            DocumentSyncItem item;
            item.tenantId = tenantId;
            item.documentId = documentId;
            item.file = file.filePath();
            item.signature = signature;
            item.metadata = metadata;
            item.state = synced ? DocumentSyncState::synced : DocumentSyncState::localNewer;
            scan.items.append(std::move(item));
        }
    }
    return R::ok(std::move(scan));
}

} // namespace

QString workingCopyStepName(WorkingCopyStep step) {
    switch (step) {
    case WorkingCopyStep::checked:
        return QStringLiteral("checked");
    case WorkingCopyStep::bytesStaged:
        return QStringLiteral("bytesStaged");
    case WorkingCopyStep::metadataStaged:
        return QStringLiteral("metadataStaged");
    case WorkingCopyStep::otherRemoved:
        return QStringLiteral("otherRemoved");
    case WorkingCopyStep::bytesPlaced:
        return QStringLiteral("bytesPlaced");
    case WorkingCopyStep::metadataPlaced:
        return QStringLiteral("metadataPlaced");
    case WorkingCopyStep::parked:
        return QStringLiteral("parked");
    case WorkingCopyStep::moved:
        return QStringLiteral("moved");
    case WorkingCopyStep::contentRemoved:
        return QStringLiteral("contentRemoved");
    }
    return QString();
}

LocalDocumentManager::LocalDocumentManager(LocalDocumentStoreConfig config)
    : m_config(std::move(config)), m_locks(std::make_shared<WorkingCopyFolderLocks>()) {}

Result<QString> LocalDocumentManager::baseDirectory() const {
    const std::optional<int> user = m_config.userId ? m_config.userId() : std::nullopt;
    if (!user || *user <= 0)
        return Result<QString>::fail(
            QStringLiteral("Kein angemeldeter Benutzer: Arbeitskopien nicht verfügbar."));
    Result<QString> root = DocumentPathHelper::getLocalDocumentsDirectory(m_config.applicationSupportRoot);
    if (!root)
        return root;
    const QString base =
        QDir(root.value())
            .filePath((m_config.testServer ? QStringLiteral("test") : QStringLiteral("prod")) +
                      QStringLiteral("/user_%1").arg(*user));
    if (!QDir().mkpath(base))
        return Result<QString>::fail(QStringLiteral("Ordner %1 konnte nicht angelegt werden.").arg(base));
    return Result<QString>::ok(base);
}

namespace {

Result<Place> placeOf(const LocalDocumentManager& manager, const DocumentModel& document) {
    Result<QString> base = manager.baseDirectory();
    if (!base)
        return Result<Place>::fail(base.failure());
    return Result<Place>::ok(Place{base.value(), document.documentTenantId, document.id,
                                   DocumentPathHelper::buildFileName(document.name, document.ext),
                                   manager.stepHook(), manager.folderLocks()});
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
    return Result<QString>::ok(
        QDir(folder.value()).filePath(DocumentPathHelper::buildFileName(document.name, document.ext)));
}

Result<std::optional<QString>> LocalDocumentManager::getIfExists(const DocumentModel& document) const {
    using R = Result<std::optional<QString>>;
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return R::fail(folder.failure());
    return R::ok(
        workingCopyIn(folder.value(), DocumentPathHelper::buildFileName(document.name, document.ext)));
}

Result<std::optional<QString>>
LocalDocumentManager::getDocumentDirectory(const DocumentModel& document) const {
    using R = Result<std::optional<QString>>;
    Result<std::optional<QString>> file = getIfExists(document);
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
    const FolderLock lock(m_locks, folder.value(), true);
    return writeMetadataIn(folder.value(), metadata, m_config.stepHook);
}

void LocalDocumentManager::saveDocument(const DocumentModel& document, QByteArray bytes,
                                        std::optional<AppInstant> serverChangedAtUtc, QObject* context,
                                        Callback<Result<QString>> done) const {
    Result<Place> place = placeOf(*this, document);
    runFileJob<Result<QString>>(
        context,
        [place, bytes = std::move(bytes), serverChangedAtUtc] {
            if (!place)
                return Result<QString>::fail(place.failure());
            return saveInFolder(
                place.value(),
                [&bytes](const QString& folder, const QString& name) {
                    return stage(folder, name, bytesSource(bytes));
                },
                serverChangedAtUtc);
        },
        std::move(done));
}

void LocalDocumentManager::saveDocumentFromFile(const DocumentModel& document, const Download& source,
                                                std::optional<AppInstant> serverChangedAtUtc,
                                                QObject* context, Callback<Result<QString>> done) const {
    Result<Place> place = placeOf(*this, document);
    runFileJob<Result<QString>>(
        context,
        [place, source, serverChangedAtUtc] {
            if (!place)
                return Result<QString>::fail(place.failure());
            return saveInFolder(
                place.value(),
                [&source](const QString& folder, const QString& name) {
                    return stageDownload(folder, name, source);
                },
                serverChangedAtUtc);
        },
        std::move(done));
}

Status LocalDocumentManager::deleteDocument(const DocumentModel& document) const {
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return Status::fail(folder.failure());
    const FolderLock lock(m_locks, folder.value(), true);
    return removeFolder(folder.value());
}

Result<CopySignatures> LocalDocumentManager::lookAtCopies(const DocumentModel& document) const {
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return Result<CopySignatures>::fail(folder.failure());
    CopySignatures seen;
    for (const QFileInfo& file : contentFiles(folder.value()))
        seen.insert(file.fileName(), FileSignature::of(file.filePath()));
    return Result<CopySignatures>::ok(std::move(seen));
}

Status LocalDocumentManager::discardSeen(const DocumentModel& document, const CopySignatures& seen) const {
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return Status::fail(folder.failure());
    const QString dir = folder.value();
    const FolderLock lock(m_locks, dir, true);
    if (Status recovered = recoverFolder(dir); !recovered)
        return recovered;
    const WorkingCopyStepHook& hook = m_config.stepHook;
    if (!stepDone(hook, WorkingCopyStep::checked, dir))
        return stopped(WorkingCopyStep::checked);
    for (const QFileInfo& file : contentFiles(dir)) {
        // Saved, replaced or added after the user was asked: not what the
        // user chose to discard.
        const auto found = seen.constFind(file.fileName());
        if (found == seen.constEnd() || *found != FileSignature::of(file.filePath()))
            continue;
        if (!QFile::remove(file.filePath()))
            return fail(QStringLiteral("%1 konnte nicht gelöscht werden.").arg(file.filePath()));
        if (!stepDone(hook, WorkingCopyStep::contentRemoved, dir))
            return stopped(WorkingCopyStep::contentRemoved);
    }
    // The sync record goes with the last copy only: a kept one is judged
    // against it.
    if (!unchangedSinceCheck(dir, {}))
        return Status::ok({});
    return removeFolder(dir);
}

void LocalDocumentManager::deleteIfSynced(const DocumentModel& document, QObject* context,
                                          Callback<Status> done) const {
    Result<Place> place = placeOf(*this, document);
    runFileJob<Status>(
        context,
        [place] {
            if (!place)
                return Status::fail(place.failure());
            Result<QString> folder =
                ensureFolder(place.value().base, place.value().tenantId, place.value().documentId);
            if (!folder)
                return Status::fail(folder.failure());
            const QString dir = folder.value();
            const FolderLock lock(place.value().locks, dir, true);
            if (Status recovered = recoverFolder(dir); !recovered)
                return recovered;
            Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(dir);
            if (!metadata)
                return Status::fail(metadata.failure());
            Result<Signatures> synced = checkAllSynced(dir, metadata.value());
            if (!synced)
                return Status::fail(synced.failure());
            Signatures checked = synced.value();
            const WorkingCopyStepHook& hook = place.value().hook;
            if (!stepDone(hook, WorkingCopyStep::checked, dir))
                return stopped(WorkingCopyStep::checked);
            // The copies first, each looked at again right before it goes:
            // until the last one is gone the sync record still vouches for
            // the rest.
            for (const QFileInfo& file : contentFiles(dir)) {
                if (Status same = unchangedSinceCheck(dir, checked); !same)
                    return same;
                if (!QFile::remove(file.filePath()))
                    return fail(QStringLiteral("%1 konnte nicht gelöscht werden.").arg(file.filePath()));
                checked.remove(file.fileName());
                if (!stepDone(hook, WorkingCopyStep::contentRemoved, dir))
                    return stopped(WorkingCopyStep::contentRemoved);
            }
            if (Status same = unchangedSinceCheck(dir, checked); !same)
                return same;
            return removeFolder(dir);
        },
        std::move(done));
}

namespace {

// Gives the copy in the document's folder source the name of to, under the
// folder's lock.
Status moveRenamedCopy(const Place& from, const Place& to, const QString& source) {
    // A new name moves the file of the old one when it is there; the
    // same name gives the newest file (a save under an earlier
    // name) the record's name.
    const QFileInfo named(QDir(source).filePath(from.fileName));
    const std::optional<QString> copy = from.fileName != to.fileName && named.isFile() && !named.isSymLink()
                                            ? std::optional(named.filePath())
                                            : workingCopyIn(source, from.fileName);
    if (!copy)
        return Status::ok({});
    Result<QString> folder = ensureFolder(to.base, to.tenantId, to.documentId);
    if (!folder)
        return Status::fail(folder.failure());
    const QString dir = folder.value();
    const QString name = to.fileName;
    const QString target = QDir(dir).filePath(name);
    const WorkingCopyStepHook& hook = to.hook;
    if (Status ok = checkEntry(dir, name); !ok)
        return ok;
    if (target == *copy)
        return Status::ok({});
    // Another file under exactly that name (listing tells it apart
    // from the same file seen through a file system that ignores
    // letter case): replaced only when it holds nothing unsynchronised.
    if (QDir(dir).entryList(QDir::Files | QDir::Hidden).contains(name)) {
        Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(dir);
        if (!metadata)
            return Status::fail(metadata.failure());
        const FileSignature before = FileSignature::of(target);
        Result<QString> hash = LocalDocumentManager::hashFile(target);
        if (!hash)
            return Status::fail(hash.failure());
        if (!metadata.value() || metadata.value()->localSyncedHash != hash.value())
            return fail(QStringLiteral("%1 enthält ungesicherte Änderungen; die Umbenennung unterbleibt.")
                            .arg(target));
        if (!stepDone(hook, WorkingCopyStep::checked, dir))
            return stopped(WorkingCopyStep::checked);
        if (FileSignature::of(target) != before)
            return fail(QStringLiteral("%1 wurde eben geändert; die Umbenennung unterbleibt.").arg(target));
        if (Status moved = renameOver(*copy, target); !moved)
            return moved;
        if (!stepDone(hook, WorkingCopyStep::moved, dir))
            return stopped(WorkingCopyStep::moved);
        return Status::ok({});
    }
    // Through a hidden name, so that a change of letter case alone
    // also works where the file system ignores it. A copy left there
    // by an interruption gets its name back at the next operation.
    const QString parked = QDir(dir).filePath(parkingPrefix + name);
    if (Status ok = checkEntry(dir, parkingPrefix + name); !ok)
        return ok;
    if (QFileInfo::exists(parked))
        return fail(QStringLiteral("%1 ist belegt; die Umbenennung unterbleibt.").arg(parked));
    if (Status moved = renameBeside(*copy, parked); !moved)
        return moved;
    if (!stepDone(hook, WorkingCopyStep::parked, dir))
        return stopped(WorkingCopyStep::parked);
    if (Status moved = renameBeside(parked, target); !moved) {
        // Back under its name; failing that (or when an editor
        // saved there meanwhile) the next operation restores it.
        if (Status back = renameBeside(parked, *copy); !back)
            recoverFolder(dir);
        return moved;
    }
    if (!stepDone(hook, WorkingCopyStep::moved, dir))
        return stopped(WorkingCopyStep::moved);
    return Status::ok({});
}

// A rename changes the server record's time, not its content: a copy in step
// with the record before it stays in step with the renamed one, so its next
// save does not ask about the user's own change.
Status followRenamedRecord(const QString& folder, std::optional<AppInstant> before,
                           std::optional<AppInstant> after, const WorkingCopyStepHook& hook) {
    if (!before || !after || before == after)
        return Status::ok({});
    Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(folder);
    if (!metadata)
        return Status::fail(metadata.failure());
    if (!metadata.value() || metadata.value()->serverChangedAtUtc != before)
        return Status::ok({});
    LocalDocumentMetadata followed = *metadata.value();
    followed.serverChangedAtUtc = after;
    return writeMetadataIn(folder, followed, hook);
}

} // namespace

void LocalDocumentManager::renameLocalDocument(const DocumentModel& oldDocument,
                                               const DocumentModel& newDocument, QObject* context,
                                               Callback<Status> done) const {
    Result<Place> from = placeOf(*this, oldDocument);
    Result<Place> to = placeOf(*this, newDocument);
    runFileJob<Status>(
        context,
        [from, to, before = documentChangeTime(oldDocument),
         after = documentChangeTime(newDocument)]() -> Status {
            if (!from || !to)
                return Status::fail(!from ? from.failure() : to.failure());
            Result<QString> source =
                ensureFolder(from.value().base, from.value().tenantId, from.value().documentId);
            if (!source)
                return Status::fail(source.failure());
            // Both records are of one document, so of one folder.
            const FolderLock lock(from.value().locks, source.value(), true);
            if (Status recovered = recoverFolder(source.value()); !recovered)
                return recovered;
            if (Status moved = moveRenamedCopy(from.value(), to.value(), source.value()); !moved)
                return moved;
            return followRenamedRecord(source.value(), before, after, to.value().hook);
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
    if (!QFileInfo::exists(path))
        return Status::ok({});
    Result<QString> folder = ensureFolder(base.value(), tenantId, documentId);
    if (!folder)
        return Status::fail(folder.failure());
    const FolderLock lock(m_locks, folder.value(), true);
    return removeFolder(folder.value());
}

Result<QString> LocalDocumentManager::hashFile(const QString& path, FileHashMemo* memo) {
    const QFileInfo info(path);
    const qint64 size = info.size();
    const qint64 modified = info.lastModified().toMSecsSinceEpoch();
    if (memo) {
        const auto found = memo->entries.constFind(path);
        if (found != memo->entries.constEnd() && found->size == size && found->modifiedMs == modified)
            return Result<QString>::ok(found->hash);
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return Result<QString>::fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    Sha256 hash;
    // One buffer for the whole file: a fresh allocation per chunk costs
    // more than the digest on large files.
    QByteArray buffer(chunkSize, Qt::Uninitialized);
    qint64 read = 0;
    while ((read = file.read(buffer.data(), chunkSize)) > 0)
        hash.addData(QByteArrayView(buffer.constData(), read));
    if (read < 0 || file.error() != QFileDevice::NoError)
        return Result<QString>::fail(QStringLiteral("%1: %2").arg(path, file.errorString()));
    const QString hex = hash.hexResult();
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
            return syncInfoIn(place.value(), serverChangedAtUtc, nullptr);
        },
        std::move(done));
}

void LocalDocumentManager::scanTenant(int tenantId, QObject* context, Callback<Result<Scan>> done) const {
    Result<QString> base = baseDirectory();
    runFileJob<Result<Scan>>(
        context,
        [base, tenantId, locks = m_locks] {
            if (!base)
                return Result<Scan>::fail(base.failure());
            return scanIn(base.value(), tenantId, locks);
        },
        std::move(done));
}

void LocalDocumentManager::findLocalSyncItems(int tenantId, QObject* context,
                                              Callback<Result<QList<DocumentSyncItem>>> done) const {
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
    runFileJob<Judged>(
        context,
        [base, scan = std::move(scan), records = std::move(records)] {
            Judged judged;
            for (const DocumentSyncItem& scanned : scan->items) {
                const auto record = records.constFind(scanned.documentId);
                if (record == records.constEnd()) {
                    judged.items.append(scanned);
                    continue;
                }
                const DocumentModel& document = *record;
                std::optional<QDateTime> changed = document.updatedAtUtc();
                if (!changed)
                    changed = document.createdAtUtc();
                std::optional<AppInstant> serverTime;
                if (changed)
                    serverTime.emplace(AppInstant::fromDateTime(*changed));
                DocumentSyncItem item = scanned;
                item.document = document;
                item.folderPath = std::nullopt;
                // Each listed file is judged by its own content: the record's
                // file name may no longer be the one on disk.
                Result<DocumentSyncState> state = base ? fileStateIn(scanned.file, serverTime, &scan->memo)
                                                       : Result<DocumentSyncState>::fail(base.failure());
                if (state) {
                    item.state = state.value();
                } else {
                    // The copy is kept and offered as changed: a damaged sync
                    // record must not hide it.
                    item.state = DocumentSyncState::localNewer;
                    judged.warnings.append(
                        QStringLiteral("Dokument %1: %2").arg(scanned.documentId).arg(state.errorMessage()));
                }
                judged.items.append(std::move(item));
            }
            return judged;
        },
        std::move(done));
}

const Provider<LocalDocumentManager> localDocumentManagerProvider{
    QStringLiteral("localDocumentManagerProvider"), [](AppScope& scope) {
        const SessionManager& session = scope.read(sessionManagerProvider);
        LocalDocumentStoreConfig config;
        config.applicationSupportRoot = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
        config.testServer = AppEnv::isTestServer();
        config.userId = [&session]() -> std::optional<int> {
            const std::optional<SessionModel> model = session.state().valueOrNull();
            if (!model || model->userId <= 0)
                return std::nullopt;
            return model->userId;
        };
        return std::make_unique<LocalDocumentManager>(std::move(config));
    }};

} // namespace orv
