// Scan: reading a folder's files and sync record into a state (one
// document's sync info, a tenant's list of working copies, and that list
// judged against the server's records). Reads only; leftovers are repaired
// on the way when no other operation holds the folder.

#include <QDir>

#include "modules/document/services/working_copy/file_job.h"
#include "modules/document/services/working_copy/local_document_folder.h"

namespace orv {

namespace working_copy {

namespace {

DocumentSyncState stateOf(bool locallyChanged, bool serverNewer) {
    if (locallyChanged && serverNewer)
        return DocumentSyncState::conflict;
    if (locallyChanged)
        return DocumentSyncState::localNewer;
    if (serverNewer)
        return DocumentSyncState::serverNewer;
    return DocumentSyncState::synced;
}

// A file without a sync record came from no version the client knows: where
// the server has a version, uploading it would replace one the user may not
// have seen, so it is a conflict, never a plain local change.
DocumentSyncState unrecordedState(std::optional<AppInstant> serverChangedAtUtc) {
    return serverChangedAtUtc ? DocumentSyncState::conflict : DocumentSyncState::localNewer;
}

// The record's folder, its leftovers repaired when nothing else is under
// way in it; otherwise it is read as it is.
Result<QString> repairedFolder(const Place& place) {
    Result<QString> folder = ensureFolder(place.base, place.tenantId, place.documentId);
    if (!folder)
        return folder;
    if (const FolderLock lock(place.locks, folder.value(), false); lock.held()) {
        if (Status recovered = recoverFolder(folder.value()); !recovered)
            return Result<QString>::fail(recovered.failure());
    }
    return folder;
}

Result<DocumentSyncInfo> syncInfoIn(const Place& place, std::optional<AppInstant> serverChangedAtUtc,
                                    FileHashMemo* memo) {
    using R = Result<DocumentSyncInfo>;
    Result<QString> folder = repairedFolder(place);
    if (!folder)
        return R::fail(folder.failure());
    if (contentFiles(folder.value()).isEmpty())
        return R::ok({false, DocumentSyncState::synced});
    Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(folder.value());
    if (!metadata)
        return R::fail(metadata.failure());
    if (!metadata.value())
        return R::ok({true, unrecordedState(serverChangedAtUtc)});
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

// The state of one file of a document folder against the folder's sync
// record and the server's change time, and whether it holds a version
// synchronised before.
struct FileState {
    DocumentSyncState state = DocumentSyncState::synced;
    bool olderVersion = false;
};

Result<FileState> fileStateAgainst(const QString& file, const std::optional<LocalDocumentMetadata>& metadata,
                                   std::optional<AppInstant> serverChangedAtUtc, FileHashMemo* memo) {
    using R = Result<FileState>;
    if (!metadata)
        return R::ok({unrecordedState(serverChangedAtUtc), false});
    const LocalDocumentMetadata& recorded = *metadata;
    bool locallyChanged = !recorded.localSyncedHash;
    bool older = false;
    if (!locallyChanged) {
        Result<QString> hash = LocalDocumentManager::hashFile(file, memo);
        if (!hash)
            return R::fail(hash.failure());
        locallyChanged = hash.value() != *recorded.localSyncedHash;
        older = recorded.isEarlierVersion(hash.value());
    }
    const bool serverNewer = serverChangedAtUtc && recorded.serverChangedAtUtc &&
                             *serverChangedAtUtc > *recorded.serverChangedAtUtc;
    return R::ok({stateOf(locallyChanged, serverNewer), older});
}

// The same, reading the sync record of the file's folder; a damaged one
// fails.
Result<FileState> fileStateIn(const QString& file, std::optional<AppInstant> serverChangedAtUtc,
                              FileHashMemo* memo) {
    Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(QFileInfo(file).absolutePath());
    if (!metadata)
        return Result<FileState>::fail(metadata.failure());
    return fileStateAgainst(file, metadata.value(), serverChangedAtUtc, memo);
}

// Each content file of the record's folder in its own state, newest first.
Result<QList<DocumentSyncItem>> filesIn(const Place& place, std::optional<AppInstant> serverChangedAtUtc) {
    using R = Result<QList<DocumentSyncItem>>;
    Result<QString> folder = repairedFolder(place);
    if (!folder)
        return R::fail(folder.failure());
    Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(folder.value());
    if (!metadata)
        return R::fail(metadata.failure());
    FileHashMemo memo;
    QList<DocumentSyncItem> items;
    for (const QFileInfo& file : contentFiles(folder.value())) {
        DocumentSyncItem item;
        item.tenantId = place.tenantId;
        item.documentId = place.documentId;
        item.file = file.filePath();
        item.signature = FileSignature::of(file.filePath());
        item.metadata = metadata.value();
        // Every file is judged against the one record read above.
        Result<FileState> state =
            fileStateAgainst(file.filePath(), metadata.value(), serverChangedAtUtc, &memo);
        if (!state)
            return R::fail(state.failure());
        item.state = state.value().state;
        item.olderVersion = state.value().olderVersion;
        items.append(std::move(item));
    }
    return R::ok(std::move(items));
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
            item.olderVersion = hash && metadata && metadata->isEarlierVersion(hash.value());
            scan.items.append(std::move(item));
        }
    }
    return R::ok(std::move(scan));
}

} // namespace

} // namespace working_copy

