/*
 * Leads the opening and saving of a local copy through the questions a user may have to answer, as
 * a chain of callbacks. Opening asks the sync service first; a lone conflict goes to
 * askAboutConflict, anything else to settleOpened, and these two can call each other when a chosen
 * file is in conflict or a discarded copy is opened again. Saving checks the server first and then
 * uploads or asks. The answer leaves through done, so a new branch has to call it or pass it on,
 * or the caller waits forever.
 */
#include "modules/document/services/working_copy/document_sync_coordinator.h"

#include <algorithm>
#include <utility>

#include <QFileInfo>

#include "modules/document/services/working_copy/local_document_manager.h"

namespace orv {

namespace {

// The file the user is asked about, as it is then: an answer is about that
// file only (another file of the folder is not what the question named),
// and a save that lands while the question is up is no part of a discard.
CopySignatures askedAbout(const QString& file) {
    // The single entry is keyed by the bare file name, without its folder. The signature is read
    // at the moment of the call, so this has to run before the prompt is shown.
    return CopySignatures{{QFileInfo(file).fileName(), FileSignature::of(file)}};
}

} // namespace

// Both texts reach done as failure messages although the user decided so: no document was
// uploaded, and a caller can compare with these constants to tell a decision from an error.
const QString DocumentSyncCoordinator::postponedText = QStringLiteral("Upload wurde auf später verschoben.");
const QString DocumentSyncCoordinator::discardedResultText = QStringLiteral("Lokaler Entwurf verworfen.");

// Both references have to outlive the coordinator, and the coordinator has to outlive its pending
// questions and calls, since their callbacks hold a bare this.
DocumentSyncCoordinator::DocumentSyncCoordinator(const LocalDocumentManager& manager,
                                                 DocumentSyncService& service)
    : m_manager(manager), m_service(service) {}

void DocumentSyncCoordinator::openWithConflictHandling(const OpenTexts& texts, const DocumentModel& document,
                                                       DocumentConflictPrompt prompt,
                                                       DocumentFileChoicePrompt whichFile,
                                                       DocumentMessageSink message, QObject* context,
                                                       Callback<std::optional<DocumentSyncOpenResult>> done) {
    using Answer = std::optional<DocumentSyncOpenResult>;
    m_service.open(document, context,
                   [this, texts, prompt, whichFile, message, context, done](Answer opened) {
                       // Only a conflict without a list of files is asked about at once. With
                       // several files the choice comes first, even if hasConflict is set, because
                       // the conflict question must name one file.
                       if (!opened || !opened->files.isEmpty() || !opened->hasConflict) {
                           settleOpened(texts, std::move(opened), prompt, whichFile, message, context, done);
                           return;
                       }
                       askAboutConflict(texts, *opened, prompt, whichFile, message, context, done);
                   });
}

void DocumentSyncCoordinator::askAboutConflict(const OpenTexts& texts, const DocumentSyncOpenResult& found,
                                               DocumentConflictPrompt prompt,
                                               DocumentFileChoicePrompt whichFile,
                                               DocumentMessageSink message, QObject* context,
                                               Callback<std::optional<DocumentSyncOpenResult>> done) {
    using Answer = std::optional<DocumentSyncOpenResult>;
    const CopySignatures seen = askedAbout(found.file);
    // Unlike whichFile, prompt is called without a test for being empty, so callers have to supply
    // one.
    prompt(found.document, found.file, context,
           [this, texts, prompt, whichFile, message, context, found, seen,
            done](std::optional<DocumentConflictChoice> choice) {
               DocumentSyncOpenResult result = found;
               // Cleared up front, so that neither keeping the draft nor uploading it hands the
               // caller a result still marked as a conflict.
               result.hasConflict = false;
               // A closed prompt answers none and counts as cancel: nothing opens, no file is
               // touched and no message appears.
               switch (choice.value_or(DocumentConflictChoice::cancel)) {
               case DocumentConflictChoice::cancel:
                   done(std::nullopt);
                   return;
               case DocumentConflictChoice::keepDraft:
                   done(Answer(std::move(result)));
                   return;
               case DocumentConflictChoice::uploadLocal:
                   // The label promises the upload: the copy goes up first and
                   // then opens, in sync with the server. A failed upload still
                   // opens it; both versions stay.
                   m_service.upload(
                       found.document, found.file, std::nullopt, context,
                       [texts, message, result, done](RepoResult<DocumentModel> uploaded) mutable {
                           // The server's new record replaces the one found before the upload, so
                           // the copy opens with the current state. A success without data counts
                           // as a failure here, and the result keeps the earlier record.
                           if (uploaded.isSuccess() && uploaded.data())
                               result.document = *uploaded.data();
                           else
                               message(texts.uploadFailed);
                           done(Answer(std::move(result)));
                       });
                   return;
               case DocumentConflictChoice::useServer:
                   // The discard has to succeed before the document is opened again; if it fails,
                   // the user is told and nothing opens.
                   if (const Result<QStringList> removed = m_manager.discardSeen(found.document, seen);
                       !removed) {
                       message(texts.couldNotOpen);
                       done(std::nullopt);
                       return;
                   }
                   m_service.open(found.document, context,
                                  [this, texts, prompt, whichFile, message, context, done](Answer reopened) {
                                      // The user has just chosen the server's version, so the same
                                      // question is not put again. If the folder still holds
                                      // several files, settleOpened asks for one, and that file's
                                      // own state can lead to a new conflict question.
                                      if (reopened)
                                          reopened->hasConflict = false;
                                      settleOpened(texts, std::move(reopened), prompt, whichFile, message,
                                                   context, done);
                                  });
                   return;
               }
           });
}

void DocumentSyncCoordinator::settleOpened(const OpenTexts& texts,
                                           std::optional<DocumentSyncOpenResult> opened,
                                           DocumentConflictPrompt prompt, DocumentFileChoicePrompt whichFile,
                                           DocumentMessageSink message, QObject* context,
                                           Callback<std::optional<DocumentSyncOpenResult>> done) {
    using Answer = std::optional<DocumentSyncOpenResult>;
    if (!opened) {
        message(texts.couldNotOpen);
        done(std::nullopt);
        return;
    }
    if (opened->files.isEmpty()) {
        done(std::move(opened));
        return;
    }
    // No file is taken for the user: the one chosen opens as it is, the
    // others stay as they are. A chosen file in conflict with the server's
    // version is the conflict's question first, about that file.
    const DocumentSyncOpenResult found = *opened;
    // Runs when the user has answered, possibly much later, so it works on its own copy of what
    // was found.
    auto chosen = [this, texts, prompt, whichFile, message, context, found,
                   done](std::optional<QString> file) {
        if (!file) {
            done(std::nullopt);
            return;
        }
        const auto listed = std::find_if(found.files.cbegin(), found.files.cend(),
                                         [&file](const DocumentSyncItem& f) { return f.file == *file; });
        // The answer must be one of the listed paths, letter for letter, and still be a file on
        // disk, since it may have been removed while the question was up.
        if (listed == found.files.cend() || !QFileInfo(*file).isFile()) {
            message(texts.couldNotOpen);
            done(std::nullopt);
            return;
        }
        if (listed->state == DocumentSyncState::conflict) {
            // The result is rebuilt with the chosen file and no list, so the question and its
            // upload or discard concern that file alone.
            askAboutConflict(texts, DocumentSyncOpenResult{found.document, *file, true}, prompt, whichFile,
                             message, context, done);
            return;
        }
        done(Answer(DocumentSyncOpenResult{found.document, *file, false}));
    };
    if (!whichFile) {
        // Without a way to ask, the choice counts as closed: chosen gets none and done reports
        // that nothing opens.
        deliver<std::optional<QString>>(context, std::move(chosen), std::nullopt);
        return;
    }
    whichFile(found.files, context, std::move(chosen));
}

void DocumentSyncCoordinator::saveWithConflictHandling(
    const SaveTexts& texts, int currentUserId, const DocumentModel& document, const QString& file,
    DocumentConflictPrompt prompt, DocumentMessageSink message, const std::optional<QString>& uploadType,
    QObject* context, Callback<RepoResult<DocumentModel>> done, bool keepEarlierName) {
    using R = RepoResult<DocumentModel>;
    m_service.checkBeforeSave(
        currentUserId, document, context,
        [this, texts, document, file, prompt, message, uploadType, context, done,
         keepEarlierName](RepoResult<DocumentSaveCheck> check) {
            if (check.isFailure() || !check.data()) {
                message(texts.checkFailed);
                done(R::failureMessage(texts.checkFailed));
                return;
            }
            const DocumentSaveCheck checked = *check.data();
            // Both conditions are needed to upload unasked: an unchanged server version last
            // edited by someone else still leads to the question. The upload goes against the
            // record just fetched, not the one the caller passed in.
            if (checked.serverUnchanged && checked.lastEditorIsCurrentUser) {
                uploadNow(texts.uploadFailed, checked.serverDocument, file, message, uploadType,
                          keepEarlierName, context, done);
                return;
            }
            // Taken before the prompt, so the signature describes the file the question is about,
            // not one saved while it is open.
            const CopySignatures seen = askedAbout(file);
            prompt(checked.serverDocument, file, context,
                   [this, texts, document, file, message, uploadType, context, checked, seen, done,
                    keepEarlierName](std::optional<DocumentConflictChoice> choice) {
                       switch (choice.value_or(DocumentConflictChoice::cancel)) {
                       // Closing, cancelling and keeping the draft come to the same here: the
                       // local file stays and nothing is uploaded.
                       case DocumentConflictChoice::cancel:
                       case DocumentConflictChoice::keepDraft:
                           done(R::failureMessage(postponedText));
                           return;
                       case DocumentConflictChoice::useServer:
                           // A failed discard reaches the caller through done with its own error
                           // text; the discarded message is shown only once the removal has
                           // succeeded.
                           if (const Result<QStringList> removed = m_manager.discardSeen(document, seen);
                               !removed) {
                               done(R::failureMessage(removed.errorMessage()));
                               return;
                           }
                           message(texts.discarded);
                           done(R::failureMessage(discardedResultText));
                           return;
                       case DocumentConflictChoice::uploadLocal:
                           uploadNow(texts.uploadFailed, checked.serverDocument, file, message, uploadType,
                                     keepEarlierName, context, done);
                           return;
                       }
                   });
        });
}

void DocumentSyncCoordinator::uploadNow(const QString& uploadFailed, const DocumentModel& server,
                                        const QString& file, const DocumentMessageSink& message,
                                        const std::optional<QString>& uploadType, bool keepEarlierName,
                                        QObject* context, Callback<RepoResult<DocumentModel>> done) {
    m_service.upload(
        server, file, uploadType, context,
        [uploadFailed, message, done](RepoResult<DocumentModel> uploaded) {
            // The message is an addition for the user; done still gets the upload's result just as
            // it came, so a caller that shows errors itself would report a failure twice.
            if (uploaded.isFailure() || !uploaded.data())
                message(uploadFailed);
            done(std::move(uploaded));
        },
        keepEarlierName);
}

} // namespace orv
