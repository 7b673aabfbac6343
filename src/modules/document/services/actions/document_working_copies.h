#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QString>

#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "modules/document/models/document_conflict_choice.h"
#include "modules/document/models/document_model.h"
#include "modules/document/services/actions/document_action_notices.h"
#include "modules/document/services/actions/document_action_texts.h"
#include "modules/document/services/actions/document_actions_settings.h"
#include "modules/document/services/working_copy/document_sync_models.h"
#include "modules/document/services/working_copy/local_document_watch_manager.h"

namespace orv {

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
    refused, // not done by the copy's own rule, and the user was told why
};

// "DocumentSyncResult.synced" ...
QString documentSyncResultName(DocumentSyncResult result);

// Asks the user about a record and the local file the answer acts on (the
// screens' dialogs name both): answers a choice, or none when closed or the
// screen is gone.
using DocumentRecordPrompt =
    std::function<void(const DocumentModel& document, const QString& file, QObject* context,
                       Callback<std::optional<DocumentConflictChoice>> answer)>;

// Asks which of several files of a document's working-copy folder to open
// (each with its state): answers the chosen file, or none when closed or
// the screen is gone.
using DocumentFilePrompt =
    std::function<void(const DocumentModel& document, const QList<DocumentSyncItem>& files, QObject* context,
                       Callback<std::optional<QString>> answer)>;

// The questions of opening a document for editing.
struct DocumentOpenPrompts {
    // The copy holds changes that cannot be synchronised automatically.
    DocumentRecordPrompt conflict;
    // The folder holds several files, not all of them synchronised.
    DocumentFilePrompt whichFile;
};

// The local working copies of documents and templates: opening, watching,
// uploading their saves, and what the overview does with them. Every
// operation reports its outcome on the message bus in the user's language
// and never fails to its caller; answers come while the caller's context
// lives. Copies opened here are watched until the holder goes (sign-out):
// each save is uploaded, unless the server changed meanwhile and the user
// defers it.
class DocumentWorkingCopies : public QObject {
    Q_OBJECT

public:
    DocumentWorkingCopies(AppScope& scope, DocumentActionsSettings settings, QObject* parent = nullptr);
    ~DocumentWorkingCopies() override;

    // Opens the document (or template) for editing: a fresh or the kept
    // working copy, watched before the default application gets it. done
    // gets the file, or none.
    void openDocument(const DocumentModel& document, DocumentOpenPrompts openPrompts,
                      DocumentRecordPrompt savePrompt, int tenantId, QObject* context,
                      Callback<std::optional<QString>> done, bool isTemplate = false);

    // Uploads one save of an opened copy (the watch calls it); finished
    // follows when everything is done. keepEarlierName: the save was made
    // under the copy's name from before a rename and moved onto the copy.
    void saveEditedDocument(const DocumentModel& document, bool editCompleted, const QString& file,
                            DocumentRecordPrompt savePrompt, int tenantId, std::function<void()> finished,
                            bool isTemplate = false, bool keepEarlierName = false);

    // The overview's "open": watched when the item has a server record.
    void openSyncItemForEdit(const DocumentSyncItem& item, DocumentRecordPrompt savePrompt, int tenantId,
                             QObject* context, Callback<Unit> done);
    void resolveConflict(const DocumentSyncItem& item, DocumentConflictChoice choice, QObject* context,
                         Callback<DocumentSyncResult> done);
    // Uploads the local file under its own name over the server version.
    void syncDocument(const DocumentSyncItem& item, QObject* context, Callback<DocumentSyncResult> done);
    // Removes the working copy. Without listed only a copy that is
    // synchronised, with no save waiting or running, goes. With listed (the
    // files the user confirmed removing, as they were shown) each file
    // still as listed goes; one saved or added since stays and is named in
    // a notice. done gets false when anything stays.
    void finishLocalDocumentWork(int documentId, int tenantId, QObject* context, Callback<bool> done,
                                 std::optional<CopySignatures> listed = std::nullopt);
    // Shows the working copy's folder in the file manager.
    void openLocalDocumentLocation(const DocumentModel& document, QObject* context, Callback<Unit> done);

    // Starts the watch whose saves run saveEditedDocument.
    bool watchCopy(const DocumentModel& document, const QString& file, DocumentRecordPrompt savePrompt,
                   int tenantId, bool isTemplate);
    // Hands the file to the default application; false (after a log entry
    // and the could-not-open notice) when that did not happen.
    bool openLocalFile(const QString& file, bool isTemplate);
    // Moves (or, for a template, drops) the working copy after the server
    // renamed the document.
    void followRename(const DocumentModel& before, const DocumentModel& after, bool isTemplate,
                      QObject* context, Callback<Unit> done);

    LocalDocumentWatchManager& watchManager() { return m_watchManager; }
    const LocalDocumentManager& localDocumentManager() const { return m_localDocumentManager; }

private:
    void removeListed(int documentId, int tenantId, const CopySignatures& listed, Callback<bool> done);
    // A file of another type than the document's is not uploaded: logged,
    // the user is told why.
    void refuseOtherType(const DocumentModel& document, const QString& file);
    // The copy stays: logged, the status reloads, the user is told.
    void keepCopy(int documentId, int tenantId, const QString& reason, Callback<bool> done);

    DocumentRepository& repository() const;
    DocumentSyncCoordinator& syncCoordinator();

    AppScope& m_scope;
    DocumentActionsSettings m_settings;
    DocumentActionTexts m_texts;
    DocumentActionNotices m_notices;
    const LocalDocumentManager& m_localDocumentManager;
    LocalDocumentWatchManager m_watchManager;
    std::unique_ptr<DocumentSyncService> m_syncService;
    std::unique_ptr<DocumentSyncCoordinator> m_syncCoordinator;
};

extern const Provider<DocumentWorkingCopies> documentWorkingCopiesProvider;

} // namespace orv
