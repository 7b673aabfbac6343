// Rename: the working copy follows its record's new file name, through a
// hidden parked name (seams checked, parked, moved), and the sync record
// follows the renamed record's change time.

#include <QDir>

#include "modules/document/services/working_copy/file_job.h"
#include "modules/document/services/working_copy/local_document_folder.h"

namespace orv {

namespace working_copy {

namespace {

// Gives copy, a file of the document's folder, the file name of to, under
// the folder's lock.
Status moveCopy(const QString& copy, const Place& to) {
    Result<QString> folder = ensureFolder(to.base, to.tenantId, to.documentId);
    if (!folder)
        return Status::fail(folder.failure());
    const QString dir = folder.value();
    const QString name = to.fileName;
    const QString target = QDir(dir).filePath(name);
    const WorkingCopyStepHook& hook = to.hook;
    if (Status ok = checkEntry(dir, name); !ok)
        return ok;
    if (target == copy)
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
        if (Status moved = renameOver(copy, target); !moved)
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
    if (Status moved = renameBeside(copy, parked); !moved)
        return moved;
    if (!stepDone(hook, WorkingCopyStep::parked, dir))
        return stopped(WorkingCopyStep::parked);
    if (Status moved = renameBeside(parked, target); !moved) {
        // Back under its name; failing that (or when an editor
        // saved there meanwhile) the next operation restores it.
        if (Status back = renameBeside(parked, copy); !back)
            recoverFolder(dir);
        return moved;
    }
    if (!stepDone(hook, WorkingCopyStep::moved, dir))
        return stopped(WorkingCopyStep::moved);
    return Status::ok({});
}

// A copy a rename moved: its name and what it was like before the move.
struct MovedCopy {
    QString from;
    FileSignature before;
};

// The copy a rename moves: the file of the old name, else the only content
// file of the folder, and only when it is the tracked file the record names
// (when it names one): another file is an extra one, and moving it could
// put it over the tracked file. None when no copy moved.
Result<std::optional<MovedCopy>> moveRenamedCopy(const Place& from, const Place& to, const QString& source) {
    using R = Result<std::optional<MovedCopy>>;
    const std::optional<QString> copy = workingCopyIn(source, from.fileName);
    if (!copy)
        return R::ok(std::nullopt);
    Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(source);
    if (!metadata)
        return R::fail(metadata.failure());
    if (metadata.value() && metadata.value()->fileName &&
        *metadata.value()->fileName != QFileInfo(*copy).fileName())
        return R::ok(std::nullopt);
    const MovedCopy moved{QFileInfo(*copy).fileName(), FileSignature::of(*copy)};
    if (Status done = moveCopy(*copy, to); !done)
        return R::fail(done.failure());
    return R::ok(moved.from == to.fileName ? std::nullopt : std::optional<MovedCopy>(moved));
}

// A rename changes the server record's time, not its content: a copy in step
// with the record before it stays in step with the renamed one, so its next
// save does not ask about the user's own change. The record names the moved
// copy and its name before, which an editor that still holds it may save to,
// and the moved copy as it is now, before anyone saves again.
Status followRenamedRecord(const QString& folder, std::optional<AppInstant> before,
                           std::optional<AppInstant> after, const std::optional<MovedCopy>& moved,
                           const QString& movedTo, const WorkingCopyStepHook& hook) {
    const bool timeFollows = before && after && before != after;
    if (!timeFollows && !moved)
        return Status::ok({});
    Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(folder);
    if (!metadata)
        return Status::fail(metadata.failure());
    if (!metadata.value())
        return Status::ok({});
    LocalDocumentMetadata followed = *metadata.value();
    if (timeFollows && followed.serverChangedAtUtc == before)
        followed.serverChangedAtUtc = after;
    if (moved) {
        followed.fileName = movedTo;
        const FileSignature now = FileSignature::of(QDir(folder).filePath(movedTo));
        // An editor that opened the copy before the first of several
        // renames holds that first name; after a rename back to it, the
        // name it leaves is the earlier one. A copy changed since the
        // first rename stays changed for that editor's name.
        if (!followed.previousFileName || followed.previousFileName == movedTo) {
            followed.previousFileName = moved->from;
            followed.renamedFileSignature = now;
        } else if (followed.renamedFileSignature == moved->before) {
            followed.renamedFileSignature = now;
        }
    }
    if (followed == *metadata.value())
        return Status::ok({});
    return writeMetadataIn(folder, followed, hook);
}

} // namespace

} // namespace working_copy

void LocalDocumentManager::renameLocalDocument(const DocumentModel& oldDocument,
                                               const DocumentModel& newDocument, QObject* context,
                                               Callback<Status> done) const {
    using namespace working_copy;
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
            const Result<std::optional<MovedCopy>> moved =
                moveRenamedCopy(from.value(), to.value(), source.value());
            if (!moved)
                return Status::fail(moved.failure());
            return followRenamedRecord(source.value(), before, after, moved.value(), to.value().fileName,
                                       to.value().hook);
        },
        std::move(done));
}

void LocalDocumentManager::foldLocalCopy(const DocumentModel& document, const QString& file, QObject* context,
                                         Callback<Status> done, bool editorsEarlierName) const {
    using namespace working_copy;
    Result<Place> place = placeOf(*this, document);
    runFileJob<Status>(
        context,
        [place, file, editorsEarlierName]() -> Status {
            Result<QString> folder = ensureFolder(place);
            if (!folder)
                return Status::fail(folder.failure());
            const QFileInfo info(file);
            // Only a plain file of the document's own folder moves.
            if (Status ok = checkEntry(folder.value(), info.fileName()); !ok)
                return ok;
            if (QFileInfo(info.absolutePath()).canonicalFilePath() != folder.value())
                return fail(QStringLiteral("%1 liegt nicht im Dokumentordner.").arg(file));
            const FolderLock lock(place.value().locks, folder.value(), true);
            if (Status recovered = recoverFolder(folder.value()); !recovered)
                return recovered;
            const QString copy = QDir(folder.value()).filePath(info.fileName());
            if (!QFileInfo(copy).isFile())
                return fail(QStringLiteral("%1 ist nicht mehr da.").arg(copy));
            Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(folder.value());
            if (!metadata)
                return Status::fail(metadata.failure());
            if (Status may = mayTakeCopysPlace(folder.value(), info.fileName(), place.value().fileName,
                                               metadata.value(), editorsEarlierName);
                !may)
                return may;
            if (Status moved = moveCopy(copy, place.value()); !moved)
                return moved;
            if (!metadata.value() || info.fileName() == place.value().fileName)
                return Status::ok({});
            // The record names the copy under its new name; the earlier name
            // stays known, the editor may save there again, as long as the
            // copy stays as this save left it.
            LocalDocumentMetadata named = *metadata.value();
            named.fileName = place.value().fileName;
            if (named.previousFileName == info.fileName())
                named.renamedFileSignature =
                    FileSignature::of(QDir(folder.value()).filePath(place.value().fileName));
            if (named == *metadata.value())
                return Status::ok({});
            return writeMetadataIn(folder.value(), named, place.value().hook);
        },
        std::move(done));
}

} // namespace orv
