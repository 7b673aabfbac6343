// The server operations of DocumentActions on documents and templates.

#include <QPointer>

#include "core/l10n/app_localizations.h"
#include "core/scope/app_scope.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/actions/document_actions.h"
#include "modules/document/services/actions/document_actions_support.h"
#include "modules/document/services/actions/document_download_helper.h"
#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/helpers/file_name_validator_helper.h"
#include "modules/document/services/working_copy/document_sync_service.h"
#include "modules/document/services/working_copy/local_document_manager.h"
#include "modules/document/state/document_providers.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv {

using document_actions::logFailure;

namespace {

// Gives the type that uploads and empty documents are sent with. A plain document gets no type at
// all instead of a value of its own, so code reading the request has to treat an unset type as
// "document".
std::optional<QString> templateType(bool isTemplate) {
    return isTemplate ? std::optional<QString>(QStringLiteral("template")) : std::nullopt;
}

// A new document's upload: the name's last point parts name and ending.
DocumentRepository::UploadRequest newUploadRequest(const QString& fileName, int folderId, bool isTemplate) {
    // Shared by uploadFile and uploadFileFromPath, so that a file sent as bytes and one sent by
    // path carry the same fields. A field added for one of them belongs here.
    const auto [name, ext] = DocumentPathHelper::splitFileName(fileName);
    DocumentRepository::UploadRequest request;
    request.folderId = folderId;
    request.fileName = name;
    request.ext = ext;
    request.type = templateType(isTemplate);
    return request;
}

// Calls then once the holder is not loading: at once, or after its change.
template <class Holder> void whenSettled(Holder& holder, QObject* context, std::function<void()> then) {
    // A holder that is already settled runs then inside this call, before whenSettled returns. A
    // caller that needs it to run later has to post it itself, as _reloadFolderTree does. Settled
    // means not loading, which includes a failed load, so then must not assume that there is a
    // value.
    if (!holder.state().isLoading()) {
        then();
        return;
    }
    // The lambda needs the handle of its own connection, but connect returns that handle only
    // after the lambda has been built. The shared pointer lets the lambda see the value assigned
    // afterwards; a plain copy would still hold the empty handle.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&holder, &StateHolder::changed, context, [&holder, connection, then] {
        // Changes reported while the load still runs are passed over and the connection stays.
        // With the changes loading, loading, value, the first two return here and the third one
        // calls then.
        if (holder.state().isLoading())
            return;
        // Disconnecting comes before then, because then may itself set off changes of the holder.
        // Otherwise such a change, or any later one, would run then a second time.
        QObject::disconnect(*connection);
        then();
    });
}

} // namespace

// The folder-tree reload of one tenant and the refreshes that wait for it.
struct DocumentActions::TreeReload {
    // One entry per folder refresh waiting for this tenant's tree, in the order in which they
    // asked. refreshFolderDocuments appends here, and the end of the reload takes the whole list
    // out and runs it.
    QList<std::function<void()>> waiters;
};

// Shows the message that came with the result, or else the fallback for the operation. Most
// callers also come here with a result that did not fail but has no data, so the fallback must
// make sense without any reason from the server.
template <class T>
void DocumentActions::showFailure(const RepoResult<T>& result, const QString& fallback) const {
    // A missing message and an empty one are treated alike: both end in the fallback, so the user
    // never gets a blank error.
    const QString message = result.message().value_or(QString());
    _error(message.isEmpty() ? fallback : message);
}

// --- texts ---------------------------------------------------------------

QString DocumentActions::_deletedMessage(bool isTemplate) const {
    // The texts go to pick in the order German, English, French, Italian, here and in the other
    // messages below. Swapping two of them still compiles but shows the wrong language. Templates
    // have whole sentences of their own because gender and article differ from those of a
    // document.
    if (isTemplate)
        return _l10n().pick(u"Vorlage wurde gelöscht.", u"The template was deleted.",
                            u"Le modèle a été supprimé.", u"Il modello è stato eliminato.");
    return _l10n().pick(u"Dokument wurde gelöscht.", u"The document was deleted.",
                        u"Le document a été supprimé.", u"Il documento è stato eliminato.");
}

// Fallback for a delete the server refused. A delete that worked but left the local copy behind is
// reported with copyNotRemovedMessage instead.
QString DocumentActions::_couldNotDeleteMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage konnte nicht gelöscht werden.", u"The template could not be deleted.",
                            u"Le modèle n’a pas pu être supprimé.",
                            u"Non è stato possibile eliminare il modello.");
    return _l10n().pick(u"Dokument konnte nicht gelöscht werden.", u"The document could not be deleted.",
                        u"Le document n’a pas pu être supprimé.",
                        u"Non è stato possibile eliminare il documento.");
}

