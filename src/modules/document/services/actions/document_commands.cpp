/*
 * Runs the server operations on documents and templates: move, rename, copy, delete, create,
 * upload, download, link and web display. An operation wraps the caller's done with its context,
 * sends a request through the repository, and in the reply shows a failure notice or invalidates
 * the folder view and reports success, then answers. Rename, delete and create go on to the local
 * working copies after the server has accepted the change, so a local problem never undoes a
 * server result. Requests and follow-up steps are bound to this object rather than to the caller's
 * context, which governs only the final answer.
 */
#include "modules/document/services/actions/document_commands.h"

#include "core/scope/app_scope.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/actions/document_actions_support.h"
#include "modules/document/services/actions/document_download_helper.h"
#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/helpers/file_name_validator_helper.h"
#include "modules/document/services/working_copy/local_document_manager.h"
#include "modules/document/state/document_providers.h"

namespace orv {

using document_actions::logFailure;

namespace {

// A plain document leaves the type unset instead of sending an empty one; only templates are
// marked.
std::optional<QString> templateType(bool isTemplate) {
    return isTemplate ? std::optional<QString>(QStringLiteral("template")) : std::nullopt;
}

// A new document's upload: the name's last point parts name and ending.
DocumentRepository::UploadRequest newUploadRequest(const QString& fileName, int folderId, bool isTemplate) {
    // The request carries name and ending in separate fields, which is why the file name is taken
    // apart here and not passed on whole.
    const auto [name, ext] = DocumentPathHelper::splitFileName(fileName);
    DocumentRepository::UploadRequest request;
    request.folderId = folderId;
    request.fileName = name;
    request.ext = ext;
    request.type = templateType(isTemplate);
    return request;
}

} // namespace

// The scope and the working copies are kept as references and must outlive this object. The texts
// and notices are members built from the same scope.
DocumentCommands::DocumentCommands(AppScope& scope, DocumentWorkingCopies& workingCopies, QObject* parent)
    : QObject(parent), m_scope(scope), m_workingCopies(workingCopies), m_texts(scope), m_notices(scope) {}

// Looks the repository up at each use instead of keeping a reference to it.
DocumentRepository& DocumentCommands::repository() const {
    return m_scope.read(documentRepositoryProvider);
}

// Sends the whole record with a new folder id through the general update call. Both lists change
// on success: the source folder loses the document and the target folder gains it, so both views
// are invalidated. This path always passes false for isTemplate.
void DocumentCommands::moveDocument(const DocumentModel& document, int sourceFolderId, int targetFolderId,
                                    int tenantId, QObject* context, Callback<Unit> done) {
    Callback<Unit> answer = guarded(context, std::move(done));
    // Moving from folder 5 to folder 5 changes nothing, so no request goes out and no notice is
    // shown. The answer is still due, and it is posted so that done runs after this call has
    // returned.
    if (sourceFolderId == targetFolderId) {
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    // The caller's record is const and may be on screen, so the new folder goes into a copy.
    DocumentModel moved = document;
    moved.folderId = targetFolderId;
    repository().updateDocument(
        tenantId, moved, this,
        [this, sourceFolderId, targetFolderId, tenantId, answer](RepoResult<DocumentModel> result) {
            // A reply that succeeds but carries no record counts as a failure too, since nothing
            // then confirms the change. Rename, copy, upload and web display test their replies
            // the same way.
            if (result.isFailure() || !result.data()) {
                m_notices.showFailure(result, m_texts.couldNotMoveMessage());
            } else {
                m_notices.invalidateDocumentView(sourceFolderId, false, tenantId);
                m_notices.invalidateDocumentView(targetFolderId, false, tenantId);
                m_notices.message(m_texts.movedMessage());
            }
            answer(Unit{});
        });
}

// Works in four steps, each started from the reply to the one before: validate the name, fetch the
// current record, send it back with the new name, then let the working copy follow. A failure at
// any step shows its notice, answers and ends the chain.
void DocumentCommands::renameDocument(int documentId, int folderId, const QString& newName, int tenantId,
                                      QObject* context, Callback<Unit> done, bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    const FileNameValidationResult valid = FileNameValidatorHelper::validate(newName);
    if (!valid.isValid()) {
        m_notices.error(fileNameValidationErrorText(*valid.error(), m_texts.l10n()));
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    // Copied out because the callbacks run after valid has gone. The validator's version of the
    // name is used from here on, not the text the caller passed.
    const QString name = *valid.name();
    // The caller gives only an id, while the update sends a whole record. Fetching it first keeps
    // every other field at the server's current value.
    repository().queryDocumentById(
        tenantId, documentId, this,
        [this, folderId, name, tenantId, isTemplate, answer](RepoResult<DocumentModel> current) {
            if (current.isFailure() || !current.data()) {
                m_notices.showFailure(current, m_texts.couldNotLoadMessage(isTemplate));
                answer(Unit{});
                return;
            }
            // The record as it was is kept next to the renamed one, because followRename needs
            // both to get from the old state to the new.
            const DocumentModel before = *current.data();
            DocumentModel renamed = before;
            renamed.name = name;
            repository().updateDocument(
                tenantId, renamed, this,
                [this, before, folderId, tenantId, isTemplate, answer](RepoResult<DocumentModel> result) {
                    if (result.isFailure() || !result.data()) {
                        m_notices.showFailure(result, m_texts.couldNotRenameMessage(isTemplate));
                        answer(Unit{});
                        return;
                    }
                    // Gets the record the server returned, not the one that was sent. The view
                    // reload, the notice and the answer wait until the working copy has been dealt
                    // with.
                    m_workingCopies.followRename(before, *result.data(), isTemplate, this,
                                                 [this, folderId, tenantId, isTemplate, answer](Unit) {
                                                     m_notices.invalidateDocumentView(folderId, isTemplate,
                                                                                      tenantId);
                                                     m_notices.message(m_texts.renamedMessage(isTemplate));
                                                     answer(Unit{});
                                                 });
                });
        });
}

// The copy is made by the server from the record passed in. folderId serves only to invalidate the
// view that lists the result; it is not part of the request.
void DocumentCommands::copyDocument(const DocumentModel& document, int folderId, int tenantId,
                                    QObject* context, Callback<Unit> done, bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    repository().copyDocument(
        tenantId, document, this,
        [this, folderId, tenantId, isTemplate, answer](RepoResult<DocumentModel> result) {
            if (result.isFailure() || !result.data()) {
                m_notices.showFailure(result, m_texts.couldNotCopyMessage(isTemplate));
            } else {
                m_notices.invalidateDocumentView(folderId, isTemplate, tenantId);
                m_notices.message(m_texts.copiedMessage(isTemplate));
            }
            answer(Unit{});
        });
}

// The server goes first: if it refuses, the watch and the local copy stay untouched. Afterwards
// the watch ends, the local copy is removed if it is synchronised, and then the views and notices
// follow.
void DocumentCommands::deleteDocument(const DocumentModel& document, int folderId, int tenantId,
                                      QObject* context, Callback<Unit> done, bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    DocumentModel record = document;
    // A tenant id of 0 is taken as not set. With tenantId 7, a record holding 0 is sent with 7,
    // while one holding 3 keeps 3. The completed record also serves the local removal below.
    if (record.documentTenantId == 0)
        record.documentTenantId = tenantId;
    repository().deleteDocument(
        tenantId, record, this,
        [this, record, folderId, tenantId, isTemplate, answer](RepoResult<DocumentModel> result) {
            // Only a failure stops here. Unlike the updates, a delete may come back without a
            // record, so missing data is not tested.
            if (result.isFailure()) {
                m_notices.showFailure(result, m_texts.couldNotDeleteMessage(isTemplate));
                answer(Unit{});
                return;
            }
            // The watch has to end before the file is touched. Otherwise the removal would happen
            // under a watch that is still active for this document.
            m_workingCopies.watchManager().disposeDocument(
                record.id, false, this, [this, record, folderId, tenantId, isTemplate, answer](Unit) {
                    // Only a copy that holds nothing unsynchronised goes.
                    m_workingCopies.localDocumentManager().deleteIfSynced(
                        record, this, [this, record, folderId, tenantId, isTemplate, answer](Status removed) {
                            m_notices.invalidateDocumentView(folderId, isTemplate, tenantId);
                            // The hook is optional and is tested before the call. It takes the row
                            // out of the shown list directly, and only for documents; templates
                            // rely on the invalidated view alone.
                            const DocumentViewHooks& hooks = m_scope.read(documentViewHooksProvider);
                            if (!isTemplate && hooks.removeDocumentRow)
                                hooks.removeDocumentRow(tenantId, folderId, record.id);
                            m_notices.message(m_texts.deletedMessage(isTemplate));
                            // The document is gone from the server whatever happened locally, so
                            // the success notice has already been shown. A local failure adds a
                            // log entry, a sync status reload and a second notice, and the answer
                            // follows in either case.
                            if (!removed) {
                                logFailure("deleteDocument", removed.errorMessage(),
                                           {{QStringLiteral("tenantId"), tenantId},
                                            {QStringLiteral("folderId"), folderId},
                                            {QStringLiteral("documentId"), record.id},
                                            {QStringLiteral("isTemplate"), isTemplate}});
                                m_notices.invalidateSyncStatus(tenantId);
                                m_notices.error(m_texts.copyNotRemovedMessage());
                            }
                            answer(Unit{});
                        });
                });
        });
}

// Chain: validate, create on the server, save the bytes locally, watch the copy, open it. The
// answer is false only when validation or creation fails. Once the document exists it is true,
// even if a later step goes wrong.
void DocumentCommands::createEmptyDocument(const QString& documentName, DocumentRecordPrompt savePrompt,
                                           int targetFolderId, int tenantId, OfficeDocumentType type,
                                           QObject* context, Callback<bool> done, bool isTemplate) {
    Callback<bool> answer = guarded(context, std::move(done));
    const FileNameValidationResult valid = FileNameValidatorHelper::validate(documentName);
    if (!valid.isValid()) {
        m_notices.error(fileNameValidationErrorText(*valid.error(), m_texts.l10n()));
        postToUi(this, [answer] { answer(false); });
        return;
    }
    // Built once and captured by value, so that a failed creation and a later failed local step
    // log the same details.
    const LogData data{{QStringLiteral("tenantId"), tenantId},
                       {QStringLiteral("targetFolderId"), targetFolderId},
                       {QStringLiteral("documentName"), *valid.name()},
                       {QStringLiteral("isTemplate"), isTemplate}};
    // The helper gets the repository and the template mark and hands back both the new record and
    // its bytes, so the local copy can be written without a download.
    EmptyOfficeDocumentHelper::create(
        targetFolderId, *valid.name(), repository(), tenantId, type, templateType(isTemplate), this,
        [this, savePrompt, targetFolderId, tenantId, isTemplate, data,
         answer](Result<EmptyOfficeDocumentCreateResult> created) {
            if (!created) {
                logFailure("createEmptyDocument", created.errorMessage(), data);
                m_notices.error(m_texts.couldNotCreateMessage(isTemplate));
                answer(false);
                return;
            }
            const DocumentModel document = created.value().document;
            // Invalidated before the local steps, so the new document shows up in its folder even
            // if it cannot be opened here.
            m_notices.invalidateDocumentView(targetFolderId, isTemplate, tenantId);
            m_notices.message(m_texts.createdMessage(isTemplate));
            // The server has the document from here on: a local failure
            // leaves it there and says only that it could not be opened.
            auto notOpened = [this, isTemplate, data, answer](const QString& reason) {
                logFailure("createEmptyDocument", reason, data);
                m_notices.error(m_texts.couldNotOpenMessage(isTemplate));
                answer(true);
            };
            m_workingCopies.localDocumentManager().saveDocument(
                document, created.value().bytes, documentChangeTime(document), this,
                [this, document, savePrompt, tenantId, isTemplate, notOpened, answer](Result<QString> file) {
                    if (!file) {
                        notOpened(file.errorMessage());
                        return;
                    }
                    // Watching starts before the file is opened, so that edits made in the opened
                    // application already fall under the watch. savePrompt is handed over here for
                    // later use by the watch.
                    if (!m_workingCopies.watchCopy(document, file.value(), savePrompt, tenantId,
                                                   isTemplate)) {
                        notOpened(QStringLiteral("the working copy could not be watched"));
                        return;
                    }
                    // No notOpened call on a refusal: this step only takes back the watch and then
                    // answers true, since the document does exist on the server.
                    if (m_workingCopies.openLocalFile(file.value(), isTemplate)) {
                        answer(true);
                        return;
                    }
                    m_workingCopies.watchManager().disposeDocument(document.id, false, this,
                                                                   [answer](Unit) { answer(true); });
                });
        });
}

// Differs from uploadFileFromPath only in where the content comes from. Both build the same
// request and share one reply handler, so a change to the notices belongs in uploadAnswer.
void DocumentCommands::uploadFile(const QByteArray& bytes, const QString& fileName, int folderId,
                                  int tenantId, QObject* context, Callback<Unit> done, bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    repository().uploadFile(tenantId, bytes, newUploadRequest(fileName, folderId, isTemplate), this,
                            uploadAnswer(folderId, tenantId, isTemplate, std::move(answer)));
}

void DocumentCommands::uploadFileFromPath(const QString& path, const QString& fileName, int folderId,
                                          int tenantId, QObject* context, Callback<Unit> done,
                                          bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    // Only the path is handed over, so the file has to stay in place until the upload has read it.
    // The name sent comes from fileName and may differ from the one on disk.
    repository().uploadFileFromPath(tenantId, path, newUploadRequest(fileName, folderId, isTemplate), this,
                                    uploadAnswer(folderId, tenantId, isTemplate, std::move(answer)));
}

// Returns the handler instead of running it. The handler keeps its own copies of the ids and of
// the answer, because it is called long after the upload method has returned.
Callback<RepoResult<DocumentModel>> DocumentCommands::uploadAnswer(int folderId, int tenantId,
                                                                   bool isTemplate, Callback<Unit> answer) {
    return [this, folderId, tenantId, isTemplate, answer](RepoResult<DocumentModel> result) {
        if (result.isFailure() || !result.data()) {
            m_notices.showFailure(result, m_texts.couldNotUploadMessage(isTemplate));
        } else {
            m_notices.invalidateDocumentView(folderId, isTemplate, tenantId);
            m_notices.message(m_texts.uploadedMessage(isTemplate));
        }
        answer(Unit{});
    };
}

// Two stages: all bytes are fetched first, and only then is the user asked for a path. A failed
// transfer therefore never opens the dialog.
void DocumentCommands::downloadDocument(const DocumentModel& document, int tenantId, QObject* context,
                                        Callback<Unit> done, bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    repository().downloadFile(tenantId, document.id, this,
                              [this, document, tenantId, isTemplate, answer](RepoResult<QByteArray> bytes) {
                                  if (bytes.isFailure() || !bytes.data()) {
                                      m_notices.showFailure(bytes,
                                                            m_texts.couldNotDownloadMessage(isTemplate));
                                      answer(Unit{});
                                      return;
                                  }
                                  // The dialog is read from the scope at this point, so whichever
                                  // one is registered by then is used.
                                  DocumentDownloadHelper::saveBytes(
                                      m_scope.read(documentSaveDialogProvider), *bytes.data(), document, this,
                                      [this, document, tenantId, isTemplate, answer](Result<bool> saved) {
                                          // Three outcomes: a failed write is logged and shown,
                                          // true brings the saved notice, and false means the user
                                          // cancelled, which passes without a notice. All three
                                          // answer.
                                          if (!saved) {
                                              logFailure("downloadDocument", saved.errorMessage(),
                                                         {{QStringLiteral("tenantId"), tenantId},
                                                          {QStringLiteral("documentId"), document.id},
                                                          {QStringLiteral("isTemplate"), isTemplate}});
                                              m_notices.error(m_texts.couldNotDownloadMessage(isTemplate));
                                          } else if (saved.value()) {
                                              m_notices.message(m_texts.savedMessage(isTemplate));
                                          }
                                          answer(Unit{});
                                      });
                              });
}

// Answers with a value or with none, so the caller needs no error handling of its own; the notice
// has been shown by then.
void DocumentCommands::getDocumentDownloadUrl(int documentId, int tenantId, QObject* context,
                                              Callback<std::optional<QString>> done) {
    Callback<std::optional<QString>> answer = guarded(context, std::move(done));
    repository().getDownloadUrl(tenantId, documentId, this, [this, answer](RepoResult<QString> link) {
        // An empty link is treated like a failed request, so a caller that receives a value can
        // count on it not being empty.
        if (link.isFailure() || !link.data() || link.data()->isEmpty()) {
            m_notices.showFailure(link, m_texts.linkFailedMessage());
            answer(std::nullopt);
            return;
        }
        answer(*link.data());
    });
}

// The new state is derived from the record passed in, not from a fresh one: pdf true is sent as
// false, and false as true. A caller holding an outdated record therefore sends the opposite of
// that outdated state.
void DocumentCommands::toggleWebVisibility(const DocumentModel& document, int folderId, int tenantId,
                                           QObject* context, Callback<Unit> done) {
    Callback<Unit> answer = guarded(context, std::move(done));
    DocumentModel switched = document;
    switched.pdf = !document.pdf;
    repository().updateDocument(tenantId, switched, this,
                                [this, folderId, tenantId, answer](RepoResult<DocumentModel> result) {
                                    if (result.isFailure() || !result.data()) {
                                        m_notices.showFailure(result, m_texts.webDisplayFailedMessage());
                                    } else {
                                        m_notices.invalidateDocumentView(folderId, false, tenantId);
                                        // What the server kept, not what was asked.
                                        m_notices.message(m_texts.webDisplayMessage(result.data()->pdf));
                                    }
                                    answer(Unit{});
                                });
}

// --- providers -----------------------------------------------------------

// Reads the working copies first: the scope then ends these commands
// before the copies they act on.
const Provider<DocumentCommands> documentCommandsProvider{
    QStringLiteral("documentCommandsProvider"), [](AppScope& scope) {
        // The reference passed in belongs to the scope; the commands use the working copies but do
        // not own them.
        return std::make_unique<DocumentCommands>(scope, scope.read(documentWorkingCopiesProvider));
    }};

} // namespace orv
