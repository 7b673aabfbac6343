/*
 * Opens local working copies of documents, uploads what the user saves in them, and resolves
 * conflicts or removes copies when the work is done. openDocument has the sync coordinator provide
 * the file, watches it through watchCopy and then starts the application; each save the watch
 * reports runs through saveEditedDocument and back to the coordinator. The overview actions work
 * on a copy that is already there. The methods share the watch manager, the local document manager
 * and a sync service built on first use. A watch has to be running before its file is opened.
 * Internal steps run with this object as context, while the caller's context guards the final
 * answer.
 */
#include "modules/document/services/actions/document_actions.h"

#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

#include "core/l10n/app_locale.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/services/system/open_in_file_manager_helper.h"
#include "core/session/session_manager.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/actions/document_actions_support.h"
#include "modules/document/services/actions/document_file_opener.h"
#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/working_copy/document_sync_coordinator.h"
#include "modules/document/services/working_copy/document_sync_service.h"
#include "modules/document/services/working_copy/document_sync_status_provider.h"
#include "modules/document/services/working_copy/local_document_manager.h"
#include "modules/document/state/document_providers.h"

namespace orv {

namespace {

using document_actions::logFailure;
using document_actions::sourceOf;

// The record with only what locates its working copy.
DocumentModel copyKey(int documentId, int tenantId) {
    // All other fields keep their defaults, so this record serves for finding a copy and must not
    // be uploaded or shown.
    DocumentModel d;
    d.id = documentId;
    d.documentTenantId = tenantId;
    return d;
}

// Turns a prompt that wants the record into one the coordinator can call without it. The record is
// captured by value because the question may come up long after the caller's reference has gone.
DocumentConflictPrompt bound(DocumentRecordPrompt prompt, const DocumentModel& document) {
    return [prompt = std::move(prompt), document](QObject* context,
                                                  Callback<std::optional<DocumentConflictChoice>> answer) {
        // A missing prompt still produces an answer, nullopt, so that the step waiting for a
        // choice can go on.
        if (!prompt) {
            deliver<std::optional<DocumentConflictChoice>>(context, std::move(answer), std::nullopt);
            return;
        }
        prompt(document, context, std::move(answer));
    };
}

// The last non-empty segment of a path, either slash separating.
QString localFileName(QString path) {
    // The path is taken by value since replace() changes it in place. “C:\work\plan.docx” becomes
    // “C:/work/plan.docx”, splits into “C:”, “work” and “plan.docx”, and gives “plan.docx”.
    // Skipped empty parts mean “a/b/” gives “b”, while an empty path or bare slashes give an empty
    // string.
    const QStringList parts = path.replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

} // namespace

// The switch has no default, so a compiler can warn when a new result is added without a name
// here.
QString documentSyncResultName(DocumentSyncResult result) {
    switch (result) {
    case DocumentSyncResult::synced:
        return QStringLiteral("DocumentSyncResult.synced");
    case DocumentSyncResult::keptLocal:
        return QStringLiteral("DocumentSyncResult.keptLocal");
    case DocumentSyncResult::conflict:
        return QStringLiteral("DocumentSyncResult.conflict");
    case DocumentSyncResult::failed:
        return QStringLiteral("DocumentSyncResult.failed");
    }
    // Reached for a value outside the listed ones, which then counts as failed.
    return QStringLiteral("DocumentSyncResult.failed");
}

// The watch manager is set up from m_settings, not from the parameter, which has been moved from
// by then. Members are initialised in the order of their declaration, so m_settings has to stay
// declared before m_watchManager.
DocumentActions::DocumentActions(AppScope& scope, DocumentActionsSettings settings, QObject* parent)
    : QObject(parent), m_scope(scope), m_settings(std::move(settings)),
      m_localDocumentManager(scope.read(localDocumentManagerProvider)),
      m_watchManager(m_settings.watchTiming) {}

DocumentActions::~DocumentActions() {
    // Ends the watches without a last upload (the watch manager, going with
    // this holder, ends what disposeAll has not reached yet): a pending save
    // is dropped, and the copy keeps the edit for the same user's next
    // sign-in.
    m_watchManager.disposeAll(false, nullptr, [](Unit) {});
}

// --- frame ---------------------------------------------------------------

const AppLocalizations& DocumentActions::_l10n() const {
    return m_scope.read(appLocalizationsProvider).l10n();
}

// Marks the notice explicitly as not persistent; _message leaves the bus its defaults.
void DocumentActions::_error(const QString& text) const {
    m_scope.read(appMessageBusProvider).error(text, {.persistent = false});
}

void DocumentActions::_message(const QString& text) const {
    m_scope.read(appMessageBusProvider).info(text);
}

// Refreshes the list only if existing() finds one for exactly this folder and tenant; otherwise
// there is nothing to reload. Templates are keyed by root folder, so for them folderId stands for
// the root folder's id.
void DocumentActions::_invalidateDocumentView(int folderId, bool isTemplate, int tenantId) const {
    if (isTemplate) {
        if (auto* templates =
                m_scope.existing(templatesByRootFolderProvider, RootFolderKey{folderId, tenantId}))
            templates->refresh();
        return;
    }
    if (auto* documents =
            m_scope.existing(documentsByFolderProvider, DocumentsByFolderKey{folderId, tenantId}))
        documents->refresh();
}

// Called after failures as well as successes, because a save that did not go up also changes what
// the overview should show.
void DocumentActions::invalidateSyncStatus(int tenantId) const {
    if (auto* status = m_scope.existing(documentSyncStatusProvider, tenantId))
        status->refresh();
}

DocumentRepository& DocumentActions::repository() const {
    return m_scope.read(documentRepositoryProvider);
}

// Builds the service and the coordinator together on first use. The service comes first because
// the coordinator is constructed from a reference to it, and it has to exist as long as the
// coordinator does. Once this method has returned, m_syncService is set too, which syncDocument
// relies on.
DocumentSyncCoordinator& DocumentActions::syncCoordinator() {
    if (!m_syncCoordinator) {
        m_syncService = std::make_unique<DocumentSyncService>(m_localDocumentManager, repository(),
                                                              m_settings.scratchDirectory);
        m_syncCoordinator = std::make_unique<DocumentSyncCoordinator>(m_localDocumentManager, *m_syncService);
    }
    return *m_syncCoordinator;
}

// --- texts ---------------------------------------------------------------

QString DocumentActions::_couldNotOpenMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage konnte nicht geöffnet werden.", u"The template could not be opened.",
                            u"Le modèle n’a pas pu être ouvert.",
                            u"Non è stato possibile aprire il modello.");
    return _l10n().pick(u"Dokument konnte nicht geöffnet werden.", u"The document could not be opened.",
                        u"Le document n’a pas pu être ouvert.",
                        u"Non è stato possibile aprire il documento.");
}

