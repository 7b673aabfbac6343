#pragma once

#include <QByteArray>
#include <QObject>
#include <QString>

#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "modules/document/models/document_model.h"
#include "modules/document/services/actions/document_action_notices.h"
#include "modules/document/services/actions/document_action_texts.h"
#include "modules/document/services/actions/document_working_copies.h"
#include "modules/document/services/actions/empty_office_document_helper.h"

namespace orv {

class AppScope;
class DocumentRepository;

// The server operations on documents and templates that the documents
// screens start. Each reports its outcome on the message bus in the user's
// language, never fails to its caller, and answers done once its notice is
// shown, while the caller's context lives. For a template, folderId is the
// root folder that holds it. The working copies follow what the server did.
class DocumentCommands : public QObject {
    Q_OBJECT

public:
    DocumentCommands(AppScope& scope, DocumentWorkingCopies& workingCopies, QObject* parent = nullptr);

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

private:
    // Reports an upload of a new document and refreshes its folder's list.
    Callback<RepoResult<DocumentModel>> uploadAnswer(int folderId, int tenantId, bool isTemplate,
                                                     Callback<Unit> answer);

    DocumentRepository& repository() const;

    AppScope& m_scope;
    DocumentWorkingCopies& m_workingCopies;
    DocumentActionTexts m_texts;
    DocumentActionNotices m_notices;
};

extern const Provider<DocumentCommands> documentCommandsProvider;

} // namespace orv
