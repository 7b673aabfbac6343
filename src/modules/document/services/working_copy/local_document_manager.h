#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QByteArray>
#include <QHash>
#include <QList>
#include <QObject>
#include <QString>

#include "core/scope/provider.h"
#include "core/time/app_instant.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/document/models/document_model.h"
#include "modules/document/services/working_copy/document_sync_models.h"
#include "modules/document/services/working_copy/file_signature.h"
#include "modules/document/services/working_copy/local_document_metadata.h"

namespace orv {

struct WorkingCopyFolderLocks;

// The steps after which an operation of the store has changed files, in
// the order they happen. The store must lose no edit whichever step is the
// last one to happen (a crash, a full disk, a killed process).
enum class WorkingCopyStep {
    checked,        // every file that may be replaced or removed holds synchronised content
    bytesStaged,    // a download's bytes wait in a hidden file beside the copy
    bytesFlushed,   // those bytes are on the disk
    metadataStaged, // its sync record waits beside "metadata.json"
    otherRemoved,   // one synchronised file under another name is gone
    bytesPlaced,    // the download replaced the copy
    folderFlushed,  // that replacement is on the disk
    metadataPlaced, // the sync record replaced "metadata.json"
    parked,         // a renamed copy waits under its hidden name
    moved,          // the renamed copy has its new name
    contentRemoved, // one synchronised copy of a folder being removed is gone
};
QString workingCopyStepName(WorkingCopyStep step);

// Seen on the worker thread after each step, with the document folder;
// false ends the operation right there, with no tidying, as a crash would.
// Empty in the program; tests stop operations between two steps with it.
using WorkingCopyStepHook = std::function<bool(WorkingCopyStep step, const QString& folder)>;

// Where the store lives and whose it is.
struct LocalDocumentStoreConfig {
    // The per-user application-support folder.
    QString applicationSupportRoot;
    // "test" or "prod" below the root.
    bool testServer = false;
    // The signed-in user; none: the store refuses to work, since copies of
    // different users of one computer account must never mix.
    std::function<std::optional<int>()> userId;
    WorkingCopyStepHook stepHook;
};

// Hashes of files by path, size and change time, so that a file unchanged
// since it was hashed is not read again within one status build.
struct FileHashMemo {
    struct Entry {
        qint64 size = 0;
        qint64 modifiedMs = 0;
        QString hash;
    };
    QHash<QString, Entry> entries;
};

// The working copies of documents: one folder per tenant and document in
// the signed-in user's store, holding the document file and
// "metadata.json". Nothing is cached; every operation resolves its folders
// afresh from the record.
//
// Guards: a write, move or delete happens only after the target's folder
// proved to be the document's own folder inside the user's store (no
// linked folder, no separator in a name); files are written to a hidden
// temporary file in the same folder and renamed into place; a file whose
// content differs from the last synchronised one is never overwritten or
// deleted, except by deleteDocument, the user's explicit discard. Each
// file checked is looked at again (its stat signature) right before it is
// replaced or removed, so that a save landing after the check is kept.
//
// Operations that change a folder's files take turns (one lock per folder
// and store). Interrupted operations are finished or undone by the next
// operation on the folder that finds no other one under way: a copy parked by a rename gets its name back (or
// a free one beside it), a download whose bytes were placed gets its sync record, and staged bytes of an
// unfinished download go.
//
// Asynchronous operations read and write files on a worker thread and
// answer on the UI thread while context lives.
class LocalDocumentManager {
public:
    static constexpr const char* metadataFileName = "metadata.json";

    explicit LocalDocumentManager(LocalDocumentStoreConfig config);

    // The signed-in user whose copies these are; none while nobody is.
    std::optional<int> currentUserId() const { return m_config.userId ? m_config.userId() : std::nullopt; }
    const WorkingCopyStepHook& stepHook() const { return m_config.stepHook; }
    const std::shared_ptr<WorkingCopyFolderLocks>& folderLocks() const { return m_locks; }
    // The user's folder of the track: root/LocalDocuments/<test|prod>/user_<id>.
    Result<QString> baseDirectory() const;
    // The document's folder, created when missing.
    Result<QString> documentDirectory(const DocumentModel& document) const;
    // The path of the record's file name in its folder; the file need not exist.
    Result<QString> getDocumentFile(const DocumentModel& document) const;
    // The working copy: the file of the record's name, else the only content
    // file of the folder (a copy under an earlier name); none when there is
    // none, or several and none of them has the record's name.
    Result<std::optional<QString>> getIfExists(const DocumentModel& document) const;
    // The folder of the working copy; none while it holds no content file.
    Result<std::optional<QString>> getDocumentDirectory(const DocumentModel& document) const;
    // None when there is no "metadata.json"; a damaged one fails.
    Result<std::optional<LocalDocumentMetadata>> readMetadata(const DocumentModel& document) const;
    Status saveMetadata(const DocumentModel& document, const LocalDocumentMetadata& metadata) const;