// Shown after an upload while the edit is still going on; the upload that ends the edit uses
// _synchronizedMessage instead.
QString DocumentActions::_savedMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage wurde gespeichert.", u"The template was saved.",
                            u"Le modèle a été enregistré.", u"Il modello è stato salvato.");
    return _l10n().pick(u"Dokument wurde gespeichert.", u"The document was saved.",
                        u"Le document a été enregistré.", u"Il documento è stato salvato.");
}

QString DocumentActions::_synchronizedMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage wurde synchronisiert.", u"The template was synchronized.",
                            u"Le modèle a été synchronisé.", u"Il modello è stato sincronizzato.");
    return _l10n().pick(u"Dokument wurde synchronisiert.", u"The document was synchronized.",
                        u"Le document a été synchronisé.", u"Il documento è stato sincronizzato.");
}

// Goes to the coordinator with both opening and saving, because the texts for opening include one
// for a save that fails.
QString DocumentActions::_couldNotSaveMessage(bool isTemplate) const {
    if (isTemplate)
        return _l10n().pick(u"Vorlage konnte nicht gespeichert werden.", u"The template could not be saved.",
                            u"Le modèle n’a pas pu être enregistré.",
                            u"Non è stato possibile salvare il modello.");
    return _l10n().pick(u"Dokument konnte nicht gespeichert werden.", u"The document could not be saved.",
                        u"Le document n’a pas pu être enregistré.",
                        u"Non è stato possibile salvare il documento.");
}