QString DocumentActions::_renamedMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage wurde umbenannt.", u"The template was renamed.",
                            u"Le modèle a été renommé.", u"Il modello è stato rinominato.");
    return _l10n().pick(u"Dokument wurde umbenannt.", u"The document was renamed.",
                        u"Le document a été renommé.", u"Il documento è stato rinominato.");
}

QString DocumentActions::_couldNotRenameMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage konnte nicht umbenannt werden.", u"The template could not be renamed.",
                            u"Le modèle n’a pas pu être renommé.",
                            u"Non è stato possibile rinominare il modello.");
    return _l10n().pick(u"Dokument konnte nicht umbenannt werden.", u"The document could not be renamed.",
                        u"Le document n’a pas pu être renommé.",
                        u"Non è stato possibile rinominare il documento.");
}

// Used by renameDocument when the current record cannot be fetched. At that point nothing has been
// changed yet, which is why the text speaks of loading and not of renaming.
QString DocumentActions::_couldNotLoadMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage konnte nicht geladen werden.", u"The template could not be loaded.",
                            u"Le modèle n’a pas pu être chargé.",
                            u"Non è stato possibile caricare il modello.");
    return _l10n().pick(u"Dokument konnte nicht geladen werden.", u"The document could not be loaded.",
                        u"Le document n’a pas pu être chargé.",
                        u"Non è stato possibile caricare il documento.");
}

QString DocumentActions::_copiedMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage wurde kopiert.", u"The template was copied.", u"Le modèle a été copié.",
                            u"Il modello è stato copiato.");
    return _l10n().pick(u"Dokument wurde kopiert.", u"The document was copied.", u"Le document a été copié.",
                        u"Il documento è stato copiato.");
}

QString DocumentActions::_couldNotCopyMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage konnte nicht kopiert werden.", u"The template could not be copied.",
                            u"Le modèle n’a pas pu être copié.",
                            u"Non è stato possibile copiare il modello.");
    return _l10n().pick(u"Dokument konnte nicht kopiert werden.", u"The document could not be copied.",
                        u"Le document n’a pas pu être copié.",
                        u"Non è stato possibile copiare il documento.");
}

// createDocumentFromTemplate also uses this, with false, because its result is a document although
// a template was the source.
QString DocumentActions::_createdMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage wurde erstellt.", u"The template was created.",
                            u"Le modèle a été créé.", u"Il modello è stato creato.");
    return _l10n().pick(u"Dokument wurde erstellt.", u"The document was created.", u"Le document a été créé.",
                        u"Il documento è stato creato.");
}

QString DocumentActions::_couldNotCreateMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage konnte nicht erstellt werden.", u"The template could not be created.",
                            u"Le modèle n’a pas pu être créé.", u"Non è stato possibile creare il modello.");
    return _l10n().pick(u"Dokument konnte nicht erstellt werden.", u"The document could not be created.",
                        u"Le document n’a pas pu être créé.", u"Non è stato possibile creare il documento.");
}

QString DocumentActions::_uploadedMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage wurde hochgeladen.", u"The template was uploaded.",
                            u"Le modèle a été téléversé.", u"Il modello è stato caricato.");
    return _l10n().pick(u"Dokument wurde hochgeladen.", u"The document was uploaded.",
                        u"Le document a été téléversé.", u"Il documento è stato caricato.");
}

QString DocumentActions::_couldNotUploadMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage konnte nicht hochgeladen werden.",
                            u"The template could not be uploaded.", u"Le modèle n’a pas pu être téléversé.",
                            u"Non è stato possibile caricare il modello.");
    return _l10n().pick(u"Dokument konnte nicht hochgeladen werden.", u"The document could not be uploaded.",
                        u"Le document n’a pas pu être téléversé.",
                        u"Non è stato possibile caricare il documento.");
}

// Covers both halves of downloadDocument: fetching the bytes from the server and writing them to
// disk.
QString DocumentActions::_couldNotDownloadMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(
            u"Vorlage konnte nicht heruntergeladen werden.", u"The template could not be downloaded.",
            u"Le modèle n’a pas pu être téléchargé.", u"Non è stato possibile scaricare il modello.");
    return _l10n().pick(u"Dokument konnte nicht heruntergeladen werden.",
                        u"The document could not be downloaded.", u"Le document n’a pas pu être téléchargé.",
                        u"Non è stato possibile scaricare il documento.");
}

QString DocumentActions::couldNotCreateFromTemplateMessage() const {
    return _l10n().pick(u"Dokument konnte nicht aus Vorlage erstellt werden.",
                        u"The document could not be created from the template.",
                        u"Le document n’a pas pu être créé à partir du modèle.",
                        u"Non è stato possibile creare il documento dal modello.");
}

