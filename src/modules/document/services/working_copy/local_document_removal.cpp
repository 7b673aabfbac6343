// Clean up and discard: removing copies and document folders, the user's
// discard of what was seen (seams checked, contentRemoved) and the removal
// of a copy only while it is synchronised.

#include <QDir>
#include <QFile>

#include "modules/document/services/working_copy/file_job.h"
#include "modules/document/services/working_copy/local_document_folder.h"

namespace orv {

namespace working_copy {

namespace {

// Takes all that is in the folder, the sync record included, so callers hold the folder's lock. A
// folder that does not exist counts as success. After a failure part of the content may already be
// gone, since Qt goes on past an entry it cannot delete.
Status removeFolder(const QString& folder) {
    if (!QDir(folder).removeRecursively())
        return fail(QStringLiteral("Ordner %1 konnte nicht gelöscht werden.").arg(folder));
    return Status::ok({});
}

} // namespace

} // namespace working_copy

// Compares nothing with the sync record, so local changes go as well; deleteIfSynced is the call
// that spares them.
Status LocalDocumentManager::deleteDocument(const DocumentModel& document) const {
    using namespace working_copy;
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return Status::fail(folder.failure());
    const FolderLock lock(m_locks, folder.value(), true);
    return removeFolder(folder.value());
}

// The snapshot that discardSeen later compares against, keyed by file name. It takes no lock: a
// file that changes afterwards no longer matches its signature and is kept there.
Result<CopySignatures> LocalDocumentManager::lookAtCopies(const DocumentModel& document) const {
    using namespace working_copy;
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return Result<CopySignatures>::fail(folder.failure());
    CopySignatures seen;
    for (const QFileInfo& file : contentFiles(folder.value()))
        seen.insert(file.fileName(), FileSignature::of(file.filePath()));
    return Result<CopySignatures>::ok(std::move(seen));
}

// Returns the names of the files that were kept; an empty list means the whole folder is gone. If
// A and B were seen and B was saved since, A is removed, B is returned and the sync record stays.
Result<QStringList> LocalDocumentManager::discardSeen(const DocumentModel& document,
                                                      const CopySignatures& seen) const {
    using namespace working_copy;
    using R = Result<QStringList>;
    Result<QString> folder = documentDirectory(document);
    if (!folder)
        return R::fail(folder.failure());
    const QString dir = folder.value();
    const FolderLock lock(m_locks, dir, true);
    // Comes before the listing, so that a copy left parked by an interrupted rename is back under
    // a visible name and is judged like the others.
    if (Status recovered = recoverFolder(dir); !recovered)
        return R::fail(recovered.failure());
    const WorkingCopyStepHook& hook = m_config.stepHook;
    if (!stepDone(hook, WorkingCopyStep::checked, dir))
        return R::fail(stopped(WorkingCopyStep::checked).failure());
    for (const QFileInfo& file : contentFiles(dir)) {
        // Saved, replaced or added after the user was asked: not what the
        // user chose to discard.
        const auto found = seen.constFind(file.fileName());
        if (found == seen.constEnd() || *found != FileSignature::of(file.filePath()))
            continue;
        if (!QFile::remove(file.filePath()))
            return R::fail(QStringLiteral("%1 konnte nicht gelöscht werden.").arg(file.filePath()));
        // A stop here leaves the sync record in place for the remaining copies. The call can be
        // repeated with the same seen, as names already gone are simply not listed.
        if (!stepDone(hook, WorkingCopyStep::contentRemoved, dir))
            return R::fail(stopped(WorkingCopyStep::contentRemoved).failure());
    }
    // The sync record goes with the last copy only: a kept one is judged
    // against it.
    QStringList kept;
    // Listed afresh instead of collected in the loop, so a file that arrived during the removal
    // also keeps the folder alive.
    for (const QFileInfo& file : contentFiles(dir))
        kept.append(file.fileName());
    if (!kept.isEmpty())
        return R::ok(kept);
    if (Status removed = removeFolder(dir); !removed)
        return R::fail(removed.failure());
    return R::ok({});
}

void LocalDocumentManager::deleteIfSynced(const DocumentModel& document, QObject* context,
                                          Callback<Status> done) const {
    using namespace working_copy;
    // Worked out before the job starts and captured by value, so the job itself does not use the
    // manager.
    Result<Place> place = placeOf(*this, document);
    runFileJob<Status>(
        context,
        [place] {
            // place may hold a failure, so its value is used only once this has succeeded.
            Result<QString> folder = ensureFolder(place);
            if (!folder)
                return Status::fail(folder.failure());
            const QString dir = folder.value();
            const FolderLock lock(place.value().locks, dir, true);
            if (Status recovered = recoverFolder(dir); !recovered)
                return recovered;
            Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(dir);
            if (!metadata)
                return Status::fail(metadata.failure());
            // Fails before anything is removed; on success its signatures are the state that the
            // later checks compare with.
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
                // Keeps checked in step with the folder: with A and B, only B is expected once A
                // is gone. Otherwise the next check would still expect the file just removed.
                checked.remove(file.fileName());
                if (!stepDone(hook, WorkingCopyStep::contentRemoved, dir))
                    return stopped(WorkingCopyStep::contentRemoved);
            }
            // removeFolder spares nothing, so the folder is compared once more for a file that
            // came after the loop's listing.
            if (Status same = unchangedSinceCheck(dir, checked); !same)
                return same;
            return removeFolder(dir);
        },
        std::move(done));
}

// Needs only the ids, and like deleteDocument it removes local changes too.
Status LocalDocumentManager::deleteByDocumentId(int tenantId, int documentId) const {
    using namespace working_copy;
    Result<QString> base = baseDirectory();
    if (!base)
        return Status::fail(base.failure());
    const QString path =
        QDir(base.value())
            .filePath(tenantFolderName(tenantId) + QLatin1Char('/') + documentFolderName(documentId));
    // No folder means nothing to delete, which is success; the call ends before ensureFolder and
    // the lock.
    if (!QFileInfo::exists(path))
        return Status::ok({});
    Result<QString> folder = ensureFolder(base.value(), tenantId, documentId);
    if (!folder)
        return Status::fail(folder.failure());
    const FolderLock lock(m_locks, folder.value(), true);
    return removeFolder(folder.value());
}

} // namespace orv