QString DocumentActions::checkFailedMessage() const {
    return _l10n().pick(u"Dokument konnte vor dem Speichern nicht geprüft werden.",
                        u"The document could not be checked before saving.",
                        u"Le document n’a pas pu être vérifié avant l’enregistrement.",
                        u"Non è stato possibile verificare il documento prima del salvataggio.");
}

// Handed to the coordinator with the texts for saving, since a conflict found at that point can
// end with the draft being given up.
QString DocumentActions::discardedMessage() const {
    return _l10n().pick(
        u"Lokaler Entwurf wurde verworfen. Die Server-Version wird beim nächsten Öffnen geladen.",
        u"The local draft was discarded. The server version will be loaded the next time the document is "
        u"opened.",
        u"Le brouillon local a été supprimé. La version du serveur sera chargée à la prochaine ouverture.",
        u"La bozza locale è stata eliminata. La versione del server verrà caricata alla prossima apertura.");
}

// Shown as information when a document has no folder on this machine, which is a normal state and
// not a failure.
QString DocumentActions::noLocalFileMessage() const {
    return _l10n().pick(u"Keine lokale Datei vorhanden.", u"No local file is available.",
                        u"Aucun fichier local n’est disponible.", u"Non è disponibile alcun file locale.");
}

QString DocumentActions::folderNotOpenedMessage() const {
    return _l10n().pick(u"Lokaler Ordner konnte nicht geöffnet werden.",
                        u"The local folder could not be opened.", u"Le dossier local n’a pas pu être ouvert.",
                        u"Non è stato possibile aprire la cartella locale.");
}

// Used when looking up the folder fails. When the folder is found but the file manager does not
// open it, folderNotOpenedMessage is shown.
QString DocumentActions::localFileNotOpenedMessage() const {
    return _l10n().pick(u"Lokale Datei konnte nicht geöffnet werden.", u"The local file could not be opened.",
                        u"Le fichier local n’a pas pu être ouvert.",
                        u"Non è stato possibile aprire il file locale.");
}

QString DocumentActions::copyNotRemovedMessage() const {
    return _l10n().pick(u"Die lokale Arbeitskopie konnte nicht entfernt werden.",
                        u"The local working copy could not be removed.",
                        u"La copie de travail locale n’a pas pu être supprimée.",
                        u"Non è stato possibile rimuovere la copia di lavoro locale.");
}

// --- opening -------------------------------------------------------------

void DocumentActions::openDocument(const DocumentModel& document, DocumentRecordPrompt openPrompt,
                                   DocumentRecordPrompt savePrompt, int tenantId, QObject* context,
                                   Callback<std::optional<QString>> done, bool isTemplate) {
    // Only the answer is tied to the caller's context. The steps below run under this object, so
    // they do not depend on the screen that asked staying open.
    Callback<std::optional<QString>> answer = guarded(context, std::move(done));
    // Fetched once up front and captured, so the coordinator and a watch that fails later use the
    // same sentence in the same language.
    const QString couldNotOpen = _couldNotOpenMessage(isTemplate);
    const DocumentSyncCoordinator::OpenTexts texts{couldNotOpen, _couldNotSaveMessage(isTemplate)};
    syncCoordinator().openWithConflictHandling(
        texts, document, bound(std::move(openPrompt), document), [this](const QString& t) { _message(t); },
        this,
        [this, document, savePrompt, tenantId, isTemplate, couldNotOpen,
         answer](std::optional<DocumentSyncOpenResult> opened) {
            // No file was provided, so there is nothing to watch or open. The coordinator was
            // given the texts and a way to show messages, so no notice is added here.
            if (!opened) {
                answer(std::nullopt);
                return;
            }
            // The watch starts before the application opens the file, so
            // its arming covers the opening.
            if (!watchCopy(opened->document, opened->file, savePrompt, tenantId, isTemplate)) {
                // Without a watch, edits would not be noticed and uploaded, so the file is not
                // opened at all and the caller gets nullopt.
                logFailure("openDocument", QStringLiteral("the working copy could not be watched"),
                           {{QStringLiteral("tenantId"), document.documentTenantId},
                            {QStringLiteral("documentId"), document.id},
                            {QStringLiteral("isTemplate"), isTemplate}});
                _error(couldNotOpen);
                answer(std::nullopt);
                return;
            }
            if (_openLocalFile(opened->file, isTemplate)) {
                answer(opened->file);
                return;
            }
            // Nobody is editing a file that did not open, so its watch is ended, without a last
            // upload. The answer waits until that is done; _openLocalFile has already shown the
            // error.
            m_watchManager.disposeDocument(opened->document.id, false, this,
                                           [answer](Unit) { answer(std::nullopt); });
        });
}

