#include "modules/document/services/actions/document_working_copies.h"

#include <QFileInfo>

#include "core/logging/app_logger.h"
#include "core/scope/app_scope.h"
#include "core/services/system/open_in_file_manager_helper.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/actions/document_actions_support.h"
#include "modules/document/services/actions/document_file_opener.h"
#include "modules/document/services/helpers/document_path_helper.h"
#include "modules/document/services/working_copy/document_sync_coordinator.h"
#include "modules/document/services/working_copy/document_sync_service.h"
#include "modules/document/services/working_copy/local_document_manager.h"
#include "modules/document/state/document_providers.h"

namespace orv {

namespace {

using document_actions::logFailure;
using document_actions::sourceOf;

// The record with only what locates its working copy.
DocumentModel copyKey(int documentId, int tenantId) {
    DocumentModel d;
    d.id = documentId;
    d.documentTenantId = tenantId;
    return d;
}

// The screens' question about the server's record as the coordinator has
// just read it (newer than the caller's when a colleague changed it).
DocumentConflictPrompt bound(DocumentRecordPrompt prompt) {
    return [prompt = std::move(prompt)](const DocumentModel& server, const QString& file, QObject* context,
                                        Callback<std::optional<DocumentConflictChoice>> answer) {
        if (!prompt) {
            deliver<std::optional<DocumentConflictChoice>>(context, std::move(answer), std::nullopt);
            return;
        }
        prompt(server, file, context, std::move(answer));
    };
}

DocumentFileChoicePrompt bound(DocumentFilePrompt prompt, const DocumentModel& document) {
    return [prompt = std::move(prompt), document](const QList<DocumentSyncItem>& files, QObject* context,
                                                  Callback<std::optional<QString>> answer) {
        if (!prompt) {
            deliver<std::optional<QString>>(context, std::move(answer), std::nullopt);
            return;
        }
        prompt(document, files, context, std::move(answer));
    };
}

// The last non-empty segment of a path, either slash separating.
QString localFileName(QString path) {
    const QStringList parts = path.replace(u'\\', u'/').split(u'/', Qt::SkipEmptyParts);
    return parts.isEmpty() ? QString() : parts.last();
}

} // namespace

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
    case DocumentSyncResult::refused:
        return QStringLiteral("DocumentSyncResult.refused");
    }
    return QStringLiteral("DocumentSyncResult.failed");
}

DocumentWorkingCopies::DocumentWorkingCopies(AppScope& scope, DocumentActionsSettings settings,
                                             QObject* parent)
    : QObject(parent), m_scope(scope), m_settings(std::move(settings)), m_texts(scope), m_notices(scope),
      m_localDocumentManager(scope.read(localDocumentManagerProvider)),
      m_watchManager(m_settings.watchTiming) {}

DocumentWorkingCopies::~DocumentWorkingCopies() {
    // Ends the watches without a last upload (the watch manager, going with
    // this holder, ends what disposeAll has not reached yet): a pending save
    // is dropped, and the copy keeps the edit for the same user's next
    // sign-in.
    m_watchManager.disposeAll(false, nullptr, [](Unit) {});
}

DocumentRepository& DocumentWorkingCopies::repository() const {
    return m_scope.read(documentRepositoryProvider);
}

DocumentSyncCoordinator& DocumentWorkingCopies::syncCoordinator() {
    if (!m_syncCoordinator) {
        m_syncService = std::make_unique<DocumentSyncService>(m_localDocumentManager, repository(),
                                                              m_settings.scratchDirectory);
        m_syncCoordinator = std::make_unique<DocumentSyncCoordinator>(m_localDocumentManager, *m_syncService);
    }
    return *m_syncCoordinator;
}

// --- opening -------------------------------------------------------------

