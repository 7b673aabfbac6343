#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QHash>
#include <QObject>
#include <QPair>
#include <QSet>
#include <QString>

#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/document/models/document_conflict_choice.h"
#include "modules/document/models/document_model.h"
#include "modules/document/services/actions/empty_office_document_helper.h"
#include "modules/document/services/working_copy/document_sync_models.h"
#include "modules/document/services/working_copy/local_document_watch_manager.h"

namespace orv {

class AppLocalizations;
class AppScope;
class DocumentRepository;
class DocumentSyncCoordinator;
class DocumentSyncService;
class LocalDocumentManager;

// What acting on one item of the working-copy overview came to.
enum class DocumentSyncResult {
    synced,    // uploaded, or the copy discarded in favour of the server
    keptLocal, // left as it is at the user's wish
    conflict,  // cancelled, nothing done
    failed,
};

// "DocumentSyncResult.synced" ...
QString documentSyncResultName(DocumentSyncResult result);

// Asks the user about a record (the screens' dialogs): answers a choice, or
// none when closed or the screen is gone.
using DocumentRecordPrompt = std::function<void(const DocumentModel& document, QObject* context,
                                                Callback<std::optional<DocumentConflictChoice>> answer)>;

// Where transfers stage their bytes and how file watches time saves.
struct DocumentActionsSettings {
    // Outside the store, so the store only ever sees whole files.
    QString scratchDirectory;
    LocalDocumentWatchManager::Timing watchTiming = {};
    // The tenant the user works in; none while no session is loaded.
    std::function<std::optional<int>()> activeTenantId = {};
};

// What the document operations ask of the screens' state, which lives in
// the views library: installed there, empty (doing nothing) without it.
struct DocumentViewHooks {
    // Takes the document's row out of the tenant's shown result list and
    // selects the next one, when that list shows the folder.
    std::function<void(int tenantId, int folderId, int documentId)> removeDocumentRow = {};
};

// The changes the documents screens make to documents and their working
// copies. Every operation reports its outcome on the message bus in the
// user's language and never fails to its caller; answers come while the
// caller's context lives. Working copies opened here are watched until the
// holder goes (sign-out): each save is uploaded, unless the server changed
// meanwhile and the user defers it.
class DocumentActions : public QObject {
    Q_OBJECT

public:
    DocumentActions(AppScope& scope, DocumentActionsSettings settings, QObject* parent = nullptr);
    ~DocumentActions() override;

    // Opens the document (or template) for editing: a fresh or the kept
    // working copy, watched before the default application gets it. done
    // gets the file, or none.
    void openDocument(const DocumentModel& document, DocumentRecordPrompt openPrompt,
                      DocumentRecordPrompt savePrompt, int tenantId, QObject* context,
                      Callback<std::optional<QString>> done, bool isTemplate = false);

    // Uploads one save of an opened copy (the watch calls it); finished
    // follows when everything is done.
    void saveEditedDocument(const DocumentModel& document, bool editCompleted, const QString& file,
                            DocumentRecordPrompt savePrompt, int tenantId, std::function<void()> finished,
                            bool isTemplate = false);

    // The overview's "open": watched when the item has a server record.
    void openSyncItemForEdit(const DocumentSyncItem& item, DocumentRecordPrompt savePrompt, int tenantId,
                             QObject* context, Callback<Unit> done);
    void resolveConflict(const DocumentSyncItem& item, DocumentConflictChoice choice, QObject* context,
                         Callback<DocumentSyncResult> done);
    // Uploads the local file under its own name over the server version.
    void syncDocument(const DocumentSyncItem& item, QObject* context, Callback<DocumentSyncResult> done);
    // Removes the working copy. Without discardConfirmed only a copy that is
    // synchronised, with no save waiting or running, goes; done gets false
    // when the copy stays.
    void finishLocalDocumentWork(int documentId, int tenantId, QObject* context, Callback<bool> done,
                                 bool discardConfirmed = false);
    // Shows the working copy's folder in the file manager.
    void openLocalDocumentLocation(const DocumentModel& document, QObject* context, Callback<Unit> done);

    // --- server operations on documents and templates ---
    // Each answers done once its notice is shown. For a template, folderId
    // is the root folder that holds it.

    // Equal folders send nothing.
    void moveDocument(const DocumentModel& document, int sourceFolderId, int targetFolderId, int tenantId,
                      QObject* context, Callback<Unit> done);
    // The new name is validated first; an invalid one sends nothing. The
    // working copy follows the new name (a template's goes, unless edited).
    void renameDocument(int documentId, int folderId, const QString& newName, int tenantId, QObject* context,
                        Callback<Unit> done, bool isTemplate = false);
    void copyDocument(const DocumentModel& document, int folderId, int tenantId, QObject* context,
                      Callback<Unit> done, bool isTemplate = false);
    // After the server deleted it: the list reloads, the shown row goes and
    // the working copy goes unless it holds unsynchronised edits.
    void deleteDocument(const DocumentModel& document, int folderId, int tenantId, QObject* context,
                        Callback<Unit> done, bool isTemplate = false);
    // A blank office document from the packaged empty file, stored as a
    // watched working copy and opened; true once the server created it.
    void createEmptyDocument(const QString& documentName, DocumentRecordPrompt savePrompt, int targetFolderId,
                             int tenantId, OfficeDocumentType type, QObject* context, Callback<bool> done,
                             bool isTemplate = false);
    // A new document of the bytes; fileName carries the extension.
    void uploadFile(const QByteArray& bytes, const QString& fileName, int folderId, int tenantId,
                    QObject* context, Callback<Unit> done, bool isTemplate = false);
    // The same for a file on disk, read as it is sent: a large file never
    // sits in memory whole.
    void uploadFileFromPath(const QString& path, const QString& fileName, int folderId, int tenantId,
                            QObject* context, Callback<Unit> done, bool isTemplate = false);
    // Saves the document's bytes where the user chooses.
    void downloadDocument(const DocumentModel& document, int tenantId, QObject* context, Callback<Unit> done,
                          bool isTemplate = false);
    void getDocumentDownloadUrl(int documentId, int tenantId, QObject* context,
                                Callback<std::optional<QString>> done);
    void toggleWebVisibility(const DocumentModel& document, int folderId, int tenantId, QObject* context,
                             Callback<Unit> done);
    // Reloads the tenant's folder tree (one reload per tenant at a time)
    // and, when the folder is still the one shown in the active tenant, its
    // documents; a second call for the same folder while one runs returns
    // at once.
    void refreshFolderDocuments(int folderId, int tenantId, QObject* context, Callback<Unit> done);

