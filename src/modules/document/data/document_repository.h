#pragma once

#include <optional>

#include <QByteArray>
#include <QList>
#include <QObject>
#include <QString>

#include "communicator.pb.h"
#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "document.pb.h"
#include "modules/document/data/document_transfer.h"
#include "modules/document/data/folder_rights_repository.h"
#include "modules/document/models/document_folder.h"
#include "modules/document/models/document_folder_root_tenant_options.h"
#include "modules/document/models/document_model.h"
#include "modules/document/models/template_root_folder_assignment.h"

namespace orv {

class GrpcGatewayService;
class RoutedHttpClient;
struct RepoOperation;

// The documents module's one way to the server: queries, streamed queries
// and commands through the gateway, and document bytes by transfer ticket
// over HTTP. Every operation takes the tenant first and ends with one
// RepoResult: the data, the server's error as it came, or (logged where
// something broke) a fixed German sentence. No state of its own; calls may
// overlap.
class DocumentRepository : public QObject, public FolderRightsRepository {
    Q_OBJECT

public:
    DocumentRepository(GrpcGatewayService& gateway, RoutedHttpClient& http, DocumentTransferConfig transfer,
                       QObject* parent = nullptr);

    void queryDocumentById(int tenantId, int documentId, QObject* context,
                           Callback<RepoResult<DocumentModel>> done);
    // Ids of 0 and below and repeats are dropped; nothing left asks nothing.
    void queryDocumentsByIds(int tenantId, const QList<int>& documentIds, QObject* context,
                             Callback<RepoResult<QList<DocumentModel>>> done);
    // The root folder of the tree that holds the document.
    void queryRootFolderByDocumentId(int tenantId, int documentId, QObject* context,
                                     Callback<RepoResult<DocumentFolder>> done);
    void queryStreamDocumentFoldersByTenantAsync(int tenantId, QObject* context,
                                                 Callback<RepoResult<QList<DocumentFolder>>> done);
    void queryStreamDocumentsByDocumentFolderId(int tenantId, int folderId,
                                                document::ProtoDocumentFilterType filter, QObject* context,
                                                Callback<RepoResult<QList<DocumentModel>>> done);
    // The plain documents of a folder.
    void queryDocumentsByFolder(int tenantId, int folderId, QObject* context,
                                Callback<RepoResult<QList<DocumentModel>>> done);
    // The templates kept in a root folder.
    void queryTemplatesByRootFolder(int tenantId, int rootFolderId, QObject* context,
                                    Callback<RepoResult<QList<DocumentModel>>> done);

    // The server's version of the record comes back.
    void commandDocumentAsync(int tenantId, const DocumentModel& document,
                              communicator::ProtoOperation operation, QObject* context,
                              Callback<RepoResult<DocumentModel>> done);
    void updateDocument(int tenantId, const DocumentModel& document, QObject* context,
                        Callback<RepoResult<DocumentModel>> done);
    void deleteDocument(int tenantId, const DocumentModel& document, QObject* context,
                        Callback<RepoResult<DocumentModel>> done);
    void copyDocument(int tenantId, const DocumentModel& document, QObject* context,
                      Callback<RepoResult<DocumentModel>> done);
    void commandDocumentFolderAsync(int tenantId, const DocumentFolder& folder,
                                    communicator::ProtoOperation operation, QObject* context,
                                    Callback<RepoResult<DocumentFolder>> done);
    void addFolder(int tenantId, const DocumentFolder& folder, QObject* context,
                   Callback<RepoResult<DocumentFolder>> done);
    void updateFolder(int tenantId, const DocumentFolder& folder, QObject* context,
                      Callback<RepoResult<DocumentFolder>> done);
    void deleteFolder(int tenantId, const DocumentFolder& folder, QObject* context,
                      Callback<RepoResult<DocumentFolder>> done);

    // What an upload stores: a new document (no existing id) or a new
    // version of an existing one.
    struct UploadRequest {
        int folderId = 0;
        QString fileName;
        QString ext;
        std::optional<QString> type = {};
        std::optional<int> existingDocumentId = {};
    };
    // Uploads bytes the caller holds; the stored document comes back as
    // the server now has it.
    void uploadFile(int tenantId, const QByteArray& bytes, const UploadRequest& upload, QObject* context,
                    Callback<RepoResult<DocumentModel>> done);
    // The same, reading the bytes from a file as they are sent.
    void uploadFileFromPath(int tenantId, const QString& sourcePath, const UploadRequest& upload,
                            QObject* context, Callback<RepoResult<DocumentModel>> done);
    // The document's bytes.
    void downloadFile(int tenantId, int documentId, QObject* context, Callback<RepoResult<QByteArray>> done);
    // The document's bytes written to targetPath, which is replaced only
    // once every byte has arrived; the path comes back.
    void downloadFileTo(int tenantId, int documentId, const QString& targetPath, QObject* context,
                        Callback<RepoResult<QString>> done);
    // A download into a file with the SHA-256 of its bytes, taken as they
    // were written (so the file is not read again to hash it).
    struct DownloadedFile {
        QString path;
        QString sha256; // 64 lower-case hexadecimal characters
    };
    void downloadHashedFileTo(int tenantId, int documentId, const QString& targetPath, QObject* context,
                              Callback<RepoResult<DownloadedFile>> done);
    // Links handed on instead of bytes, with the routing data in the query.
    void getPreviewUrl(int tenantId, int documentId, QObject* context, Callback<RepoResult<QString>> done);
    void getDownloadUrl(int tenantId, int documentId, QObject* context, Callback<RepoResult<QString>> done);