void DocumentWorkingCopies::openDocument(const DocumentModel& document, DocumentOpenPrompts openPrompts,
                                         DocumentRecordPrompt savePrompt, int tenantId, QObject* context,
                                         Callback<std::optional<QString>> done, bool isTemplate) {
    Callback<std::optional<QString>> answer = guarded(context, std::move(done));
    const QString couldNotOpen = m_texts.couldNotOpenMessage(isTemplate);
    const DocumentSyncCoordinator::OpenTexts texts{couldNotOpen, m_texts.couldNotSaveMessage(isTemplate)};
    syncCoordinator().openWithConflictHandling(
        texts, document, bound(std::move(openPrompts.conflict)),
        bound(std::move(openPrompts.whichFile), document), [this](const QString& t) { m_notices.message(t); },
        this,
        [this, document, savePrompt, tenantId, isTemplate, couldNotOpen,
         answer](std::optional<DocumentSyncOpenResult> opened) {
            if (!opened) {
                answer(std::nullopt);
                return;
            }
            // The watch starts before the application opens the file, so
            // its arming covers the opening.
            if (!watchCopy(opened->document, opened->file, savePrompt, tenantId, isTemplate)) {
                logFailure("openDocument", QStringLiteral("the working copy could not be watched"),
                           {{QStringLiteral("tenantId"), document.documentTenantId},
                            {QStringLiteral("documentId"), document.id},
                            {QStringLiteral("isTemplate"), isTemplate}});
                m_notices.error(couldNotOpen);
                answer(std::nullopt);
                return;
            }
            if (openLocalFile(opened->file, isTemplate)) {
                answer(opened->file);
                return;
            }
            m_watchManager.disposeDocument(opened->document.id, false, this,
                                           [answer](Unit) { answer(std::nullopt); });
        });
}

bool DocumentWorkingCopies::watchCopy(const DocumentModel& document, const QString& file,
                                      DocumentRecordPrompt savePrompt, int tenantId, bool isTemplate) {
    return m_watchManager.watch(
        document, file,
        [this, savePrompt, tenantId, isTemplate](const DocumentModel& watched, const QString& path,
                                                 bool editCompleted, std::function<void()> finished) {
            if (!DocumentSyncService::hasDocumentType(watched, path)) {
                // Another type (an editor's "save as"): never the document's
                // content. The file stays; the user learns why nothing went up.
                refuseOtherType(watched, path);
                finished();
                return;
            }
            const Result<QString> named = m_localDocumentManager.getDocumentFile(watched);
            if (!named || QFileInfo(path).fileName() == QFileInfo(named.value()).fileName()) {
                // The copy as last synchronised (the client's own download
                // over it, a save without a change) holds nothing to send
                // and nothing to ask about; a template's last save goes on
                // to remove its copy.
                m_localDocumentManager.holdsSyncedContent(
                    watched, path, this,
                    [this, watched, path, editCompleted, savePrompt, tenantId, isTemplate,
                     finished = std::move(finished)](Result<bool> synced) mutable {
                        if (synced && synced.value() && !(isTemplate && editCompleted)) {
                            finished();
                            return;
                        }
                        // The editor of the earlier name may have written
                        // into the moved copy: that name stays its own.
                        saveEditedDocument(watched, editCompleted, path, savePrompt, tenantId,
                                           std::move(finished), isTemplate, true);
                    });
                return;
            }
            // Saved under another name than the record's: only the copy's
            // name from before the client renamed it (an editor that held
            // it then) takes the copy's place, while the copy holds its
            // synchronised content, and goes up from there. Any other file
            // of the folder is no upload by itself: it stays beside the
            // copy, and the user learns that it did not go up.
            // The earlier name moves over the copy only as the save of the
            // editor that held it before the rename, while the copy is what
            // that editor last read or wrote; never as a file the user
            // opened by itself.
            const bool editorsEarlierName = m_watchManager.isEditorsEarlierName(watched.id, path);
            m_localDocumentManager.foldLocalCopy(
                watched, path, this,
                [this, watched, path, named, editCompleted, savePrompt, tenantId, isTemplate,
                 finished = std::move(finished)](Status folded) mutable {
                    if (!folded || !QFileInfo::exists(named.value())) {
                        logFailure("saveEditedDocument",
                                   folded ? QStringLiteral("the copy is gone") : folded.errorMessage(),
                                   {{QStringLiteral("tenantId"), watched.documentTenantId},
                                    {QStringLiteral("documentId"), watched.id}});
                        m_notices.invalidateSyncStatus(tenantId);
                        // Beside the file the record tracks, which need not
                        // carry the record's name.
                        QString copyName = QFileInfo(named.value()).fileName();
                        if (const Result<std::optional<LocalDocumentMetadata>> metadata =
                                m_localDocumentManager.readMetadata(watched);
                            metadata && metadata.value() && metadata.value()->fileName)
                            copyName = *metadata.value()->fileName;
                        m_notices.error(
                            m_texts.besideNotUploadedMessage(QFileInfo(path).fileName(), copyName));
                        finished();
                        return;
                    }
                    m_watchManager.noteOwnWrite(watched.id);
                    m_watchManager.noteFolded(watched.id, path);
                    saveEditedDocument(watched, editCompleted, named.value(), savePrompt, tenantId,
                                       std::move(finished), isTemplate, true);
                },
                editorsEarlierName);
        });
}