    // --- templates ---

    // A new document in the target folder made by the server from the
    // template; the name is validated first and an invalid one sends
    // nothing. true once the server created it.
    void createDocumentFromTemplate(const QString& documentName, int targetFolderId, int templateDocumentId,
                                    int tenantId, QObject* context, Callback<bool> done);
    // The root folders the template is offered in besides its own, as a
    // whole: those left out are unlinked. true once saved.
    void saveRootFolderAssignments(const QList<int>& rootFolderIds, int templateDocumentId, int tenantId,
                                   QObject* context, Callback<bool> done);

    LocalDocumentWatchManager& watchManager() { return m_watchManager; }

private:
    const AppLocalizations& _l10n() const;
    void _error(const QString& text) const;
    void _message(const QString& text) const;
    // Reloads the list that shows the folder's documents or templates.
    void _invalidateDocumentView(int folderId, bool isTemplate, int tenantId) const;
    void invalidateSyncStatus(int tenantId) const;

    QString _couldNotOpenMessage(bool isTemplate) const;
    QString _savedMessage(bool isTemplate) const;
    QString _synchronizedMessage(bool isTemplate) const;
    QString _couldNotSaveMessage(bool isTemplate) const;
    QString checkFailedMessage() const;
    QString discardedMessage() const;
    QString noLocalFileMessage() const;
    QString folderNotOpenedMessage() const;
    QString localFileNotOpenedMessage() const;
    QString copyNotRemovedMessage() const;
    QString _deletedMessage(bool isTemplate) const;
    QString _couldNotDeleteMessage(bool isTemplate) const;
    QString _renamedMessage(bool isTemplate) const;
    QString _couldNotRenameMessage(bool isTemplate) const;
    QString _couldNotLoadMessage(bool isTemplate) const;
    QString _copiedMessage(bool isTemplate) const;
    QString _couldNotCopyMessage(bool isTemplate) const;
    QString _createdMessage(bool isTemplate) const;
    QString _couldNotCreateMessage(bool isTemplate) const;
    QString _uploadedMessage(bool isTemplate) const;
    QString _couldNotUploadMessage(bool isTemplate) const;
    QString _couldNotDownloadMessage(bool isTemplate) const;
    QString couldNotCreateFromTemplateMessage() const;
    QString assignmentsSavedMessage() const;
    QString couldNotSaveAssignmentsMessage() const;
    QString movedMessage() const;
    QString couldNotMoveMessage() const;
    QString linkFailedMessage() const;
    QString webDisplayMessage(bool enabled) const;
    QString webDisplayFailedMessage() const;

    // Reports an upload of a new document and refreshes its folder's list.
    Callback<RepoResult<DocumentModel>> uploadAnswer(int folderId, int tenantId, bool isTemplate,
                                                     Callback<Unit> answer);
    // Shows the server's message of a failed answer, else the fallback.
    template <class T> void showFailure(const RepoResult<T>& result, const QString& fallback) const;
    // Moves (or, for a template, drops) the working copy after a rename.
    void followRename(const DocumentModel& before, const DocumentModel& after, bool isTemplate,
                      QObject* context, Callback<Unit> done);
    struct TreeReload;
    // Reloads the tenant's folders and waits for the tree built from them;
    // failures are swallowed.
    void _reloadFolderTree(int tenantId, std::function<void()> finished);
    void finishFolderRefresh(int folderId, int tenantId, std::optional<int> snapshot);

    // Hands the file to the default application; false (after a log entry
    // and the could-not-open notice) when that did not happen.
    bool _openLocalFile(const QString& file, bool isTemplate);
    // Starts the watch whose saves run saveEditedDocument.
    bool watchCopy(const DocumentModel& document, const QString& file, DocumentRecordPrompt savePrompt,
                   int tenantId, bool isTemplate);
    void removeCopy(int documentId, int tenantId, Callback<bool> done);
    // The copy stays: logged, the status reloads, the user is told.
    void keepCopy(int documentId, int tenantId, const QString& reason, Callback<bool> done);

    DocumentRepository& repository() const;
    DocumentSyncCoordinator& syncCoordinator();

    AppScope& m_scope;
    DocumentActionsSettings m_settings;
    const LocalDocumentManager& m_localDocumentManager;
    LocalDocumentWatchManager m_watchManager;
    std::unique_ptr<DocumentSyncService> m_syncService;
    std::unique_ptr<DocumentSyncCoordinator> m_syncCoordinator;
    QSet<QPair<int, int>> _refreshingFolders;             // (folder, tenant)
    QHash<int, std::shared_ptr<TreeReload>> _treeReloads; // by tenant
};

// How the scope's holder stages transfers and times watches.
extern const Provider<DocumentActionsSettings> documentActionsSettingsProvider;
extern const Provider<DocumentActions> documentActionsProvider;
extern const Provider<DocumentViewHooks> documentViewHooksProvider;

} // namespace orv