bool DocumentActions::watchCopy(const DocumentModel& document, const QString& file,
                                DocumentRecordPrompt savePrompt, int tenantId, bool isTemplate) {
    // The callback runs for each save the watch reports. It must pass finished on along every
    // path, as that is how the watch learns that the save has been dealt with.
    return m_watchManager.watch(
        document, file,
        [this, savePrompt, tenantId, isTemplate](const DocumentModel& watched, const QString& path,
                                                 bool editCompleted, std::function<void()> finished) {
            // Asks for the copy's current file at each save, because the document may have been
            // renamed since the watch began.
            const Result<QString> named = m_localDocumentManager.getDocumentFile(watched);
            // Compares names, not whole paths. If a document was renamed from Offer.docx to Offer
            // 2.docx while the editor still had the old file, the names differ and the rename
            // below comes first. A failed lookup goes straight to saving with the path as
            // reported.
            if (!named || QFileInfo(path).fileName() == QFileInfo(named.value()).fileName()) {
                saveEditedDocument(watched, editCompleted, path, savePrompt, tenantId, std::move(finished),
                                   isTemplate);
                return;
            }
            // Saved under the copy's name from before a rename: the edit
            // takes the current name (where only synchronised content is
            // replaced) and goes up from there; failing that, from where it is.
            m_localDocumentManager.renameLocalDocument(
                watched, watched, this,
                [this, watched, path, named, editCompleted, savePrompt, tenantId, isTemplate,
                 finished = std::move(finished)](Status folded) mutable {
                    // A successful status is not enough; the file must really be there under the
                    // current name. Otherwise the upload takes the path the editor wrote to, so
                    // the edit is not lost to a failed rename.
                    const bool moved = folded && QFileInfo::exists(named.value());
                    // The rename itself changes files in the watched folder. It is noted as this
                    // program's own write, so it is not mistaken for another save by the user.
                    if (moved)
                        m_watchManager.noteOwnWrite(watched.id);
                    saveEditedDocument(watched, editCompleted, moved ? named.value() : path, savePrompt,
                                       tenantId, std::move(finished), isTemplate);
                });
        });
}

// Returns true only when the opener reports done. On every other way out the error has been logged
// and shown, so callers need only undo what they set up, such as the watch.
bool DocumentActions::_openLocalFile(const QString& file, bool isTemplate) {
    const QString source = sourceOf("openLocalFile");
    DocumentOpenResult result;
    if (!isOpenableDocumentFile(file)) {
        // Anything the system might run stays closed; the copy stays.
        result = {DocumentOpenResultKind::blockedType,
                  QStringLiteral("file type is not opened: %1").arg(QFileInfo(file).fileName())};
    } else {
        // An exception from the opener is turned into an ordinary false. Passing it on would skip
        // the callers' steps for ending the watch and answering.
        try {
            result = m_scope.read(documentFileOpenerProvider).openFile(file);
        } catch (const std::exception& e) {
            AppLogger::error(QStringLiteral("Native document opening failed"),
                             {.source = source, .error = QString::fromUtf8(e.what())});
            _error(_couldNotOpenMessage(isTemplate));
            return false;
        }
    }
    // A blocked file type and a refusal by the opener meet here and share the report below; the
    // log tells them apart by resultType.
    if (result.kind == DocumentOpenResultKind::done)
        return true;
    AppLogger::warning(QStringLiteral("Native document opener rejected the file"),
                       {.source = source,
                        .data = {{QStringLiteral("resultType"), documentOpenResultKindName(result.kind)},
                                 {QStringLiteral("message"), result.message}}});
    _error(_couldNotOpenMessage(isTemplate));
    return false;
}