QString DocumentActions::assignmentsSavedMessage() const {
    return _l10n().pick(u"Vorlagen-Zuordnungen wurden gespeichert.", u"The template assignments were saved.",
                        u"Les affectations des modèles ont été enregistrées.",
                        u"Le assegnazioni dei modelli sono state salvate.");
}

QString DocumentActions::couldNotSaveAssignmentsMessage() const {
    return _l10n().pick(u"Vorlagen-Zuordnungen konnten nicht gespeichert werden.",
                        u"The template assignments could not be saved.",
                        u"Les affectations des modèles n’ont pas pu être enregistrées.",
                        u"Non è stato possibile salvare le assegnazioni dei modelli.");
}

QString DocumentActions::movedMessage() const {
    return _l10n().pick(u"Dokument wurde verschoben.", u"The document was moved.",
                        u"Le document a été déplacé.", u"Il documento è stato spostato.");
}

QString DocumentActions::couldNotMoveMessage() const {
    return _l10n().pick(u"Dokument konnte nicht verschoben werden.", u"The document could not be moved.",
                        u"Le document n’a pas pu être déplacé.",
                        u"Non è stato possibile spostare il documento.");
}

// Also shown when the server answers successfully but with an empty link.
QString DocumentActions::linkFailedMessage() const {
    return _l10n().pick(u"Download-Link konnte nicht erstellt werden.",
                        u"The download link could not be created.",
                        u"Le lien de téléchargement n’a pas pu être créé.",
                        u"Non è stato possibile creare il link di download.");
}

// The argument is the state now in force, not the one that was requested; toggleWebVisibility
// passes the flag from the server's answer.
QString DocumentActions::webDisplayMessage(bool enabled) const {
    if (enabled)
        return _l10n().pick(u"Web-Darstellung wurde aktiviert.", u"Web display was enabled.",
                            u"L’affichage web a été activé.", u"La visualizzazione web è stata attivata.");
    return _l10n().pick(u"Web-Darstellung wurde deaktiviert.", u"Web display was disabled.",
                        u"L’affichage web a été désactivé.", u"La visualizzazione web è stata disattivata.");
}

QString DocumentActions::webDisplayFailedMessage() const {
    return _l10n().pick(u"Web-Darstellung konnte nicht geändert werden.",
                        u"Web display could not be changed.", u"L’affichage web n’a pas pu être modifié.",
                        u"Non è stato possibile modificare la visualizzazione web.");
}

// --- operations ----------------------------------------------------------