bool DocumentWorkingCopies::openLocalFile(const QString& file, bool isTemplate) {
    const QString source = sourceOf("openLocalFile");
    DocumentOpenResult result;
    if (!isOpenableDocumentFile(file)) {
        // Anything the system might run stays closed; the copy stays.
        result = {DocumentOpenResultKind::blockedType,
                  QStringLiteral("file type is not opened: %1").arg(QFileInfo(file).fileName())};
    } else {
        try {
            result = m_scope.read(documentFileOpenerProvider).openFile(file);
        } catch (const std::exception& e) {
            AppLogger::error(QStringLiteral("Native document opening failed"),
                             {.source = source, .error = QString::fromUtf8(e.what())});
            m_notices.error(m_texts.couldNotOpenMessage(isTemplate));
            return false;
        }
    }
    if (result.kind == DocumentOpenResultKind::done)
        return true;
    AppLogger::warning(QStringLiteral("Native document opener rejected the file"),
                       {.source = source,
                        .data = {{QStringLiteral("resultType"), documentOpenResultKindName(result.kind)},
                                 {QStringLiteral("message"), result.message}}});
    m_notices.error(m_texts.couldNotOpenMessage(isTemplate));
    return false;
}

// --- saving --------------------------------------------------------------

void DocumentWorkingCopies::saveEditedDocument(const DocumentModel& document, bool editCompleted,
                                               const QString& file, DocumentRecordPrompt savePrompt,
                                               int tenantId, std::function<void()> finished, bool isTemplate,
                                               bool keepEarlierName) {
    auto finish = [finished = std::move(finished)] {
        if (finished)
            finished();
    };
    const std::optional<int> userId = m_localDocumentManager.currentUserId();
    if (!userId) {
        m_notices.invalidateSyncStatus(tenantId);
        logFailure("saveEditedDocument", QStringLiteral("nobody is signed in"),
                   {{QStringLiteral("tenantId"), document.documentTenantId},
                    {QStringLiteral("documentId"), document.id},
                    {QStringLiteral("isTemplate"), isTemplate},
                    {QStringLiteral("editCompleted"), editCompleted}});
        m_notices.error(m_texts.couldNotSaveMessage(isTemplate));
        finish();
        return;
    }
    const DocumentSyncCoordinator::SaveTexts texts{
        m_texts.checkFailedMessage(), m_texts.couldNotSaveMessage(isTemplate), m_texts.discardedMessage()};
    const std::optional<QString> uploadType =
        isTemplate ? std::optional<QString>(QStringLiteral("template")) : std::nullopt;
    syncCoordinator().saveWithConflictHandling(
        texts, *userId, document, file, bound(std::move(savePrompt)),
        [this](const QString& t) { m_notices.message(t); }, uploadType, this,
        [this, document, editCompleted, tenantId, isTemplate, finish](RepoResult<DocumentModel> saved) {
            if (saved.isFailure() || !saved.data()) {
                // Deferred or failed: the copy keeps the edit and the
                // overview shows it.
                m_notices.invalidateSyncStatus(tenantId);
                finish();
                return;
            }
            const DocumentModel uploaded = *saved.data();
            auto report = [this, uploaded, editCompleted, tenantId, isTemplate, finish] {
                m_notices.invalidateDocumentView(uploaded.folderId, isTemplate, tenantId);
                m_notices.invalidateSyncStatus(tenantId);
                m_notices.message(editCompleted ? m_texts.synchronizedMessage(isTemplate)
                                                : m_texts.savedMessage(isTemplate));
                finish();
            };
            if (!(isTemplate && editCompleted)) {
                report();
                return;
            }
            // The template's last save: its copy goes, unless it changed
            // again while this upload ran.
            m_watchManager.disposeDocument(document.id, false, this, [](Unit) {});
            m_localDocumentManager.deleteIfSynced(document, this, [report](Status) { report(); });
        },
        keepEarlierName);
}