// --- saving --------------------------------------------------------------

void DocumentActions::saveEditedDocument(const DocumentModel& document, bool editCompleted,
                                         const QString& file, DocumentRecordPrompt savePrompt, int tenantId,
                                         std::function<void()> finished, bool isTemplate) {
    // Wraps finished so that an empty function is accepted. Each branch below ends in finish(),
    // because whoever reported the save waits for it; a new early return must call it too.
    auto finish = [finished = std::move(finished)] {
        if (finished)
            finished();
    };
    // The user is read once, at the start, and this id goes to the coordinator with the save, so
    // the save stays with whoever was signed in when it began.
    const std::optional<int> userId = m_localDocumentManager.currentUserId();
    // With nobody signed in nothing is uploaded or deleted: the edit stays in the copy and the
    // overview is refreshed to show it.
    if (!userId) {
        invalidateSyncStatus(tenantId);
        logFailure("saveEditedDocument", QStringLiteral("nobody is signed in"),
                   {{QStringLiteral("tenantId"), document.documentTenantId},
                    {QStringLiteral("documentId"), document.id},
                    {QStringLiteral("isTemplate"), isTemplate},
                    {QStringLiteral("editCompleted"), editCompleted}});
        _error(_couldNotSaveMessage(isTemplate));
        finish();
        return;
    }
    const DocumentSyncCoordinator::SaveTexts texts{checkFailedMessage(), _couldNotSaveMessage(isTemplate),
                                                   discardedMessage()};
    // Names the type only for templates. For a document it is left unset instead of being sent as
    // some other word.
    const std::optional<QString> uploadType =
        isTemplate ? std::optional<QString>(QStringLiteral("template")) : std::nullopt;
    syncCoordinator().saveWithConflictHandling(
        texts, *userId, document, file, bound(std::move(savePrompt), document),
        [this](const QString& t) { _message(t); }, uploadType, this,
        [this, document, editCompleted, tenantId, isTemplate, finish](RepoResult<DocumentModel> saved) {
            // Success without a record counts as a failure too, since the steps below need the
            // server's record. No notice is shown here because the coordinator already has the
            // texts for it.
            if (saved.isFailure() || !saved.data()) {
                // Deferred or failed: the copy keeps the edit and the
                // overview shows it.
                invalidateSyncStatus(tenantId);
                finish();
                return;
            }
            const DocumentModel uploaded = *saved.data();
            // Holds its values by copy, as it may run only after the copy's removal has been
            // answered, when saved no longer exists. It reloads the folder named in the uploaded
            // record, which is where the server now has the document.
            auto report = [this, uploaded, editCompleted, tenantId, isTemplate, finish] {
                _invalidateDocumentView(uploaded.folderId, isTemplate, tenantId);
                invalidateSyncStatus(tenantId);
                _message(editCompleted ? _synchronizedMessage(isTemplate) : _savedMessage(isTemplate));
                finish();
            };
            // Only a template whose edit has ended goes on to the clean-up. A document, finished
            // or not, and a template still being edited are reported at once and keep their copy.
            if (!(isTemplate && editCompleted)) {
                report();
                return;
            }
            // The template's last save: its copy goes, unless it changed
            // again while this upload ran.
            m_watchManager.disposeDocument(document.id, false, this, [](Unit) {});
            // The status is ignored on purpose of the report: the upload succeeded even if the
            // copy had to stay. Reporting after the attempt lets the refreshed overview show
            // whether the copy is gone.
            m_localDocumentManager.deleteIfSynced(document, this, [report](Status) { report(); });
        });
}

