// Stage and place: a download's bytes and its sync record are written to
// hidden files beside the copy, then renamed over it, with a seam after
// every step (checked, bytesStaged, bytesFlushed, metadataStaged,
// otherRemoved, bytesPlaced, folderFlushed, metadataPlaced).

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QSaveFile>

#include "core/system/durable_file.h"
#include "core/utils/sha256.h"
#include "modules/document/services/working_copy/file_job.h"
#include "modules/document/services/working_copy/local_document_folder.h"

namespace orv {

namespace working_copy {

namespace {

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
// otherwise copied and hashed on the way. Either way the caller forces the
// staged bytes to disk before they take the copy's name.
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

} // namespace

Status writeMetadataIn(const QString& folder, const LocalDocumentMetadata& metadata,
                       const WorkingCopyStepHook& hook) {
    const QByteArray bytes = metadata.toJsonBytes();
    Result<Staged> staged = stage(folder, metadataName(), bytesSource(bytes));
    if (!staged)
        return Status::fail(staged.failure());
    if (!stepDone(hook, WorkingCopyStep::metadataStaged, folder))
        return stopped(WorkingCopyStep::metadataStaged);
    Status moved = renameOver(staged.value().path, QDir(folder).filePath(metadataName()));
    if (!moved) {
        QFile::remove(staged.value().path);
        return moved;
    }
    if (Status flushed = DurableFile::flushFolder(folder); !flushed)
        return flushed;
    if (!stepDone(hook, WorkingCopyStep::metadataPlaced, folder))
        return stopped(WorkingCopyStep::metadataPlaced);
    return moved;
}

namespace {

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
    // On the disk before the sync record can name them: after a power cut
    // the copy the record vouches for must not be empty.
    if (Status flushed = DurableFile::flush(bytes.value().path); !flushed) {
        QFile::remove(bytes.value().path);
        return R::fail(flushed.failure());
    }
    if (!stepDone(hook, WorkingCopyStep::bytesFlushed, dir))
        return R::fail(stopped(WorkingCopyStep::bytesFlushed).failure());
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
    // The download is the tracked file; a name it had before is no longer
    // one an editor holds with this content.
    metadata.fileName = place.fileName;
    metadata.keepEarlierOf(previous.value());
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
    // The new name on the disk before the record that vouches for it; the
    // replaced content equalled a server version, so a failure here loses
    // nothing, and the next operation on the folder finishes the switch.
    if (Status flushed = DurableFile::flushFolder(dir); !flushed)
        return R::fail(flushed.failure());
    if (!stepDone(hook, WorkingCopyStep::folderFlushed, dir))
        return R::fail(stopped(WorkingCopyStep::folderFlushed).failure());
    if (Status moved = renameOver(meta.value().path, QDir(dir).filePath(metadataName())); !moved)
        return R::fail(moved.failure());
    if (Status flushed = DurableFile::flushFolder(dir); !flushed)
        return R::fail(flushed.failure());
    if (!stepDone(hook, WorkingCopyStep::metadataPlaced, dir))
        return R::fail(stopped(WorkingCopyStep::metadataPlaced).failure());
    return R::ok(target);
}

} // namespace

} // namespace working_copy

void LocalDocumentManager::saveDocument(const DocumentModel& document, QByteArray bytes,
                                        std::optional<AppInstant> serverChangedAtUtc, QObject* context,
                                        Callback<Result<QString>> done) const {
    using namespace working_copy;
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
    using namespace working_copy;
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

} // namespace orv
