#pragma once

#include <optional>

#include <QObject>
#include <QString>

#include "core/grpc/repo_result.h"
#include "core/time/app_instant.h"
#include "core/utils/callback.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/models/document_model.h"
#include "modules/document/services/working_copy/document_sync_models.h"

namespace orv {

class LocalDocumentManager;

// What opening a document for editing found.
struct DocumentSyncOpenResult {
    DocumentModel document; // the server's record, fetched while opening
    QString file;           // the working copy to open; empty while files holds a choice
    bool hasConflict = false;
    // The folder holds several files and not all of them are the
    // synchronised content: each in its own state, newest first. Which
    // one opens is the user's choice.
    QList<DocumentSyncItem> files = {};
};

// What the server says before an edited copy is uploaded.
struct DocumentSaveCheck {
    DocumentModel serverDocument;
    // Its change time equals the one the copy was synchronised with.
    bool serverUnchanged = false;
    bool lastEditorIsCurrentUser = false;
};

// Brings working copies and server versions together: which copy to open,
// whether a save may go up at once, and the upload itself. Holds nothing
// but its references; transfers pass through scratch files in a folder
// outside the store, so that the store only ever sees whole files.
class DocumentSyncService {
public:
    DocumentSyncService(const LocalDocumentManager& manager, DocumentRepository& repository,
                        QString scratchDirectory);

    // The copy to open: the existing one when it is unchanged against the
    // server or holds local edits, a fresh download when only the server
    // changed or there is none, or the existing one with hasConflict when
    // both changed. With several files of which one holds local edits no
    // file is picked: the result lists them. None when the server or the
    // download fails, or the copy changed while the download ran (it stays
    // as it is).
    void open(const DocumentModel& document, QObject* context,
              Callback<std::optional<DocumentSyncOpenResult>> done);

    void checkBeforeSave(int currentUserId, const DocumentModel& document, QObject* context,
                         Callback<RepoResult<DocumentSaveCheck>> done);

    // Uploads the file as a new version of serverDocument under the
    // server's name. What is sent is a snapshot taken with its hash and the
    // file's time before the copy; the metadata then records exactly that,
    // so an edit made during the upload still reads as a local change.
    // keepEarlierName: the file sent is a save under the tracked file's
    // name from before a rename, moved onto it; its editor may save there
    // again. Any other content sent forgets that name: a later save there
    // is no longer a save of this content.
    void upload(const DocumentModel& serverDocument, const QString& file,
                const std::optional<QString>& uploadType, QObject* context,
                Callback<RepoResult<DocumentModel>> done, bool keepEarlierName = false);

    // The same with the name, ending and type the caller sends (the
    // request's folder and document id are the server record's).
    void uploadAs(const DocumentModel& serverDocument, const QString& file,
                  DocumentRepository::UploadRequest request, QObject* context,
                  Callback<RepoResult<DocumentModel>> done);

    const LocalDocumentManager& manager() const { return m_manager; }

    // The ending a file must have to go up as the document's content: the
    // record's (letter case aside). A file of another type beside the copy
    // (an editor's "save as") is never uploaded as the document.
    static QString documentExt(const DocumentModel& document);
    static QString fileExt(const QString& file);
    static bool hasDocumentType(const DocumentModel& document, const QString& file);

private:
    // keepPreviousName: the sync record keeps the tracked file's name from
    // before a rename.
    void send(const DocumentModel& serverDocument, const QString& file,
              DocumentRepository::UploadRequest request, bool keepPreviousName, QObject* context,
              Callback<RepoResult<DocumentModel>> done);
    void download(const DocumentModel& server, QObject* context,
                  Callback<std::optional<DocumentSyncOpenResult>> done);

    const LocalDocumentManager& m_manager;
    DocumentRepository& m_repository;
    QString m_scratchDirectory;
};

} // namespace orv