// --- the working-copy overview --------------------------------------------

void DocumentActions::openSyncItemForEdit(const DocumentSyncItem& item, DocumentRecordPrompt savePrompt,
                                          int tenantId, QObject* context, Callback<Unit> done) {
    // Works on the file already on disk: unlike openDocument it neither asks the server nor
    // handles a conflict before opening. A conflict can still come up when the edit is saved,
    // which is why savePrompt is needed.
    Callback<Unit> answer = guarded(context, std::move(done));
    if (!item.document) {
        // Without a server record there is nothing to upload to.
        _openLocalFile(item.file, false);
        // Posted and not called directly, so done does not run while the caller is still inside
        // this method.
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    const DocumentModel document = *item.document;
    // As in openDocument, the watch comes before the application. Items of the overview are
    // handled as documents, hence the false for isTemplate here and in the texts.
    if (!watchCopy(document, item.file, std::move(savePrompt), tenantId, false)) {
        logFailure(
            "openSyncItemForEdit", QStringLiteral("the working copy could not be watched"),
            {{QStringLiteral("tenantId"), item.tenantId}, {QStringLiteral("documentId"), item.documentId}});
        _error(_couldNotOpenMessage(false));
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    // The answer carries no result, so it is the same whether or not the file opened; the user
    // learns of a failure from the notice.
    if (_openLocalFile(item.file, false)) {
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    // The file did not open, so the watch just started is ended again without an upload before the
    // answer goes out.
    m_watchManager.disposeDocument(document.id, false, this, [answer](Unit) { answer(Unit{}); });
}

// Maps the user's choice to an outcome: cancel leaves the conflict as it is, keepDraft reports
// keptLocal, uploadLocal overwrites the server through syncDocument, and useServer removes the
// local copy.
void DocumentActions::resolveConflict(const DocumentSyncItem& item, DocumentConflictChoice choice,
                                      QObject* context, Callback<DocumentSyncResult> done) {
    Callback<DocumentSyncResult> answer = guarded(context, std::move(done));
    // For the choices decided without a request; posting keeps their answer asynchronous like that
    // of the others.
    auto answerLater = [this, answer](DocumentSyncResult result) {
        postToUi(this, [answer, result] { answer(result); });
    };
    switch (choice) {
    case DocumentConflictChoice::cancel:
        answerLater(DocumentSyncResult::conflict);
        return;
    case DocumentConflictChoice::keepDraft:
        invalidateSyncStatus(int(item.tenantId));
        answerLater(DocumentSyncResult::keptLocal);
        return;
    case DocumentConflictChoice::uploadLocal:
        // The answer is already tied to the caller's context, so this object serves as the context
        // for the inner call.
        syncDocument(item, this, answer);
        return;
    case DocumentConflictChoice::useServer:
        break;
    }
    const int tenantId = int(item.tenantId);
    // The record is fetched before anything is deleted. If the server cannot be reached or has no
    // such record, the result is failed and the draft is still there.
    repository().queryDocumentById(
        tenantId, int(item.documentId), this,
        [this, item, tenantId, answer](RepoResult<DocumentModel> queried) {
            if (queried.isFailure() || !queried.data()) {
                answer(DocumentSyncResult::failed);
                return;
            }
            // Choosing the server version means deleting the local copy; no content is downloaded
            // here. If the deletion fails, the draft may still be on disk, so the result must not
            // be synced.
            if (Status removed = m_localDocumentManager.deleteDocument(*queried.data()); !removed) {
                logFailure("resolveConflict", removed.errorMessage(),
                           {{QStringLiteral("tenantId"), item.tenantId},
                            {QStringLiteral("documentId"), item.documentId}});
                answer(DocumentSyncResult::failed);
                return;
            }
            invalidateSyncStatus(tenantId);
            answer(DocumentSyncResult::synced);
        });
}

// Uploads the copy over the server's version without comparing the two, so call it only once the
// user has decided that the local content wins.
void DocumentActions::syncDocument(const DocumentSyncItem& item, QObject* context,
                                   Callback<DocumentSyncResult> done) {
    Callback<DocumentSyncResult> answer = guarded(context, std::move(done));
    const int tenantId = int(item.tenantId);
    repository().queryDocumentById(
        tenantId, int(item.documentId), this,
        [this, item, tenantId, answer](RepoResult<DocumentModel> queried) {
            // The upload needs the server's current record as its target, so the attempt ends here
            // without one.
            if (queried.isFailure() || !queried.data()) {
                answer(DocumentSyncResult::failed);
                return;
            }
            // The user chose to overwrite: the local name becomes the
            // document's name, whoever changed the server version.
            const DocumentModel server = *queried.data();
            // Only the last part of the path counts: “C:\copies\Plan 2.docx” is cut to “Plan
            // 2.docx” and then split into name and ending for the request.
            const auto [name, ext] = DocumentPathHelper::splitFileName(localFileName(item.file));
            DocumentRepository::UploadRequest request;
            request.fileName = name;
            request.ext = ext;
            // The type comes from the server's record, so a template that is overwritten remains a
            // template.
            request.type = server.type;
            syncCoordinator(); // the service exists from here on
            // Goes to the service directly and past the coordinator, whose conflict handling would
            // put the question the user has just answered.
            m_syncService->uploadAs(
                server, item.file, request, this,
                [this, item, tenantId, answer](RepoResult<DocumentModel> up) {
                    if (up.isSuccess() && up.data()) {
                        // The list (and the information panel that reads it)
                        // shows the record as the server now has it.
                        const DocumentModel& uploaded = *up.data();
                        // The item does not say which kind it is, so the uploaded record decides.
                        // The comparison ignores case, “Template” matching as well, and a record
                        // without a type counts as a document.
                        const bool isTemplate = uploaded.type && uploaded.type->toLower() == u"template";
                        _invalidateDocumentView(uploaded.folderId, isTemplate, tenantId);
                        invalidateSyncStatus(tenantId);
                        answer(DocumentSyncResult::synced);
                        return;
                    }
                    if (!up.error()) {
                        // Not the server's refusal: the file or the store failed.
                        const std::optional<AppInstant> recorded =
                            item.metadata ? item.metadata->serverChangedAtUtc : std::nullopt;
                        logFailure("syncDocument", up.message().value_or(QString()),
                                   {{QStringLiteral("tenantId"), item.tenantId},
                                    {QStringLiteral("documentId"), item.documentId},
                                    {QStringLiteral("filePath"), item.file},
                                    {QStringLiteral("metadataServerChangedAtUtc"),
                                     recorded ? QVariant(LocalDocumentMetadata::formatUtc(*recorded))
                                              : QVariant()}});
                    }
                    // Both kinds of failure end here with the copy untouched. No notice is shown,
                    // so the caller has to react to the result.
                    answer(DocumentSyncResult::failed);
                });
        });
}

// Has two modes. With discardConfirmed the copy is removed whatever it contains; without it, only
// a copy that holds nothing unsynchronised goes. The answer is true only if the copy was removed.
void DocumentActions::finishLocalDocumentWork(int documentId, int tenantId, QObject* context,
                                              Callback<bool> done, bool discardConfirmed) {
    Callback<bool> answer = guarded(context, std::move(done));
    // The watch is ended first, without a last upload, and the copy is deleted only after that. In
    // the other order the watch could still react to files that are being removed.
    if (discardConfirmed) {
        m_watchManager.disposeDocument(documentId, false, this, [this, documentId, tenantId, answer](Unit) {
            removeCopy(documentId, tenantId, answer);
        });
        return;
    }
    // Nobody confirmed losing anything: the copy goes only when it holds
    // exactly what was last synchronised and no save is on its way.
    if (m_watchManager.hasPendingWork(documentId)) {
        // The copy stays because removing it could take away content that an upload still needs.
        // The refusal is posted, so done does not run inside this call.
        postToUi(this, [this, documentId, tenantId, answer] {
            keepCopy(documentId, tenantId, QStringLiteral("a save is pending or running"), answer);
        });
        return;
    }
    // Here the deletion comes before the end of the watch, the reverse of the confirmed case. If
    // the copy has to stay, its watch is still running and later saves are still noticed.
    m_localDocumentManager.deleteIfSynced(
        copyKey(documentId, tenantId), this, [this, documentId, tenantId, answer](Status removed) {
            if (!removed) {
                keepCopy(documentId, tenantId, removed.errorMessage(), answer);
                return;
            }
            m_watchManager.disposeDocument(documentId, false, this, [this, tenantId, answer](Unit) {
                invalidateSyncStatus(tenantId);
                answer(true);
            });
        });
}

void DocumentActions::removeCopy(int documentId, int tenantId, Callback<bool> done) {
    // Deletes without asking whether the content was synchronised, so it belongs behind a
    // confirmation. Mind the argument order: this call takes the tenant first, while removeCopy
    // takes the document first, and both are plain int.
    if (Status removed = m_localDocumentManager.deleteByDocumentId(tenantId, documentId); !removed) {
        keepCopy(documentId, tenantId, removed.errorMessage(), std::move(done));
        return;
    }
    invalidateSyncStatus(tenantId);
    done(true);
}

// The shared way out for each case in which a copy could not be removed. The reason goes to the
// log only; the user gets the general sentence, and the caller gets false.
void DocumentActions::keepCopy(int documentId, int tenantId, const QString& reason, Callback<bool> done) {
    logFailure("finishLocalDocumentWork", reason,
               {{QStringLiteral("tenantId"), tenantId}, {QStringLiteral("documentId"), documentId}});
    invalidateSyncStatus(tenantId);
    _error(copyNotRemovedMessage());
    done(false);
}

void DocumentActions::openLocalDocumentLocation(const DocumentModel& document, QObject* context,
                                                Callback<Unit> done) {
    Callback<Unit> answer = guarded(context, std::move(done));
    // The result has two layers: a failed lookup is an error, while a successful one may still
    // hold no folder, meaning that this document has no copy here. Only the third case, a folder,
    // leads to the file manager.
    const Result<std::optional<QString>> folder = m_localDocumentManager.getDocumentDirectory(document);
    if (!folder) {
        logFailure("openLocalDocumentLocation", folder.errorMessage(),
                   {{QStringLiteral("documentId"), document.id}});
        _error(localFileNotOpenedMessage());
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    if (!folder.value()) {
        _message(noLocalFileMessage());
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    // The answer is given whether or not the folder opened; a failure shows up only as a notice.
    OpenInFileManagerHelper::openDirectory(*folder.value(), m_scope.read(documentFolderLauncherProvider),
                                           this, [this, answer](bool opened) {
                                               if (!opened)
                                                   _error(folderNotOpenedMessage());
                                               answer(Unit{});
                                           });
}

// --- providers -----------------------------------------------------------

const Provider<DocumentActionsSettings> documentActionsSettingsProvider{
    QStringLiteral("documentActionsSettingsProvider"), [](AppScope& scope) {
        auto settings = std::make_unique<DocumentActionsSettings>();
        // Only the path is put together here. A cache location of /home/u/.cache/app gives
        // /home/u/.cache/app/document-transfers.
        settings->scratchDirectory = QDir(QStandardPaths::writableLocation(QStandardPaths::CacheLocation))
                                         .filePath(QStringLiteral("document-transfers"));
        // Stored as a function so that each call reads the tenant active at that moment, not the
        // one at start-up. It captures the scope by reference and must not be called after the
        // scope has gone.
        settings->activeTenantId = [&scope] { return scope.read(sessionManagerProvider).activeTenantId(); };
        return settings;
    }};

const Provider<DocumentActions> documentActionsProvider{
    QStringLiteral("documentActionsProvider"), [](AppScope& scope) {
        // The settings are taken by value, so the object works with its own set from construction
        // on.
        return std::make_unique<DocumentActions>(scope, scope.read(documentActionsSettingsProvider));
    }};

} // namespace orv