void DocumentActions::moveDocument(const DocumentModel& document, int sourceFolderId, int targetFolderId,
                                   int tenantId, QObject* context, Callback<Unit> done) {
    // Only answer is tied to the caller's context. The request and its handler get this object
    // instead, so refreshing the folders and telling the user do not hang on the caller's widget.
    // The other operations here follow the same pattern.
    Callback<Unit> answer = guarded(context, std::move(done));
    // A move onto the same folder sends no request and shows no message, but done still has to be
    // answered. The answer goes through postToUi, so the caller does not get it from inside its
    // own call.
    if (sourceFolderId == targetFolderId) {
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    // The record is sent as the caller holds it, with nothing but the folder changed.
    // renameDocument works differently and fetches the current record first.
    DocumentModel moved = document;
    moved.folderId = targetFolderId;
    repository().updateDocument(
        tenantId, moved, this,
        [this, sourceFolderId, targetFolderId, tenantId, answer](RepoResult<DocumentModel> result) {
            // A success without a record counts as a failure too. The operations below that need
            // the returned record keep to the same rule.
            if (result.isFailure() || !result.data()) {
                showFailure(result, couldNotMoveMessage());
            } else {
                // Both lists change: a move from folder 4 to folder 9 takes a row from 4 and adds
                // one to 9. Dropping just one would leave the document shown twice or not at all.
                // The false says that these are document lists, not template lists.
                _invalidateDocumentView(sourceFolderId, false, tenantId);
                _invalidateDocumentView(targetFolderId, false, tenantId);
                _message(movedMessage());
            }
            answer(Unit{});
        });
}

// Runs in steps that each need the one before: check the name, fetch the record, update it on the
// server, let the local copy follow, then refresh the list and report. Each way out answers done
// once.
void DocumentActions::renameDocument(int documentId, int folderId, const QString& newName, int tenantId,
                                     QObject* context, Callback<Unit> done, bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    const FileNameValidationResult valid = FileNameValidatorHelper::validate(newName);
    if (!valid.isValid()) {
        // valid.error() is dereferenced only on this branch and valid.name() only after it, since
        // each is read just for the outcome it belongs to.
        _error(fileNameValidationErrorText(*valid.error(), _l10n()));
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    const QString name = *valid.name();
    // The update sends a whole record, so the current one is fetched first and only its name is
    // replaced. Building it from older data could write outdated values back into the other
    // fields.
    repository().queryDocumentById(
        tenantId, documentId, this,
        [this, folderId, name, tenantId, isTemplate, answer](RepoResult<DocumentModel> current) {
            if (current.isFailure() || !current.data()) {
                showFailure(current, _couldNotLoadMessage(isTemplate));
                answer(Unit{});
                return;
            }
            // The unchanged record is kept because the local copy is still filed under the former
            // name; followRename needs both the old and the new record to find and move it.
            const DocumentModel before = *current.data();
            DocumentModel renamed = before;
            renamed.name = name;
            repository().updateDocument(
                tenantId, renamed, this,
                [this, before, folderId, tenantId, isTemplate, answer](RepoResult<DocumentModel> result) {
                    if (result.isFailure() || !result.data()) {
                        showFailure(result, _couldNotRenameMessage(isTemplate));
                        answer(Unit{});
                        return;
                    }
                    // The new state handed on is the server's answer, not the record that was
                    // sent. The list refresh and the success message wait for the local copy, but
                    // do not depend on it: followRename calls back even when the copy could not be
                    // moved, since the server has already taken the new name.
                    followRename(before, *result.data(), isTemplate, this,
                                 [this, folderId, tenantId, isTemplate, answer](Unit) {
                                     _invalidateDocumentView(folderId, isTemplate, tenantId);
                                     _message(_renamedMessage(isTemplate));
                                     answer(Unit{});
                                 });
                });
        });
}

// Brings the local working copy in line after the server has accepted a new name. A document's
// copy is renamed in place together with its watch; a template's copy is let go. Both routes end
// in report, so done is called whether or not the local step worked, and a caller cannot tell the
// two apart from it.
void DocumentActions::followRename(const DocumentModel& before, const DocumentModel& after, bool isTemplate,
                                   QObject* context, Callback<Unit> done) {
    const int tenantId = before.documentTenantId;
    LogData data{{QStringLiteral("tenantId"), tenantId},
                 {QStringLiteral("documentId"), before.id},
                 {QStringLiteral("newName"), after.name.value_or(QString())},
                 {QStringLiteral("isTemplate"), isTemplate}};
    // The common end of both routes. A failure is logged and the tenant's sync status is dropped
    // so that it gets worked out again, but the user sees no error here, because the rename on the
    // server stands.
    auto report = [this, tenantId, data, done](Status status) {
        if (!status) {
            // The copy stays where it was; the overview shows it.
            logFailure("renameDocument", status.errorMessage(), data);
            invalidateSyncStatus(tenantId);
        }
        done(Unit{});
    };
    if (!isTemplate) {
        // The file is renamed first and the watch is moved only after that succeeded. Moving the
        // watch earlier would point it at a path that does not exist yet, or never will if the
        // rename fails.
        m_localDocumentManager.renameLocalDocument(
            before, after, context, [this, before, after, report](Status status) {
                // An editor may hold the copy open: its watch moves along,
                // and still counts saves made under the former name.
                if (status && m_watchManager.isWatching(before.id)) {
                    // The path is looked up with the new record, because the copy is now filed
                    // under the new name. If the lookup gives no file, the watch is left as it
                    // was.
                    if (const Result<QString> file = m_localDocumentManager.getDocumentFile(after); file)
                        m_watchManager.followRename(before.id, after, file.value());
                }
                report(status);
            });
        return;
    }
    // A template's copy is opened afresh under the new name; an edited one
    // is kept rather than lost.
    m_watchManager.disposeDocument(before.id, false, context, [this, before, context, report](Unit) {
        // Uses the old record, because this copy was never renamed and still lies under the former
        // name. report fits directly as the callback and receives the outcome of the deletion.
        m_localDocumentManager.deleteIfSynced(before, context, report);
    });
}

void DocumentActions::copyDocument(const DocumentModel& document, int folderId, int tenantId,
                                   QObject* context, Callback<Unit> done, bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    // The folder is not part of this request: folderId only tells which list to refresh
    // afterwards. Passing a different folder would not place the copy there.
    repository().copyDocument(
        tenantId, document, this,
        [this, folderId, tenantId, isTemplate, answer](RepoResult<DocumentModel> result) {
            if (result.isFailure() || !result.data()) {
                showFailure(result, _couldNotCopyMessage(isTemplate));
            } else {
                _invalidateDocumentView(folderId, isTemplate, tenantId);
                _message(_copiedMessage(isTemplate));
            }
            answer(Unit{});
        });
}

void DocumentActions::deleteDocument(const DocumentModel& document, int folderId, int tenantId,
                                     QObject* context, Callback<Unit> done, bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    DocumentModel record = document;
    // Fills in the tenant for a record that carries none, because the local steps below get the
    // record without a separate tenant. With tenantId 7, a record holding 0 is handled as 7, while
    // one holding 5 keeps its 5.
    if (record.documentTenantId == 0)
        record.documentTenantId = tenantId;
    repository().deleteDocument(
        tenantId, record, this,
        [this, record, folderId, tenantId, isTemplate, answer](RepoResult<DocumentModel> result) {
            // The server goes first. If it refuses, the method ends here with the watch and the
            // local copy untouched, so the user can go on working with the document. The returned
            // record is not needed, so only the failure flag is checked.
            if (result.isFailure()) {
                showFailure(result, _couldNotDeleteMessage(isTemplate));
                answer(Unit{});
                return;
            }
            // The watch is ended before the copy is removed, and the deletion starts only in its
            // callback. Running the two side by side would let the file vanish while it is still
            // being watched.
            m_watchManager.disposeDocument(
                record.id, false, this, [this, record, folderId, tenantId, isTemplate, answer](Unit) {
                    // Only a copy that holds nothing unsynchronised goes.
                    m_localDocumentManager.deleteIfSynced(
                        record, this, [this, record, folderId, tenantId, isTemplate, answer](Status removed) {
                            // Done whatever became of the local copy: the document is gone from
                            // the server, so the list is out of date in either case.
                            _invalidateDocumentView(folderId, isTemplate, tenantId);
                            const DocumentViewHooks& hooks = m_scope.read(documentViewHooksProvider);
                            // The hook may be unset, so it is tested before the call. It is used
                            // for documents only; templates rely on the invalidation above.
                            if (!isTemplate && hooks.removeDocumentRow)
                                hooks.removeDocumentRow(tenantId, folderId, record.id);
                            _message(_deletedMessage(isTemplate));
                            // The user may get two messages here, first that the document was
                            // deleted and then that its copy stayed behind. Both are true, as the
                            // copy is kept when removing it fails or would lose unsynchronised
                            // changes.
                            if (!removed) {
                                logFailure("deleteDocument", removed.errorMessage(),
                                           {{QStringLiteral("tenantId"), tenantId},
                                            {QStringLiteral("folderId"), folderId},
                                            {QStringLiteral("documentId"), record.id},
                                            {QStringLiteral("isTemplate"), isTemplate}});
                                invalidateSyncStatus(tenantId);
                                _error(copyNotRemovedMessage());
                            }
                            answer(Unit{});
                        });
                });
        });
}

// Creates the document on the server, stores a working copy, watches it and opens it. The answer
// tells whether the server has the document, not whether it was opened: false comes from a
// rejected name or a failed creation, and every later failure still answers true. A caller must
// not create it again just because no editor appeared.
void DocumentActions::createEmptyDocument(const QString& documentName, DocumentRecordPrompt savePrompt,
                                          int targetFolderId, int tenantId, OfficeDocumentType type,
                                          QObject* context, Callback<bool> done, bool isTemplate) {
    Callback<bool> answer = guarded(context, std::move(done));
    const FileNameValidationResult valid = FileNameValidatorHelper::validate(documentName);
    if (!valid.isValid()) {
        _error(fileNameValidationErrorText(*valid.error(), _l10n()));
        postToUi(this, [answer] { answer(false); });
        return;
    }
    const LogData data{{QStringLiteral("tenantId"), tenantId},
                       {QStringLiteral("targetFolderId"), targetFolderId},
                       {QStringLiteral("documentName"), *valid.name()},
                       {QStringLiteral("isTemplate"), isTemplate}};
    EmptyOfficeDocumentHelper::create(
        targetFolderId, *valid.name(), repository(), tenantId, type, templateType(isTemplate), this,
        [this, savePrompt, targetFolderId, tenantId, isTemplate, data,
         answer](Result<EmptyOfficeDocumentCreateResult> created) {
            if (!created) {
                logFailure("createEmptyDocument", created.errorMessage(), data);
                _error(_couldNotCreateMessage(isTemplate));
                answer(false);
                return;
            }
            const DocumentModel document = created.value().document;
            // The list and the success message come before the local steps, because none of those
            // can undo the creation. Waiting for them would hide an existing document if saving
            // the copy fails.
            _invalidateDocumentView(targetFolderId, isTemplate, tenantId);
            _message(_createdMessage(isTemplate));
            // The server has the document from here on: a local failure
            // leaves it there and says only that it could not be opened.
            auto notOpened = [this, isTemplate, data, answer](const QString& reason) {
                logFailure("createEmptyDocument", reason, data);
                _error(_couldNotOpenMessage(isTemplate));
                answer(true);
            };
            // The creation result brings the bytes along, so the copy is written from them without
            // a download. The document's own change time is passed with it.
            m_localDocumentManager.saveDocument(
                document, created.value().bytes, documentChangeTime(document), this,
                [this, document, savePrompt, tenantId, isTemplate, notOpened, answer](Result<QString> file) {
                    if (!file) {
                        notOpened(file.errorMessage());
                        return;
                    }
                    // The watch is set up before the file is opened, so that a save made right
                    // after opening is already noticed.
                    if (!watchCopy(document, file.value(), savePrompt, tenantId, isTemplate)) {
                        notOpened(QStringLiteral("the working copy could not be watched"));
                        return;
                    }
                    if (_openLocalFile(file.value(), isTemplate)) {
                        answer(true);
                        return;
                    }
                    // The file could not be opened, so nobody will edit it through this call and
                    // its watch is ended again. The answer waits for that and is still true, since
                    // the document exists on the server.
                    m_watchManager.disposeDocument(document.id, false, this,
                                                   [answer](Unit) { answer(true); });
                });
        });
}

void DocumentActions::uploadFile(const QByteArray& bytes, const QString& fileName, int folderId, int tenantId,
                                 QObject* context, Callback<Unit> done, bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    // Success and failure are both handled by uploadAnswer, which takes over answer; this method
    // must not call it as well.
    repository().uploadFile(tenantId, bytes, newUploadRequest(fileName, folderId, isTemplate), this,
                            uploadAnswer(folderId, tenantId, isTemplate, std::move(answer)));
}

void DocumentActions::uploadFileFromPath(const QString& path, const QString& fileName, int folderId,
                                         int tenantId, QObject* context, Callback<Unit> done,
                                         bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    // Same as uploadFile, except that the repository gets the path instead of the bytes, so the
    // contents need not be read here.
    repository().uploadFileFromPath(tenantId, path, newUploadRequest(fileName, folderId, isTemplate), this,
                                    uploadAnswer(folderId, tenantId, isTemplate, std::move(answer)));
}

// Builds the handler that ends both kinds of upload. It owns a copy of answer and calls it once on
// either outcome. As done carries no result, the message is the only sign of how the upload went.
Callback<RepoResult<DocumentModel>> DocumentActions::uploadAnswer(int folderId, int tenantId, bool isTemplate,
                                                                  Callback<Unit> answer) {
    return [this, folderId, tenantId, isTemplate, answer](RepoResult<DocumentModel> result) {
        if (result.isFailure() || !result.data()) {
            showFailure(result, _couldNotUploadMessage(isTemplate));
        } else {
            _invalidateDocumentView(folderId, isTemplate, tenantId);
            _message(_uploadedMessage(isTemplate));
        }
        answer(Unit{});
    };
}

void DocumentActions::downloadDocument(const DocumentModel& document, int tenantId, QObject* context,
                                       Callback<Unit> done, bool isTemplate) {
    Callback<Unit> answer = guarded(context, std::move(done));
    repository().downloadFile(tenantId, document.id, this,
                              [this, document, tenantId, isTemplate, answer](RepoResult<QByteArray> bytes) {
                                  // Without bytes there is nothing to save, so the save step is
                                  // not started at all.
                                  if (bytes.isFailure() || !bytes.data()) {
                                      showFailure(bytes, _couldNotDownloadMessage(isTemplate));
                                      answer(Unit{});
                                      return;
                                  }
                                  DocumentDownloadHelper::saveBytes(
                                      m_scope.read(documentSaveDialogProvider), *bytes.data(), document, this,
                                      [this, document, tenantId, isTemplate, answer](Result<bool> saved) {
                                          // Saving has three outcomes. An error is logged and
                                          // shown, true shows the saved message, and false ends
                                          // quietly with no message, because nothing was saved and
                                          // nothing went wrong. The caller gets the same answer in
                                          // all three.
                                          if (!saved) {
                                              logFailure("downloadDocument", saved.errorMessage(),
                                                         {{QStringLiteral("tenantId"), tenantId},
                                                          {QStringLiteral("documentId"), document.id},
                                                          {QStringLiteral("isTemplate"), isTemplate}});
                                              _error(_couldNotDownloadMessage(isTemplate));
                                          } else if (saved.value()) {
                                              _message(_savedMessage(isTemplate));
                                          }
                                          answer(Unit{});
                                      });
                              });
}

void DocumentActions::getDocumentDownloadUrl(int documentId, int tenantId, QObject* context,
                                             Callback<std::optional<QString>> done) {
    Callback<std::optional<QString>> answer = guarded(context, std::move(done));
    repository().getDownloadUrl(tenantId, documentId, this, [this, answer](RepoResult<QString> link) {
        // An empty link is treated like a failure, so a caller that gets a value can rely on it
        // being non-empty. The order of the tests matters: data() has to be known to hold
        // something before it is dereferenced.
        if (link.isFailure() || !link.data() || link.data()->isEmpty()) {
            showFailure(link, linkFailedMessage());
            answer(std::nullopt);
            return;
        }
        answer(*link.data());
    });
}

void DocumentActions::toggleWebVisibility(const DocumentModel& document, int folderId, int tenantId,
                                          QObject* context, Callback<Unit> done) {
    Callback<Unit> answer = guarded(context, std::move(done));
    DocumentModel switched = document;
    // The new state is the opposite of the flag in the caller's record, not of the server's
    // current one. With pdf false the request asks for true, and the message says "enabled" only
    // if the answer holds true as well.
    switched.pdf = !document.pdf;
    repository().updateDocument(tenantId, switched, this,
                                [this, folderId, tenantId, answer](RepoResult<DocumentModel> result) {
                                    if (result.isFailure() || !result.data()) {
                                        showFailure(result, webDisplayFailedMessage());
                                    } else {
                                        _invalidateDocumentView(folderId, false, tenantId);
                                        // What the server kept, not what was asked.
                                        _message(webDisplayMessage(result.data()->pdf));
                                    }
                                    answer(Unit{});
                                });
}

// --- templates -----------------------------------------------------------

void DocumentActions::createDocumentFromTemplate(const QString& documentName, int targetFolderId,
                                                 int templateDocumentId, int tenantId, QObject* context,
                                                 Callback<bool> done) {
    // Here true means that the server created the document. Unlike createEmptyDocument, nothing is
    // stored, watched or opened locally.
    Callback<bool> answer = guarded(context, std::move(done));
    const FileNameValidationResult valid = FileNameValidatorHelper::validate(documentName);
    if (!valid.isValid()) {
        _error(fileNameValidationErrorText(*valid.error(), _l10n()));
        postToUi(this, [answer] { answer(false); });
        return;
    }
    // The server makes the document from the template's id alone, so neither the template's record
    // nor its contents are loaded here. The name sent is the one returned by the validator, not
    // the caller's raw text.
    repository().commandCreateDocumentFromTemplate(
        tenantId, *valid.name(), targetFolderId, templateDocumentId, this,
        [this, targetFolderId, tenantId, answer](RepoResult<DocumentModel> result) {
            if (result.isFailure() || !result.data()) {
                showFailure(result, couldNotCreateFromTemplateMessage());
                answer(false);
                return;
            }
            // The new record is a plain document, whatever it was made from.
            _invalidateDocumentView(targetFolderId, false, tenantId);
            _message(_createdMessage(false));
            answer(true);
        });
}

void DocumentActions::saveRootFolderAssignments(const QList<int>& rootFolderIds, int templateDocumentId,
                                                int tenantId, QObject* context, Callback<bool> done) {
    Callback<bool> answer = guarded(context, std::move(done));
    repository().commandSetTemplateRootFolderLinks(
        tenantId, rootFolderIds, templateDocumentId, this,
        [this, templateDocumentId, tenantId, answer](RepoResult<bool> result) {
            if (result.isFailure()) {
                showFailure(result, couldNotSaveAssignmentsMessage());
                answer(false);
                return;
            }
            // Refreshes the assignments only if they are already held for this template and
            // tenant. existing is used instead of read, so saving does not set up a holder that
            // nobody is looking at.
            if (auto* assignments = m_scope.existing(templateRootFolderAssignmentsProvider,
                                                     TemplateKey{templateDocumentId, tenantId}))
                assignments->refresh();
            _message(assignmentsSavedMessage());
            answer(true);
        });
}

// --- folder refresh ------------------------------------------------------

void DocumentActions::refreshFolderDocuments(int folderId, int tenantId, QObject* context,
                                             Callback<Unit> done) {
    Callback<Unit> answer = guarded(context, std::move(done));
    // Folder ids are kept apart by tenant: (12, 3) and (12, 4) are two different refreshes and may
    // run at the same time.
    const QPair<int, int> pair{folderId, tenantId};
    // The second call is answered on its own and does not wait for the first, so its done says
    // nothing about whether the documents are up to date yet.
    if (_refreshingFolders.contains(pair)) {
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    // The mark is taken away in the waiter below. It has to go on every way out, because a mark
    // left behind would turn all later refreshes of this folder into no-ops.
    _refreshingFolders.insert(pair);
    // Which load of the list this refresh may replace: one that something
    // else starts meanwhile is left alone.
    std::optional<int> snapshot;
    // Taken before the tree reload starts, so that any load begun during it shows up as a
    // different run count. If the list is not held or is already loading, the snapshot stays empty
    // and finishFolderRefresh leaves the list alone.
    if (auto* documents =
            m_scope.existing(documentsByFolderProvider, DocumentsByFolderKey{folderId, tenantId});
        documents && !documents->state().isLoading())
        snapshot = documents->runs();
    // QHash::value gives a null pointer for a tenant without an entry, which means that no reload
    // is running and this call has to start one.
    std::shared_ptr<TreeReload> reload = _treeReloads.value(tenantId);
    if (!reload) {
        reload = std::make_shared<TreeReload>();
        // Entered before the reload starts, so that other folders of the tenant asking meanwhile
        // join it instead of starting their own.
        _treeReloads.insert(tenantId, reload);
        _reloadFolderTree(tenantId, [this, tenantId, reload] {
            // The entry goes before the waiters run. A waiter's done may ask for another refresh,
            // which must then start a new reload; joining this finished one would leave it waiting
            // forever. The comparison makes sure that only this reload's own entry is removed.
            if (_treeReloads.value(tenantId) == reload)
                _treeReloads.remove(tenantId);
            // The list is moved out before the loop, so nothing a waiter does can change the list
            // being walked through.
            const QList<std::function<void()>> waiters = std::exchange(reload->waiters, {});
            for (const auto& waiter : waiters)
                waiter();
        });
    }
    // Appending after the reload has been started is still in time, because _reloadFolderTree
    // posts its end and does not call it directly. This holds for a reload started just now and
    // for one joined midway.
    reload->waiters.append([this, pair, snapshot, answer] {
        // The mark is removed before the answer, so that a caller can refresh the same folder
        // again from within done without being turned away. The answer does not wait for the
        // documents: their refresh has at most been started by then.
        finishFolderRefresh(pair.first, pair.second, snapshot);
        _refreshingFolders.remove(pair);
        answer(Unit{});
    });
}

// Decides after the tree reload whether the folder's documents are to be loaded as well. Each test
// that fails ends it silently, since the user may have switched tenant or folder while the reload
// ran.
void DocumentActions::finishFolderRefresh(int folderId, int tenantId, std::optional<int> snapshot) {
    // Without a callback for the active tenant this stays empty. An empty optional never equals a
    // tenant id, so the next test then returns.
    const std::optional<int> active = m_settings.activeTenantId ? m_settings.activeTenantId() : std::nullopt;
    if (active != tenantId)
        return;
    // The tree must be held, settled and have a value; after a failed load there may be no
    // selection to read, and value() below relies on this test.
    const DocumentTreeUi* tree = m_scope.existing(documentTreeUiProvider, tenantId);
    if (!tree || tree->state().isLoading() || !tree->state().hasValue())
        return;
    const DocumentTreeUiState& state = tree->state().value();
    // The type is compared along with the id, because a selected node of another type could bear
    // the same number as the folder.
    if (state.selectedNodeType != DocumentTreeNodeType::folder || state.selectedNodeId != folderId)
        return;
    auto* documents = m_scope.existing(documentsByFolderProvider, DocumentsByFolderKey{folderId, tenantId});
    // Refreshes only if the list is still on the load seen at the start. With a snapshot of 3, a
    // run count of 3 leads to a refresh, while 4 means that something else has loaded it meanwhile
    // and a second load would be wasted. The list may also have gone or come into being since, so
    // both snapshot and pointer are tested.
    if (snapshot && documents && !documents->state().isLoading() && documents->runs() == *snapshot)
        documents->refresh();
}

// Waits in two stages, first for the folders and then for the tree built from them. Neither
// outcome is looked at: a failed load counts as settled too, so finished still runs and the
// waiting refreshes are released.
void DocumentActions::_reloadFolderTree(int tenantId, std::function<void()> finished) {
    FoldersByTenant& folders = m_scope.read(foldersByTenantProvider, tenantId);
    // A load that is already under way is not started again; the wait below then simply ends with
    // that one.
    if (!folders.state().isLoading())
        folders.reload();
    whenSettled(folders, this, [this, tenantId, finished] {
        // The tree is looked at only once the folders have settled. Checked earlier, it could
        // still be settled on the former folders and end the wait too soon.
        DocumentTreeUi& tree = m_scope.read(documentTreeUiProvider, tenantId);
        // Posted because both waits may pass at once, which would run finished inside
        // refreshFolderDocuments before the first waiter has been appended. That waiter would then
        // never be called and its folder would stay marked as refreshing.
        whenSettled(tree, this, [this, finished] { postToUi(this, finished); });
    });
}

// Supplies a default-made set of hooks, so reading the provider yields an object even when no view
// has set anything. Code using it therefore tests the single hook, as deleteDocument does, and not
// the object.
const Provider<DocumentViewHooks> documentViewHooksProvider{
    QStringLiteral("documentViewHooksProvider"),
    [](AppScope&) { return std::make_unique<DocumentViewHooks>(); }};

} // namespace orv
