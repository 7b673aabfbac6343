// Recover: finishing or undoing what an interrupted operation left in a
// document's folder, the older store's leftovers included. Runs only under
// the folder's lock, at the start of the next operation on the folder.

#include <QDir>
#include <QFile>

#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/working_copy/local_document_folder.h"

namespace orv {

namespace working_copy {

namespace {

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

} // namespace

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

} // namespace working_copy

} // namespace orv