    // Stores the server's bytes as the working copy with fresh metadata. Fails
    // and writes nothing while any content file of the folder differs from
    // the last synchronised content (or that is unknown). The written path
    // comes back.
    void saveDocument(const DocumentModel& document, QByteArray bytes,
                      std::optional<AppInstant> serverChangedAtUtc, QObject* context,
                      Callback<Result<QString>> done) const;
    // A finished download's file. With the SHA-256 of its bytes (taken as
    // they were written) and the file's signature at that time, the file is
    // moved into the folder while it still has that signature and lies on
    // the same volume; otherwise its bytes are copied and hashed on the way.
    struct Download {
        QString path;
        std::optional<QString> sha256 = {};
        FileSignature signature = {};
    };
    // The same as saveDocument, with the bytes from a finished download.
    void saveDocumentFromFile(const DocumentModel& document, const Download& source,
                              std::optional<AppInstant> serverChangedAtUtc, QObject* context,
                              Callback<Result<QString>> done) const;

    // Explicit discard: removes the document's folder with everything in it.
    Status deleteDocument(const DocumentModel& document) const;
    // The content files of the document's folder as they are now, taken when
    // the user is asked whether to discard them.
    Result<CopySignatures> lookAtCopies(const DocumentModel& document) const;
    // The user's discard of what was seen: each content file still exactly
    // as seen goes; one saved or added since is kept beside, with the sync
    // record, so that it reads as changed. With nothing kept the folder goes.
    // The names of the kept files come back.
    Result<QStringList> discardSeen(const DocumentModel& document, const CopySignatures& seen) const;
    // Implicit removal: only when every content file equals the last
    // synchronised content; otherwise fails and removes nothing.
    void deleteIfSynced(const DocumentModel& document, QObject* context, Callback<Status> done) const;
    // Moves the working copy to the new record's file name; metadata stays.
    // A different file at the target is replaced only when it equals the
    // synchronised content. Of several files none under the old name
    // moves.
    void renameLocalDocument(const DocumentModel& oldDocument, const DocumentModel& newDocument,
                             QObject* context, Callback<Status> done) const;
    // Gives file, one of the record's folder (an edit saved under an earlier
    // name), the record's file name, on the same terms as a rename.
    // editorsEarlierName: file is the name an editor held before the client
    // renamed the copy (its watch says so); only then may a file beside the
    // tracked one under the recorded earlier name replace it.
    void foldLocalCopy(const DocumentModel& document, const QString& file, QObject* context,
                       Callback<Status> done, bool editorsEarlierName = true) const;
    // Removes the folder of that document in that tenant, when it exists.
    Status deleteByDocumentId(int tenantId, int documentId) const;

    // SHA-256 of the whole content, 64 lower-case hexadecimal characters.
    void fileHash(const QString& path, QObject* context, Callback<Result<QString>> done) const;
    // The same, on the calling thread (for work already off the UI thread).
    static Result<QString> hashFile(const QString& path, FileHashMemo* memo = nullptr);

    // Each content file of the record's folder, newest first, in its own
    // state: its content against the sync record, the record against the
    // server's change time. A damaged sync record fails.
    void getLocalFiles(const DocumentModel& document, std::optional<AppInstant> serverChangedAtUtc,
                       QObject* context, Callback<Result<QList<DocumentSyncItem>>> done) const;
    // Whether file, one of the record's folder, holds exactly the content
    // last synchronised, looked at under the folder's lock (a download under
    // way is seen whole): a save of it has nothing to send.
    void holdsSyncedContent(const DocumentModel& document, const QString& file, QObject* context,
                            Callback<Result<bool>> done) const;
    // The state of the record's working copy against the server's change time.
    void getSyncInfo(const DocumentModel& document, std::optional<AppInstant> serverChangedAtUtc,
                     QObject* context, Callback<Result<DocumentSyncInfo>> done) const;
    // The working copies of a tenant found on disk (states synced or
    // localNewer only: the scan does not know the server).
    void findLocalSyncItems(int tenantId, QObject* context,
                            Callback<Result<QList<DocumentSyncItem>>> done) const;

    // A scan with the hashes it computed, for judging the items against
    // their server records without reading unchanged files again.
    struct Scan {
        QList<DocumentSyncItem> items;
        FileHashMemo memo;
    };
    void scanTenant(int tenantId, QObject* context, Callback<Result<Scan>> done) const;
    // An item judged against its record: a broken "metadata.json" makes it
    // localNewer with a warning instead of failing.
    struct Judged {
        QList<DocumentSyncItem> items;
        QStringList warnings;
    };
    void judgeScan(std::shared_ptr<Scan> scan, QHash<qint64, DocumentModel> records, QObject* context,
                   Callback<Judged> done) const;

private:
    LocalDocumentStoreConfig m_config;
    // Shared with the operations under way on worker threads.
    std::shared_ptr<WorkingCopyFolderLocks> m_locks;
};

// The scope's store of the signed-in user.
extern const Provider<LocalDocumentManager> localDocumentManagerProvider;

} // namespace orv