void LocalDocumentManager::getSyncInfo(const DocumentModel& document,
                                       std::optional<AppInstant> serverChangedAtUtc, QObject* context,
                                       Callback<Result<DocumentSyncInfo>> done) const {
    using namespace working_copy;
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

void LocalDocumentManager::holdsSyncedContent(const DocumentModel& document, const QString& file,
                                              QObject* context, Callback<Result<bool>> done) const {
    using namespace working_copy;
    using R = Result<bool>;
    Result<Place> place = placeOf(*this, document);
    runFileJob<R>(
        context,
        [place, file] {
            // A file that is gone holds nothing (and no folder is made for it).
            if (!QFileInfo(file).isFile())
                return R::ok(false);
            Result<QString> folder = ensureFolder(place);
            if (!folder)
                return R::fail(folder.failure());
            const FolderLock lock(place.value().locks, folder.value(), true);
            Result<std::optional<LocalDocumentMetadata>> metadata = readMetadataIn(folder.value());
            if (!metadata)
                return R::fail(metadata.failure());
            if (!metadata.value() || !metadata.value()->localSyncedHash)
                return R::ok(false);
            Result<QString> hash = LocalDocumentManager::hashFile(file);
            if (!hash)
                return R::fail(hash.failure());
            return R::ok(hash.value() == *metadata.value()->localSyncedHash);
        },
        std::move(done));
}

void LocalDocumentManager::getLocalFiles(const DocumentModel& document,
                                         std::optional<AppInstant> serverChangedAtUtc, QObject* context,
                                         Callback<Result<QList<DocumentSyncItem>>> done) const {
    using namespace working_copy;
    using R = Result<QList<DocumentSyncItem>>;
    Result<Place> place = placeOf(*this, document);
    runFileJob<R>(
        context,
        [place, serverChangedAtUtc, document] {
            if (!place)
                return R::fail(place.failure());
            R files = filesIn(place.value(), serverChangedAtUtc);
            if (!files)
                return files;
            QList<DocumentSyncItem> items = std::move(files).value();
            for (DocumentSyncItem& item : items)
                item.document = document;
            return R::ok(std::move(items));
        },
        std::move(done));
}

void LocalDocumentManager::scanTenant(int tenantId, QObject* context, Callback<Result<Scan>> done) const {
    using namespace working_copy;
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
    using namespace working_copy;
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
                Result<FileState> state = base ? fileStateIn(scanned.file, serverTime, &scan->memo)
                                               : Result<FileState>::fail(base.failure());
                if (state) {
                    item.state = state.value().state;
                    item.olderVersion = state.value().olderVersion;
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

} // namespace orv