    // The largest preview the client fetches into memory.
    static constexpr qint64 maxPreviewBytes = 64 * 1024 * 1024;
    // Whether address lies on the REST server (its scheme, host and port),
    // where preview links point: only there does a preview fetch bytes.
    bool isPreviewAddress(const QString& address) const;
    // The bytes behind a preview address, aborted when context goes; an
    // address elsewhere fails without any request.
    void fetchPreview(const QString& address, QObject* context, Callback<RepoResult<QByteArray>> done);

    void queryStreamFolderUserRights(int tenantId, int folderId, QObject* context,
                                     Callback<RepoResult<QList<DocumentFolderUserRights>>> done) override;
    void queryStreamFolderRoleRights(int tenantId, int folderId, QObject* context,
                                     Callback<RepoResult<QList<DocumentFolderRoleRights>>> done) override;
    void commandFolderUserRight(int tenantId, const DocumentFolderUserRights& row,
                                communicator::ProtoOperation operation, QObject* context,
                                Callback<RepoResult<DocumentFolderUserRights>> done) override;
    void commandFolderRoleRight(int tenantId, const DocumentFolderRoleRights& row,
                                communicator::ProtoOperation operation, QObject* context,
                                Callback<RepoResult<DocumentFolderRoleRights>> done) override;
    void commandPropagateRights(int tenantId, int folderId, bool overwriteAll, const QList<int>& roleIds,
                                const QList<int>& userIds, QObject* context,
                                Callback<RepoResult<DocumentPropagateRightsResult>> done) override;

    // --- templates and shares of root folders ---
    // Streamed lists pass over envelopes without payload bytes and never
    // end as a shorter list.

    // The root folders where the template may be offered, and whether it is.
    void queryStreamTemplateRootFolderLinks(int tenantId, int templateDocumentId, QObject* context,
                                            Callback<RepoResult<QList<TemplateRootFolderAssignment>>> done);
    // Replaces the template's links as a whole: a root folder not in the
    // list is no longer linked. Success is true.
    void commandSetTemplateRootFolderLinks(int tenantId, const QList<int>& rootFolderIds,
                                           int templateDocumentId, QObject* context,
                                           Callback<RepoResult<bool>> done);
    // The new document as the server stored it.
    void commandCreateDocumentFromTemplate(int tenantId, const QString& documentName, int targetFolderId,
                                           int templateDocumentId, QObject* context,
                                           Callback<RepoResult<DocumentModel>> done);
    // The other tenants the root folder may be shared with.
    void queryStreamSharedRootTenantOptionsStream(
        int tenantId, int rootFolderId, QObject* context,
        Callback<RepoResult<QList<DocumentFolderRootTenantOptions>>> done);
    // Shares the root folder with one tenant, or stops sharing it; never
    // with all tenants at once. The entry as the server stored it.
    void commandSharedRootTenantOption(int tenantId, int rootFolderId, bool shared, int targetTenantId,
                                       QObject* context,
                                       Callback<RepoResult<DocumentFolderRootTenantOptions>> done);

    // The routing data of the client's own transfers, as headers.
    DocumentTransfer::Headers routingHeaders() const;
    // url with "track" and "releaseId" set: an existing parameter keeps its
    // place, a new one goes last.
    QString withRoutingQuery(const QString& url) const;

private:
    // Asks the gateway for a transfer ticket and makes its URL: the
    // server's error as it came, a local failure logged by op, and an empty
    // or unacceptable endpoint as invalidText (the latter with a warning).
    void requestTicket(int tenantId, communicator::ProtoAction action, int documentId,
                       const document::ProtoDocument& payload, const RepoOperation& op,
                       const QString& invalidText, Callback<RepoResult<QUrl>> done);
    void upload(int tenantId, const TransferBody& body, const UploadRequest& upload, QObject* context,
                Callback<RepoResult<DocumentModel>> done);
    void download(int tenantId, int documentId, const std::optional<QString>& targetPath, bool hashBody,
                  QObject* context, Callback<RepoResult<TransferAnswer>> done);
    void linkFor(int tenantId, int documentId, bool preview, QObject* context,
                 Callback<RepoResult<QString>> done);

    GrpcGatewayService& m_gateway;
    DocumentTransfer m_transfer;
};

// The scope's documents repository over its gateway and transfer client.
extern const Provider<DocumentRepository> documentRepositoryProvider;

} // namespace orv
