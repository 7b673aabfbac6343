#pragma once

// The pieces that every step of the working-copy store shares: the folder
// lock, the proof that a folder and a name are the store's own, the content
// files and the sync record of a folder, renames, and the seams where a
// test stops an operation. Internal to LocalDocumentManager's files.

#include <memory>
#include <mutex>
#include <optional>

#include <QFileInfo>
#include <QHash>
#include <QList>
#include <QString>

#include "modules/document/services/working_copy/local_document_manager.h"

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

namespace working_copy {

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

// Our own staging files: hidden, so neither the scan nor an editor takes
// them for a working copy. They only ever hold what the server sent or a
// sync record, so a leftover goes.
inline const QString stagingPrefix = QStringLiteral(".orv-stage-");
// A working copy moved aside by a rename. It holds the user's content, so
// a leftover is given its name back, never overwritten or removed.
inline const QString parkingPrefix = QStringLiteral(".orv-part-");
inline constexpr qint64 chunkSize = 1 << 20;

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
// The place of the record's copy (in local_document_manager.cpp).
Result<Place> placeOf(const LocalDocumentManager& manager, const DocumentModel& document);

QString metadataName();
Status fail(const QString& message);
QString tenantFolderName(qint64 tenantId);
QString documentFolderName(qint64 documentId);

// Whether the operation goes on after the step.
bool stepDone(const WorkingCopyStepHook& hook, WorkingCopyStep step, const QString& folder);
// The failure of an operation that a seam ended after the step.
Status stopped(WorkingCopyStep step);

// The document folder, created when missing and proved to be the store's.
Result<QString> ensureFolder(const QString& base, qint64 tenantId, qint64 documentId);
// The same for the place of a record, which may have failed to resolve.
Result<QString> ensureFolder(const Result<Place>& place);
// Whether name is one plain entry of folder, no link.
Status checkEntry(const QString& folder, const QString& name);

bool isContentName(const QString& name);
bool isContentFile(const QFileInfo& info);
// Content files of the folder, newest first.
QList<QFileInfo> contentFiles(const QString& folder);
// The working copy: the file of the record's name, or the only content
// file; none when several lie there and none has the record's name.
std::optional<QString> workingCopyIn(const QString& folder, const QString& fileName);

Result<std::optional<LocalDocumentMetadata>> readMetadataFile(const QString& path);
Result<std::optional<LocalDocumentMetadata>> readMetadataIn(const QString& folder);
// Stages the record beside "metadata.json" and renames it over it, with the
// seams metadataStaged and metadataPlaced (in local_document_staging.cpp).
Status writeMetadataIn(const QString& folder, const LocalDocumentMetadata& metadata,
                       const WorkingCopyStepHook& hook = {});

// Whether the content file name of the folder may take the tracked file's
// name (trackedName, the record's file name): only a file of the same
// ending that is the tracked file itself under an earlier name of the
// record, or, beside the tracked file, the name the tracked file had before
// the client renamed it while the tracked file is unchanged since (an editor
// that opened it then saves there; not when editorsEarlierName is false: a
// user who opened that file by itself holds it as a file of its own). Any
// other file is an extra file: it stays beside, never replaces the copy.
Status mayTakeCopysPlace(const QString& folder, const QString& name, const QString& trackedName,
                         const std::optional<LocalDocumentMetadata>& metadata,
                         bool editorsEarlierName = true);

// Replaces target by source.
Status renameOver(const QString& source, const QString& target);
// Renames source to target unless target exists.
Status renameBeside(const QString& source, const QString& target);

// The stat signatures of the content files found synchronised, by name.
using Signatures = CopySignatures;
// Whether every content file equals the synchronised content; on success
// what each file looked like.
Result<Signatures> checkAllSynced(const QString& folder, const std::optional<LocalDocumentMetadata>& metadata,
                                  FileHashMemo* memo = nullptr);
// Right before a checked file is replaced or removed: nothing changed since.
Status unchangedSinceCheck(const QString& folder, const Signatures& checked);

// Finishes or undoes what an interrupted operation left in the folder (in
// local_document_recovery.cpp).
Status recoverFolder(const QString& folder);

} // namespace working_copy

} // namespace orv