// --- renaming ------------------------------------------------------------

void DocumentWorkingCopies::followRename(const DocumentModel& before, const DocumentModel& after,
                                         bool isTemplate, QObject* context, Callback<Unit> done) {
    const int tenantId = before.documentTenantId;
    LogData data{{QStringLiteral("tenantId"), tenantId},
                 {QStringLiteral("documentId"), before.id},
                 {QStringLiteral("newName"), after.name.value_or(QString())},
                 {QStringLiteral("isTemplate"), isTemplate}};
    auto report = [this, tenantId, data, done = guarded(context, std::move(done))](Status status) {
        if (!status) {
            // The copy stays where it was; the overview shows it.
            logFailure("renameDocument", status.errorMessage(), data);
            m_notices.invalidateSyncStatus(tenantId);
        }
        done(Unit{});
    };
    if (!isTemplate) {
        // The copy's move is the client's own, not an editor's save under
        // the earlier name: the watch waits until it has followed it. The
        // hold ends even when the caller is gone meanwhile.
        m_watchManager.holdForMove(before.id);
        m_localDocumentManager.renameLocalDocument(
            before, after, this, [this, before, after, report](Status status) {
                // An editor may hold the copy open: its watch moves along,
                // and still counts saves made under the former name.
                if (status && m_watchManager.isWatching(before.id)) {
                    const Result<QString> from = m_localDocumentManager.getDocumentFile(before);
                    const Result<QString> to = m_localDocumentManager.getDocumentFile(after);
                    if (from && to)
                        m_watchManager.followRename(before.id, after, from.value(), to.value());
                }
                m_watchManager.releaseMove(before.id);
                report(status);
            });
        return;
    }
    // A template's copy is opened afresh under the new name; an edited one
    // is kept rather than lost.
    m_watchManager.disposeDocument(before.id, false, context, [this, before, context, report](Unit) {
        m_localDocumentManager.deleteIfSynced(before, context, report);
    });
}

// --- the working-copy overview --------------------------------------------

void DocumentWorkingCopies::openSyncItemForEdit(const DocumentSyncItem& item, DocumentRecordPrompt savePrompt,
                                                int tenantId, QObject* context, Callback<Unit> done) {
    Callback<Unit> answer = guarded(context, std::move(done));
    if (!item.document) {
        // Without a server record there is nothing to upload to.
        openLocalFile(item.file, false);
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    const DocumentModel document = *item.document;
    if (!watchCopy(document, item.file, std::move(savePrompt), tenantId, false)) {
        logFailure(
            "openSyncItemForEdit", QStringLiteral("the working copy could not be watched"),
            {{QStringLiteral("tenantId"), item.tenantId}, {QStringLiteral("documentId"), item.documentId}});
        m_notices.error(m_texts.couldNotOpenMessage(false));
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    if (openLocalFile(item.file, false)) {
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    m_watchManager.disposeDocument(document.id, false, this, [answer](Unit) { answer(Unit{}); });
}

void DocumentWorkingCopies::resolveConflict(const DocumentSyncItem& item, DocumentConflictChoice choice,
                                            QObject* context, Callback<DocumentSyncResult> done) {
    Callback<DocumentSyncResult> answer = guarded(context, std::move(done));
    auto answerLater = [this, answer](DocumentSyncResult result) {
        postToUi(this, [answer, result] { answer(result); });
    };
    switch (choice) {
    case DocumentConflictChoice::cancel:
        answerLater(DocumentSyncResult::conflict);
        return;
    case DocumentConflictChoice::keepDraft:
        m_notices.invalidateSyncStatus(int(item.tenantId));
        answerLater(DocumentSyncResult::keptLocal);
        return;
    case DocumentConflictChoice::uploadLocal:
        syncDocument(item, this, answer);
        return;
    case DocumentConflictChoice::useServer:
        break;
    }
    const int tenantId = int(item.tenantId);
    repository().queryDocumentById(
        tenantId, int(item.documentId), this,
        [this, item, tenantId, answer](RepoResult<DocumentModel> queried) {
            if (queried.isFailure() || !queried.data()) {
                answer(DocumentSyncResult::failed);
                return;
            }
            // The row's file as it was listed goes; a save made since stays.
            const CopySignatures seen{{QFileInfo(item.file).fileName(), item.signature}};
            const Result<QStringList> removed = m_localDocumentManager.discardSeen(*queried.data(), seen);
            if (!removed) {
                logFailure("resolveConflict", removed.errorMessage(),
                           {{QStringLiteral("tenantId"), item.tenantId},
                            {QStringLiteral("documentId"), item.documentId}});
                answer(DocumentSyncResult::failed);
                return;
            }
            m_notices.invalidateSyncStatus(tenantId);
            answer(QFileInfo::exists(item.file) ? DocumentSyncResult::keptLocal : DocumentSyncResult::synced);
        });
}

void DocumentWorkingCopies::syncDocument(const DocumentSyncItem& item, QObject* context,
                                         Callback<DocumentSyncResult> done) {
    Callback<DocumentSyncResult> answer = guarded(context, std::move(done));
    const int tenantId = int(item.tenantId);
    repository().queryDocumentById(
        tenantId, int(item.documentId), this,
        [this, item, tenantId, answer](RepoResult<DocumentModel> queried) {
            if (queried.isFailure() || !queried.data()) {
                answer(DocumentSyncResult::failed);
                return;
            }
            // The user chose to overwrite: the local name becomes the
            // document's name, whoever changed the server version.
            const DocumentModel server = *queried.data();
            if (!DocumentSyncService::hasDocumentType(server, item.file)) {
                refuseOtherType(server, item.file);
                answer(DocumentSyncResult::refused);
                return;
            }
            const auto [name, ext] = DocumentPathHelper::splitFileName(localFileName(item.file));
            DocumentRepository::UploadRequest request;
            request.fileName = name;
            request.ext = ext;
            request.type = server.type;
            syncCoordinator(); // the service exists from here on
            m_syncService->uploadAs(
                server, item.file, request, this,
                [this, item, tenantId, answer](RepoResult<DocumentModel> up) {
                    if (up.isSuccess() && up.data()) {
                        // The list (and the information panel that reads it)
                        // shows the record as the server now has it.
                        const DocumentModel& uploaded = *up.data();
                        const bool isTemplate = uploaded.type && uploaded.type->toLower() == u"template";
                        m_notices.invalidateDocumentView(uploaded.folderId, isTemplate, tenantId);
                        m_notices.invalidateSyncStatus(tenantId);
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
                    answer(DocumentSyncResult::failed);
                });
        });
}

void DocumentWorkingCopies::finishLocalDocumentWork(int documentId, int tenantId, QObject* context,
                                                    Callback<bool> done,
                                                    std::optional<CopySignatures> listed) {
    Callback<bool> answer = guarded(context, std::move(done));
    if (listed) {
        m_watchManager.disposeDocument(documentId, false, this,
                                       [this, documentId, tenantId, listed, answer](Unit) {
                                           removeListed(documentId, tenantId, *listed, answer);
                                       });
        return;
    }
    // Nobody confirmed losing anything: the copy goes only when it holds
    // exactly what was last synchronised and no save is on its way.
    if (m_watchManager.hasPendingWork(documentId)) {
        postToUi(this, [this, documentId, tenantId, answer] {
            keepCopy(documentId, tenantId, QStringLiteral("a save is pending or running"), answer);
        });
        return;
    }
    m_localDocumentManager.deleteIfSynced(
        copyKey(documentId, tenantId), this, [this, documentId, tenantId, answer](Status removed) {
            if (!removed) {
                keepCopy(documentId, tenantId, removed.errorMessage(), answer);
                return;
            }
            m_watchManager.disposeDocument(documentId, false, this, [this, tenantId, answer](Unit) {
                m_notices.invalidateSyncStatus(tenantId);
                answer(true);
            });
        });
}

void DocumentWorkingCopies::removeListed(int documentId, int tenantId, const CopySignatures& listed,
                                         Callback<bool> done) {
    // The user confirmed losing what was listed, as it was listed: a file
    // saved, replaced or added since is not part of that.
    const Result<QStringList> kept =
        m_localDocumentManager.discardSeen(copyKey(documentId, tenantId), listed);
    if (!kept) {
        keepCopy(documentId, tenantId, kept.errorMessage(), std::move(done));
        return;
    }
    m_notices.invalidateSyncStatus(tenantId);
    if (!kept.value().isEmpty()) {
        m_notices.error(m_texts.keptSinceAskedMessage(kept.value()));
        done(false);
        return;
    }
    done(true);
}

void DocumentWorkingCopies::refuseOtherType(const DocumentModel& document, const QString& file) {
    logFailure("uploadOtherType", QStringLiteral("the file's ending is not the document's"),
               {{QStringLiteral("tenantId"), document.documentTenantId},
                {QStringLiteral("documentId"), document.id},
                {QStringLiteral("fileExt"), DocumentSyncService::fileExt(file)},
                {QStringLiteral("documentExt"), DocumentSyncService::documentExt(document)}});
    m_notices.invalidateSyncStatus(document.documentTenantId);
    m_notices.error(m_texts.otherTypeNotUploadedMessage(QFileInfo(file).fileName(),
                                                        DocumentSyncService::fileExt(file),
                                                        DocumentSyncService::documentExt(document)));
}

void DocumentWorkingCopies::keepCopy(int documentId, int tenantId, const QString& reason,
                                     Callback<bool> done) {
    logFailure("finishLocalDocumentWork", reason,
               {{QStringLiteral("tenantId"), tenantId}, {QStringLiteral("documentId"), documentId}});
    m_notices.invalidateSyncStatus(tenantId);
    m_notices.error(m_texts.copyNotRemovedMessage());
    done(false);
}

void DocumentWorkingCopies::openLocalDocumentLocation(const DocumentModel& document, QObject* context,
                                                      Callback<Unit> done) {
    Callback<Unit> answer = guarded(context, std::move(done));
    const Result<std::optional<QString>> folder = m_localDocumentManager.getDocumentDirectory(document);
    if (!folder) {
        logFailure("openLocalDocumentLocation", folder.errorMessage(),
                   {{QStringLiteral("documentId"), document.id}});
        m_notices.error(m_texts.localFileNotOpenedMessage());
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    if (!folder.value()) {
        m_notices.message(m_texts.noLocalFileMessage());
        postToUi(this, [answer] { answer(Unit{}); });
        return;
    }
    OpenInFileManagerHelper::openDirectory(*folder.value(), m_scope.read(documentFolderLauncherProvider),
                                           this, [this, answer](bool opened) {
                                               if (!opened)
                                                   m_notices.error(m_texts.folderNotOpenedMessage());
                                               answer(Unit{});
                                           });
}

// --- providers -----------------------------------------------------------

const Provider<DocumentWorkingCopies> documentWorkingCopiesProvider{
    QStringLiteral("documentWorkingCopiesProvider"), [](AppScope& scope) {
        return std::make_unique<DocumentWorkingCopies>(scope, scope.read(documentActionsSettingsProvider));
    }};

} // namespace orv
