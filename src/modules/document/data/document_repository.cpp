/*
 * Turns requests for documents, folders, rights, templates and shares into gateway calls and maps
 * the protobuf answers to the module's models. A gateway call combines a RepoOperation, which
 * holds the log data and the text shown to the user, with a query or command, the tenant id and a
 * mapper. File bytes travel separately: the gateway issues a ticket, its endpoint is checked
 * against the configured REST base, and m_transfer then moves the bytes over HTTP. Uploads and
 * downloads are chains of such steps around one shared pending answer, so a new branch in a chain
 * has to finish it too.
 */
#include "modules/document/data/document_repository.h"

#include <QJsonDocument>
#include <QJsonObject>
#include <QSet>
#include <QUrlQuery>

#include "core/config/app_info.h"
#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/grpc_providers.h"
#include "core/repository/repo_operation.h"
#include "core/repository/routed_http_client.h"
#include "core/scope/app_scope.h"
#include "core/utils/pending_callback.h"
#include "modules/document/mappers/document_mapper.h"

namespace orv {

namespace {

using communicator::ProtoCommand;
using communicator::ProtoQuery;
using document::ProtoDocument;
using document::ProtoDocumentFolder;

// The answer to an upload is a small JSON object; anything longer is wrong.
constexpr qint64 kMaxUploadAnswer = 1024 * 1024;

// The name serves the logs and the failure text serves the user, so the two stay separate.
// "queryDocumentById" becomes the source "DocumentRepository/queryDocumentById" and the error
// message "queryDocumentById failed". The name need not equal the method's: both upload methods
// log as uploadFile, and the three download methods log as downloadFile.
RepoOperation operation(const QString& name, const QString& failureText, LogData data) {
    return RepoOperation{.source = QStringLiteral("DocumentRepository/") + name,
                         .startMessage = {},
                         .errorMessage = name + QStringLiteral(" failed"),
                         .failureText = failureText,
                         .data = std::move(data)};
}

// Log data for the common case of a tenant and one further value. Operations with more to record
// build their list in place.
LogData tenantAnd(int tenantId, const QString& key, const QVariant& value) {
    return {{QStringLiteral("tenantId"), tenantId}, {key, value}};
}

// Shared ownership, because the steps of a chain each capture the same pending answer and
// whichever step ends the chain finishes it.
template <class T> using Pending = std::shared_ptr<PendingCallback<RepoResult<T>>>;

// Pairs the caller's callback and context with a ready failure made from the operation's text. The
// text is read from op here, so this has to run before op is moved elsewhere.
template <class T>
Pending<T> pendingOf(const RepoOperation& op, QObject* context, Callback<RepoResult<T>> done) {
    return PendingCallback<RepoResult<T>>::make(context, std::move(done),
                                                RepoResult<T>::failureMessage(op.failureText));
}

} // namespace

// The configuration ends up inside m_transfer. Routing headers, ticket checks and the preview
// check read it back through config(), so there is no second copy to keep in step.
DocumentRepository::DocumentRepository(GrpcGatewayService& gateway, RoutedHttpClient& http,
                                       DocumentTransferConfig transfer, QObject* parent)
    : QObject(parent), m_gateway(gateway), m_transfer(http, std::move(transfer)) {}

// The id travels as the query's own id argument while the ProtoDocument payload stays empty and
// only fixes the type.
void DocumentRepository::queryDocumentById(int tenantId, int documentId, QObject* context,
                                           Callback<RepoResult<DocumentModel>> done) {
    RepoOperation op = operation(QStringLiteral("queryDocumentById"),
                                 QStringLiteral("Das Dokument konnte nicht geladen werden."),
                                 tenantAnd(tenantId, QStringLiteral("documentId"), documentId));
    queryRecord<ProtoDocument, DocumentModel>(
        m_gateway, std::move(op),
        queryOf(communicator::DOC_QUERY_DOCUMENT_BY_ID, ProtoDocument(), documentId), tenantId,
        &DocumentMapper::mapDocument, context, std::move(done));
}

// Cleans the id list, asks the gateway once for all remaining ids and maps the documents in the
// answer. Results are not matched back to the request here, so callers should go by document id,
// not by list position.
void DocumentRepository::queryDocumentsByIds(int tenantId, const QList<int>& documentIds, QObject* context,
                                             Callback<RepoResult<QList<DocumentModel>>> done) {
    using R = RepoResult<QList<DocumentModel>>;
    // Keeps the list as the caller gave it, including ids that are skipped below, so a log entry
    // shows the real input.
    QVariantList logged;
    document::ProtoDocumentsByIdsRequest request;
    // Positive ids only, each once, in the order given.
    QSet<int> seen;
    // For the input 7, 0, 7, -2, 3 the log list holds all five values, while the request holds
    // only 7 and 3.
    for (int id : documentIds) {
        logged.append(id);
        if (id <= 0 || seen.contains(id))
            continue;
        seen.insert(id);
        request.add_document_ids(id);
    }
    // With no usable id left, as for an empty list or 0 and -5, the answer is a successful empty
    // list and the gateway is not called. It still goes through deliver with the caller's context
    // instead of calling done directly.
    if (request.document_ids_size() == 0) {
        deliver<R>(context, std::move(done), R::success({}));
        return;
    }
    RepoOperation op = operation(QStringLiteral("queryDocumentsByIds"),
                                 QStringLiteral("Dokumente konnten nicht geladen werden."),
                                 tenantAnd(tenantId, QStringLiteral("documentIds"), logged));
    callOperation<QList<DocumentModel>, ProtoQuery>(
        m_gateway, std::move(op), queryOf(communicator::DOC_QUERY_DOCUMENTS_BY_IDS, request), tenantId,
        [](const RepoOperation& op, const ProtoQuery& answer) {
            // An answer without payload means no documents were found, which is a success here.
            // queryRootFolderByDocumentId treats the same case as a failure, because it promises
            // exactly one folder.
            if (!hasPayload(answer))
                return R::success({});
            return readPayload<document::ProtoDocumentsByIdsResponse, QList<DocumentModel>>(
                op, answer.data(), [](const document::ProtoDocumentsByIdsResponse& response) {
                    // The list follows the order of the server's response. An id the server leaves
                    // out simply has no entry, so the result may be shorter than the request.
                    QList<DocumentModel> documents;
                    documents.reserve(response.documents_size());
                    for (const ProtoDocument& d : response.documents())
                        documents.append(DocumentMapper::mapDocument(d));
                    return documents;
                });
        },
        context, std::move(done));
}

void DocumentRepository::queryRootFolderByDocumentId(int tenantId, int documentId, QObject* context,
                                                     Callback<RepoResult<DocumentFolder>> done) {
    RepoOperation op = operation(QStringLiteral("queryRootFolderByDocumentId"),
                                 QStringLiteral("Root-Ordner konnte nicht geladen werden."),
                                 tenantAnd(tenantId, QStringLiteral("documentId"), documentId));
    // The id passed with the query is a document's, although the payload type is a folder: the
    // payload type names what is being asked for, the id names where to start.
    callOperation<DocumentFolder, ProtoQuery>(
        m_gateway, std::move(op),
        queryOf(communicator::DOC_QUERY_ROOT_FOLDER_BY_DOCUMENT_ID, ProtoDocumentFolder(), documentId),
        tenantId,
        [](const RepoOperation& op, const ProtoQuery& answer) {
            // No folder in a successful answer: nothing broke, so
            // nothing is logged.
            if (!hasPayload(answer))
                return RepoResult<DocumentFolder>::failureMessage(op.failureText);
            return readPayload<ProtoDocumentFolder, DocumentFolder>(op, answer.data(),
                                                                    &DocumentMapper::mapDocumentFolder);
        },
        context, std::move(done));
}

// No folder id and no filter go out, so the tenant id alone decides which folders come back. The
// operation's log data is empty too.
void DocumentRepository::queryStreamDocumentFoldersByTenantAsync(
    int tenantId, QObject* context, Callback<RepoResult<QList<DocumentFolder>>> done) {
    queryStreamList<ProtoDocumentFolder, DocumentFolder>(
        m_gateway,
        operation(QStringLiteral("queryStreamDocumentFoldersByTenantAsync"),
                  QStringLiteral("Dokumentordner konnten nicht geladen werden."), {}),
        queryOf(communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT, ProtoDocumentFolder()), tenantId,
        &DocumentMapper::mapDocumentFolder, context, std::move(done));
}

// Common path of queryDocumentsByFolder and queryTemplatesByRootFolder, which differ only in the
// filter they pass.
void DocumentRepository::queryStreamDocumentsByDocumentFolderId(
    int tenantId, int folderId, document::ProtoDocumentFilterType filter, QObject* context,
    Callback<RepoResult<QList<DocumentModel>>> done) {
    // Folder and filter travel inside the request message, so queryOf gets no separate id here,
    // unlike the queries that send an empty payload.
    document::ProtoDocumentsByFolderRequest request;
    request.set_folder_id(folderId);
    request.set_filter_type(filter);
    queryStreamList<ProtoDocument, DocumentModel>(
        m_gateway,
        operation(QStringLiteral("queryStreamDocumentsByDocumentFolderId"),
                  QStringLiteral("Dokumente konnten nicht geladen werden."),
                  tenantAnd(tenantId, QStringLiteral("documentFolderId"), folderId)),
        queryOf(communicator::DOC_QUERY_STREAM_DOCUMENTS_BY_FOLDER, request), tenantId,
        &DocumentMapper::mapDocument, context, std::move(done));
}

// Asks for the folder's entries of type DOCUMENT. Templates in the same folder need the TEMPLATE
// filter of queryTemplatesByRootFolder.
void DocumentRepository::queryDocumentsByFolder(int tenantId, int folderId, QObject* context,
                                                Callback<RepoResult<QList<DocumentModel>>> done) {
    queryStreamDocumentsByDocumentFolderId(tenantId, folderId, document::DOCUMENT, context, std::move(done));
}

// The root folder's id fills the same folder field as any other folder's, so only the filter sets
// this request apart from queryDocumentsByFolder.
void DocumentRepository::queryTemplatesByRootFolder(int tenantId, int rootFolderId, QObject* context,
                                                    Callback<RepoResult<QList<DocumentModel>>> done) {
    queryStreamDocumentsByDocumentFolderId(tenantId, rootFolderId, document::TEMPLATE, context,
                                           std::move(done));
}

// Single path for updating, deleting and copying a document. The whole model is converted and sent
// whatever the operation, and the result handed to the caller is mapped from the server's answer,
// not from the model passed in.
void DocumentRepository::commandDocumentAsync(int tenantId, const DocumentModel& document,
                                              communicator::ProtoOperation operationKind, QObject* context,
                                              Callback<RepoResult<DocumentModel>> done) {
    // Logs the operation by its protobuf name, such as CRUD_DELETE, since all operations share one
    // source name and could not be told apart otherwise.
    RepoOperation op = operation(
        QStringLiteral("commandDocumentAsync"), QStringLiteral("Dokument konnte nicht verarbeitet werden."),
        {{QStringLiteral("tenantId"), tenantId},
         {QStringLiteral("documentModel"), document.toString()},
         {QStringLiteral("operation"),
          QString::fromStdString(communicator::ProtoOperation_Name(operationKind))}});
    // Copied first because op is moved in the call below. C++ does not fix the order in which
    // arguments are evaluated, so reading op.failureText inside that same call could find an
    // already emptied string.
    const QString noDataText = op.failureText;
    commandRecord<ProtoDocument, DocumentModel>(m_gateway, std::move(op),
                                                commandOf(communicator::DOC_COMMAND_DOCUMENT, operationKind,
                                                          DocumentMapper::mapDocumentToProto(document)),
                                                tenantId, noDataText, &DocumentMapper::mapDocument, context,
                                                std::move(done));
}

void DocumentRepository::updateDocument(int tenantId, const DocumentModel& document, QObject* context,
                                        Callback<RepoResult<DocumentModel>> done) {
    commandDocumentAsync(tenantId, document, communicator::CRUD_UPDATE, context, std::move(done));
}

// Takes the full document, not just its id, because commandDocumentAsync sends the whole model for
// every operation.
void DocumentRepository::deleteDocument(int tenantId, const DocumentModel& document, QObject* context,
                                        Callback<RepoResult<DocumentModel>> done) {
    commandDocumentAsync(tenantId, document, communicator::CRUD_DELETE, context, std::move(done));
}

// The given document is the source. There is no separate target folder or name, so the server sees
// only what the model's own fields say.
void DocumentRepository::copyDocument(int tenantId, const DocumentModel& document, QObject* context,
                                      Callback<RepoResult<DocumentModel>> done) {
    commandDocumentAsync(tenantId, document, communicator::CRUD_COPY, context, std::move(done));
}

// Folder counterpart of commandDocumentAsync, which also serves creation through CRUD_ADD. Text
// and log data follow the same pattern, so a change to one of the two usually belongs in the
// other.
void DocumentRepository::commandDocumentFolderAsync(int tenantId, const DocumentFolder& folder,
                                                    communicator::ProtoOperation operationKind,
                                                    QObject* context,
                                                    Callback<RepoResult<DocumentFolder>> done) {
    RepoOperation op =
        operation(QStringLiteral("commandDocumentFolderAsync"),
                  QStringLiteral("Ordner konnte nicht gespeichert werden."),
                  {{QStringLiteral("tenantId"), tenantId},
                   {QStringLiteral("documentFolder"), folder.toString()},
                   {QStringLiteral("operation"),
                    QString::fromStdString(communicator::ProtoOperation_Name(operationKind))}});
    // Taken before op is moved, for the same reason as in commandDocumentAsync.
    const QString noDataText = op.failureText;
    commandRecord<ProtoDocumentFolder, DocumentFolder>(
        m_gateway, std::move(op),
        commandOf(communicator::DOC_COMMAND_DOCUMENT_FOLDER, operationKind,
                  DocumentMapper::mapProtoDocumentFolder(folder)),
        tenantId, noDataText, &DocumentMapper::mapDocumentFolder, context, std::move(done));
}

// Values the server assigns to the new folder are found only in the result, because the folder
// passed in is const and stays as it was.
void DocumentRepository::addFolder(int tenantId, const DocumentFolder& folder, QObject* context,
                                   Callback<RepoResult<DocumentFolder>> done) {
    commandDocumentFolderAsync(tenantId, folder, communicator::CRUD_ADD, context, std::move(done));
}

void DocumentRepository::updateFolder(int tenantId, const DocumentFolder& folder, QObject* context,
                                      Callback<RepoResult<DocumentFolder>> done) {
    commandDocumentFolderAsync(tenantId, folder, communicator::CRUD_UPDATE, context, std::move(done));
}

void DocumentRepository::deleteFolder(int tenantId, const DocumentFolder& folder, QObject* context,
                                      Callback<RepoResult<DocumentFolder>> done) {
    commandDocumentFolderAsync(tenantId, folder, communicator::CRUD_DELETE, context, std::move(done));
}

// ---- Folder rights

void DocumentRepository::queryStreamFolderUserRights(
    int tenantId, int folderId, QObject* context,
    Callback<RepoResult<QList<DocumentFolderUserRights>>> done) {
    // The empty ProtoFolderUserRight only fixes the type, and folderId selects the rows. The
    // caller's callback is passed on as it is, whereas queryStreamFolderRoleRights wraps it to
    // reshape failures.
    queryStreamList<document::ProtoFolderUserRight, DocumentFolderUserRights>(
        m_gateway,
        operation(QStringLiteral("queryStreamFolderUserRights"),
                  QStringLiteral("Die Ordner-Benutzerrechte konnten nicht geladen werden."),
                  tenantAnd(tenantId, QStringLiteral("documentFolderId"), folderId)),
        queryOf(communicator::DOC_QUERY_STREAM_FOLDER_USER_RIGHTS, document::ProtoFolderUserRight(),
                folderId),
        tenantId, &DocumentMapper::mapDocumentFolderUserRights, context, std::move(done));
}

void DocumentRepository::queryStreamFolderRoleRights(
    int tenantId, int folderId, QObject* context,
    Callback<RepoResult<QList<DocumentFolderRoleRights>>> done) {
    using R = RepoResult<QList<DocumentFolderRoleRights>>;
    // Differs from the user rights in two ways: it uses the list query that skips empty entries,
    // and it puts its own callback in front of the caller's. Successful rows are moved through
    // unchanged, while a failure is rebuilt from its message.
    queryStreamListSkippingEmpty<document::ProtoFolderRoleRight, DocumentFolderRoleRights>(
        m_gateway,
        operation(QStringLiteral("queryStreamFolderRoleRights"),
                  QStringLiteral("Fehler beim Laden der Rollen-Berechtigungen."),
                  tenantAnd(tenantId, QStringLiteral("documentFolderId"), folderId)),
        queryOf(communicator::DOC_QUERY_STREAM_FOLDER_ROLE_RIGHTS, document::ProtoFolderRoleRight(),
                folderId),
        tenantId, &DocumentMapper::mapDocumentFolderRoleRights, context, [done = std::move(done)](R rows) {
            // The server's error reaches the caller as its text alone.
            if (rows.isFailure())
                done(R::failureMessage(*rows.message()));
            else
                done(std::move(rows));
        });
}

namespace {

// Shared by the user and role right commands. The row comes in as text so that one function can
// serve both row types.
LogData rowData(int tenantId, const QString& row, communicator::ProtoOperation operationKind) {
    return {{QStringLiteral("tenantId"), tenantId},
            {QStringLiteral("model"), row},
            {QStringLiteral("operation"),
             QString::fromStdString(communicator::ProtoOperation_Name(operationKind))}};
}

// Text for a confirmed answer that carries no data. The rights commands keep it apart from their
// failure text, whereas the document and folder commands use one text for both cases.
const QString noValidDataText = QStringLiteral("Keine gültigen Daten vom Server erhalten.");

} // namespace

// The caller picks the operation, so adding, changing and removing a right share this path. The
// whole row is sent each time, and the result is the row as the server answered it.
void DocumentRepository::commandFolderUserRight(int tenantId, const DocumentFolderUserRights& row,
                                                communicator::ProtoOperation operationKind, QObject* context,
                                                Callback<RepoResult<DocumentFolderUserRights>> done) {
    commandRecord<document::ProtoFolderUserRight, DocumentFolderUserRights>(
        m_gateway,
        operation(QStringLiteral("commandFolderUserRight"),
                  QStringLiteral("Ordner-Benutzerrecht konnte nicht verarbeitet werden."),
                  rowData(tenantId, row.toString(), operationKind)),
        commandOf(communicator::DOC_COMMAND_FOLDER_USER_RIGHT, operationKind,
                  DocumentMapper::mapDocumentFolderUserRightsToProto(row)),
        tenantId, noValidDataText, &DocumentMapper::mapDocumentFolderUserRights, context, std::move(done));
}

// Same course as commandFolderUserRight, with the role row's own message type, action and mapper.
// Keep the three together when changing one, since the template arguments have to match the
// mapper.
void DocumentRepository::commandFolderRoleRight(int tenantId, const DocumentFolderRoleRights& row,
                                                communicator::ProtoOperation operationKind, QObject* context,
                                                Callback<RepoResult<DocumentFolderRoleRights>> done) {
    commandRecord<document::ProtoFolderRoleRight, DocumentFolderRoleRights>(
        m_gateway,
        operation(QStringLiteral("commandFolderRoleRight"),
                  QStringLiteral("Ordner-Rollenrecht konnte nicht verarbeitet werden."),
                  rowData(tenantId, row.toString(), operationKind)),
        commandOf(communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT, operationKind,
                  DocumentMapper::mapProtoFolderRoleRight(row)),
        tenantId, noValidDataText, &DocumentMapper::mapDocumentFolderRoleRights, context, std::move(done));
}

// Roles come before users in the parameter list, and both are plain int lists, so swapped
// arguments would compile without complaint and grant rights to the wrong ids.
void DocumentRepository::commandPropagateRights(int tenantId, int folderId, bool overwriteAll,
                                                const QList<int>& roleIds, const QList<int>& userIds,
                                                QObject* context,
                                                Callback<RepoResult<DocumentPropagateRightsResult>> done) {
    document::ProtoPropagateRightsRequest request;
    request.set_folderid(folderId);
    request.set_overwriteall(overwriteAll);
    // Users and roles go into separate fields, with the roles sent as profile ids. Neither list is
    // filtered or cleared of duplicates, and an empty one simply leaves its field empty.
    for (int id : userIds)
        request.add_user_ids(id);
    for (int id : roleIds)
        request.add_profile_ids(id);
    // Always sent as CRUD_UPDATE, whatever overwriteAll says, as that flag is part of the request.
    // The operation has no log data, so a failure entry does not name the folder or the ids.
    commandRecord<document::ProtoPropagateRightsResult, DocumentPropagateRightsResult>(
        m_gateway,
        operation(QStringLiteral("commandPropagateRights"),
                  QStringLiteral("Propagation der Berechtigungen ist fehlgeschlagen."), {}),
        commandOf(communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT, communicator::CRUD_UPDATE, request),
        tenantId, QStringLiteral("Keine gültige Antwort vom Server erhalten."),
        &DocumentMapper::mapPropagateRightsResult, context, std::move(done));
}

// ---- Templates and shares of root folders

namespace {

// Log data holds variants, so an id list has to be converted before it can be recorded. Order and
// duplicates are kept.
QVariantList variantsOf(const QList<int>& ids) {
    QVariantList out;
    for (int id : ids)
        out.append(id);
    return out;
}

} // namespace

// Keyed by the template document's id, the same key under which commandSetTemplateRootFolderLinks
// sends its list. Reading the links again after saving therefore needs only that one id.
void DocumentRepository::queryStreamTemplateRootFolderLinks(
    int tenantId, int templateDocumentId, QObject* context,
    Callback<RepoResult<QList<TemplateRootFolderAssignment>>> done) {
    queryStreamListSkippingEmpty<document::ProtoTemplateRootFolderLinkOption, TemplateRootFolderAssignment>(
        m_gateway,
        operation(QStringLiteral("queryStreamTemplateRootFolderLinks"),
                  QStringLiteral("Vorlagen-Verlinkungen konnten nicht geladen werden."),
                  tenantAnd(tenantId, QStringLiteral("templateDocumentId"), templateDocumentId)),
        queryOf(communicator::DOC_QUERY_STREAM_TEMPLATE_ROOT_FOLDER_LINKS,
                document::ProtoTemplateRootFolderLinkOption(), templateDocumentId),
        tenantId, &DocumentMapper::mapTemplateRootFolderAssignment, context, std::move(done));
}

// Sends the complete list in one request. An empty list is sent as well, unlike in
// queryDocumentsByIds, where nothing to ask for means no call.
void DocumentRepository::commandSetTemplateRootFolderLinks(int tenantId, const QList<int>& rootFolderIds,
                                                           int templateDocumentId, QObject* context,
                                                           Callback<RepoResult<bool>> done) {
    RepoOperation op = operation(QStringLiteral("commandSetTemplateRootFolderLinks"),
                                 QStringLiteral("Vorlagen-Verlinkungen konnten nicht gespeichert werden."),
                                 {{QStringLiteral("tenantId"), tenantId},
                                  {QStringLiteral("templateDocumentId"), templateDocumentId},
                                  {QStringLiteral("rootFolderIds"), variantsOf(rootFolderIds)}});
    document::ProtoSetTemplateRootFolderLinksRequest request;
    request.set_template_document_id(templateDocumentId);
    for (int id : rootFolderIds)
        request.add_root_folder_ids(id);
    // There is no model to map, so this goes through callOperation and not commandRecord. The
    // function below never yields success(false), so a caller has to look for a failure and not at
    // the value.
    callOperation<bool, ProtoCommand>(
        m_gateway, std::move(op),
        commandOf(communicator::DOC_COMMAND_SET_TEMPLATE_ROOT_FOLDER_LINKS, communicator::CRUD_UPDATE,
                  request),
        tenantId,
        // The answer's data is not read.
        [](const RepoOperation&, const ProtoCommand&) { return RepoResult<bool>::success(true); }, context,
        std::move(done));
}

void DocumentRepository::commandCreateDocumentFromTemplate(int tenantId, const QString& documentName,
                                                           int targetFolderId, int templateDocumentId,
                                                           QObject* context,
                                                           Callback<RepoResult<DocumentModel>> done) {
    // The logged name lacks the method's "command" prefix, so search the logs for
    // createDocumentFromTemplate.
    RepoOperation op = operation(QStringLiteral("createDocumentFromTemplate"),
                                 QStringLiteral("Dokument konnte nicht aus Vorlage erstellt werden."),
                                 {{QStringLiteral("tenantId"), tenantId},
                                  {QStringLiteral("templateDocumentId"), templateDocumentId},
                                  {QStringLiteral("targetFolderId"), targetFolderId},
                                  {QStringLiteral("documentName"), documentName}});
    document::ProtoCreateDocumentFromTemplateRequest request;
    request.set_template_document_id(templateDocumentId);
    request.set_target_folder_id(targetFolderId);
    request.set_document_name(documentName.toStdString());
    // Uses callOperation with its own reading of the answer because a missing document is reported
    // through op.fail, with a technical reason, instead of the plain text that commandRecord is
    // given elsewhere.
    callOperation<DocumentModel, ProtoCommand>(
        m_gateway, std::move(op),
        commandOf(communicator::DOC_COMMAND_CREATE_DOCUMENT_FROM_TEMPLATE, communicator::CRUD_ADD, request),
        tenantId,
        [](const RepoOperation& op, const ProtoCommand& answer) {
            // A confirmed creation that names no document is a fault of the answer.
            if (!hasPayload(answer))
                return op.fail<DocumentModel>(QStringLiteral("the answer carries no document"));
            return readPayload<ProtoDocument, DocumentModel>(op, answer.data(), &DocumentMapper::mapDocument);
        },
        context, std::move(done));
}

void DocumentRepository::queryStreamSharedRootTenantOptionsStream(
    int tenantId, int rootFolderId, QObject* context,
    Callback<RepoResult<QList<DocumentFolderRootTenantOptions>>> done) {
    // The id in the query is the root folder's. The tenant id is that of the tenant asking, while
    // the tenants offered for sharing come back as rows.
    queryStreamListSkippingEmpty<document::ProtoTenantDocumentFolderShareOption,
                                 DocumentFolderRootTenantOptions>(
        m_gateway,
        operation(QStringLiteral("queryStreamSharedRootTenantOptionsStream"),
                  QStringLiteral("Fehler beim Laden der freigegebenen Root-Folder-Tenant-Optionen."),
                  tenantAnd(tenantId, QStringLiteral("rootDocumentFolderId"), rootFolderId)),
        queryOf(communicator::DOC_QUERY_STREAM_SHARED_ROOT_FOLDER_TENANT_OPTIONS,
                document::ProtoTenantDocumentFolderShareOption(), rootFolderId),
        tenantId, &DocumentMapper::mapDocumentFolderRootTenantOptions, context, std::move(done));
}

// Two tenants are involved: tenantId is the one the command runs under, and targetTenantId is the
// one whose access changes. With tenantId 1, rootFolderId 40, shared true and targetTenantId 5,
// the request names tenant 5 and folder 40 and is sent for tenant 1.
void DocumentRepository::commandSharedRootTenantOption(
    int tenantId, int rootFolderId, bool shared, int targetTenantId, QObject* context,
    Callback<RepoResult<DocumentFolderRootTenantOptions>> done) {
    document::ProtoSetTenantDocumentFolderShareRequest request;
    request.set_target_tenant_id(targetTenantId);
    request.set_root_document_folder_id(rootFolderId);
    request.set_shared(shared);
    // Limits the change to the one target tenant. Stated outright so that the request does not
    // depend on the field's default.
    request.set_apply_to_all(false);
    commandRecord<document::ProtoTenantDocumentFolderShareOption, DocumentFolderRootTenantOptions>(
        m_gateway,
        operation(QStringLiteral("commandSharedRootTenantOption"),
                  QStringLiteral("Unerwarteter Fehler beim Setzen der Freigabe."),
                  {{QStringLiteral("tenantId"), tenantId},
                   {QStringLiteral("targetTenantId"), targetTenantId},
                   {QStringLiteral("rootDocumentFolderId"), rootFolderId},
                   {QStringLiteral("shared"), shared}}),
        commandOf(communicator::DOC_COMMAND_SHARED_ROOT_FOLDER_TENANT_OPTION, communicator::CRUD_UPDATE,
                  request),
        tenantId, QStringLiteral("Leere Antwort vom Server beim Setzen der Freigabe."),
        &DocumentMapper::mapDocumentFolderRootTenantOptions, context, std::move(done));
}

// ---- Transfers by ticket

DocumentTransfer::Headers DocumentRepository::routingHeaders() const {
    // Sent with every put, get and fetch started in this class. Addresses handed out as text
    // cannot carry headers, so withRoutingQuery puts the same two values into the query.
    return {{QByteArrayLiteral("X-Track"), m_transfer.config().track.toUtf8()},
            {QByteArrayLiteral("X-Release-Id"), QByteArray(AppInfo::releaseId)}};
}

// Sets track and releaseId in an address so that each occurs exactly once, and leaves other
// parameters in their order. With track "beta" and release "r1", the query track=a, x=1, track=b
// becomes track=beta, x=1, releaseId=r1: the first track is overwritten, the second dropped, and
// the missing releaseId appended.
QString DocumentRepository::withRoutingQuery(const QString& url) const {
    QUrl parsed(url);
    QList<QPair<QString, QString>> items = QUrlQuery(parsed).queryItems(QUrl::FullyDecoded);
    const QList<QPair<QString, QString>> routing{
        {QStringLiteral("track"), m_transfer.config().track},
        {QStringLiteral("releaseId"), QString::fromLatin1(AppInfo::releaseId)}};
    for (const auto& [name, value] : routing) {
        bool placed = false;
        // The index moves on only when an item stays. After removeAt the next item has slid into
        // position i, and advancing then would skip it.
        for (qsizetype i = 0; i < items.size();) {
            if (items[i].first != name) {
                ++i;
            } else if (!placed) {
                items[i].second = value;
                placed = true;
                ++i;
            } else {
                items.removeAt(i); // one value per name
            }
        }
        if (!placed)
            items.append({name, value});
    }
    QUrlQuery query;
    query.setQueryItems(items);
    parsed.setQuery(query);
    return parsed.toString(QUrl::FullyEncoded);
}

// First step of uploads, downloads and links: obtains a ticket and turns its endpoint into a full
// URL. It takes no caller context, because the gateway call runs under the repository itself and
// callers guard their own answer with a pending callback. invalidText is the message for a ticket
// without a usable endpoint.
void DocumentRepository::requestTicket(int tenantId, communicator::ProtoAction action, int documentId,
                                       const ProtoDocument& payload, const RepoOperation& op,
                                       const QString& invalidText, Callback<RepoResult<QUrl>> done) {
    using R = RepoResult<QUrl>;
    // The REST base is the build's; a wrong one is a fault of its own, not
    // of the server.
    if (!DocumentTransfer::isAllowedBase(m_transfer.config().restBase)) {
        // Checked before the gateway call, so no ticket is drawn when the configured base could
        // not be used anyway. The rejected address is part of the error, as it comes from the
        // configuration and not from the user.
        done(op.fail<QUrl>(QStringLiteral("REST-Adresse nicht erlaubt (nur https oder lokal): ") +
                           m_transfer.config().restBase));
        return;
    }
    // op is copied here, not moved, because upload and download go on using theirs in later steps.
    // invalidText is captured by value since the answer arrives after this method has returned.
    callOperation<QUrl, ProtoQuery>(
        m_gateway, op, queryOf(action, payload, documentId), tenantId,
        [this, invalidText](const RepoOperation& op, const ProtoQuery& answer) {
            // Three outcomes are kept apart. A ticket that cannot be unpacked fails through
            // op.fail with the technical reason, an empty endpoint gives only invalidText, and an
            // endpoint that urlFor refuses gives invalidText plus a warning in the log.
            Result<document::ProtoTransferTicket> ticket =
                unpackPayload<document::ProtoTransferTicket>(answer.data());
            if (!ticket)
                return op.fail<QUrl>(ticket.errorMessage());
            const QString endpoint = QString::fromStdString(ticket.value().endpoint());
            if (endpoint.isEmpty())
                return R::failureMessage(invalidText);
            const std::optional<QUrl> url = m_transfer.urlFor(endpoint);
            if (!url) {
                // Bytes go only to the REST server itself.
                AppLogger::warning(
                    QStringLiteral("Ticket-Endpoint abgelehnt"),
                    {.source = op.source, .data = op.data + LogData{{QStringLiteral("endpoint"), endpoint}}});
                return R::failureMessage(invalidText);
            }
            return R::success(*url);
        },
        this, std::move(done));
}

// Fills the body with bytes and leaves the path empty. The call needs this-> because the parameter
// named upload hides the method of the same name.
void DocumentRepository::uploadFile(int tenantId, const QByteArray& bytes, const UploadRequest& upload,
                                    QObject* context, Callback<RepoResult<DocumentModel>> done) {
    this->upload(tenantId, TransferBody{bytes, {}}, upload, context, std::move(done));
}

// Hands on only the path, so the file is not opened here and has to stay in place until the
// transfer has run, which is after the ticket arrives.
void DocumentRepository::uploadFileFromPath(int tenantId, const QString& sourcePath,
                                            const UploadRequest& upload, QObject* context,
                                            Callback<RepoResult<DocumentModel>> done) {
    this->upload(tenantId, TransferBody{{}, sourcePath}, upload, context, std::move(done));
}

// Runs ticket, put and re-read in that order, but the code defines them back to front, because
// each step's function captures the one that follows it. Every branch either starts the next step
// or finishes pending, and a branch that did neither would leave the chain without a result.
void DocumentRepository::upload(int tenantId, const TransferBody& body, const UploadRequest& upload,
                                QObject* context, Callback<RepoResult<DocumentModel>> done) {
    using R = RepoResult<DocumentModel>;
    // Shared because the later steps run after this method has returned and still need the same
    // source, text and log data.
    auto op = std::make_shared<const RepoOperation>(
        operation(QStringLiteral("uploadFile"), QStringLiteral("Unerwarteter Fehler beim Upload."),
                  {{QStringLiteral("tenantId"), tenantId},
                   {QStringLiteral("fileName"), upload.fileName},
                   {QStringLiteral("ending"), upload.ext},
                   {QStringLiteral("folderId"), upload.folderId}}));
    // The caller's context is held only here. The steps themselves run under the repository as
    // their context, so the caller's lifetime matters for the answer and not for the individual
    // calls.
    Pending<DocumentModel> pending = pendingOf(*op, context, std::move(done));
    // 0 asks for a new document, an existing id for a new version of it.
    const int documentId = upload.existingDocumentId.value_or(0);
    // Describes the file before its bytes are sent. The id goes out twice, here and with the
    // ticket query: 42 in both places for a new version of document 42, 0 in both for a new
    // document. An absent type is sent as an empty string.
    ProtoDocument payload;
    payload.set_id(documentId);
    payload.set_name(upload.fileName.toStdString());
    payload.set_folder_id(upload.folderId);
    payload.set_ending(upload.ext.toStdString());
    payload.set_type(upload.type.value_or(QString()).toStdString());

    // Step 3: the document as the server now has it.
    auto fetchStored = [this, op, pending, tenantId](int fileId) {
        // Reads the document again because the put answer names only an id, while the caller is
        // promised a full model. The query reuses the upload's operation, so a failure at this
        // point is reported as a failed upload even though the put itself was answered with 200.
        ProtoDocument only;
        only.set_id(fileId);
        queryRecord<ProtoDocument, DocumentModel>(
            m_gateway, *op, queryOf(communicator::DOC_QUERY_DOCUMENT_BY_ID, only, fileId), tenantId,
            &DocumentMapper::mapDocument, this,
            [pending](RepoResult<DocumentModel> stored) { pending->finish(std::move(stored)); });
    };
    // Step 2: the server's answer to the bytes names the stored file.
    auto judgePut = [op, pending, fetchStored](const TransferAnswer& answer) {
        // The checks run from the outside in: transport, status, JSON, then the id. Each relies on
        // the one before, so the body is parsed only for a completed answer with status 200.
        if (answer.failed())
            return pending->finish(op->fail<DocumentModel>(answer.failure));
        if (answer.status != 200)
            return pending->finish(
                R::failureMessage(QStringLiteral("Upload fehlgeschlagen (HTTP %1).").arg(answer.status)));
        QJsonParseError parseError;
        const QJsonDocument json = QJsonDocument::fromJson(answer.body, &parseError);
        // Catches both unparsable text and valid JSON of another shape, such as an array. The
        // appended error string tells them apart, since it reports no error in the second case.
        if (!json.isObject())
            return pending->finish(op->fail<DocumentModel>(QStringLiteral("Antwort ist kein JSON-Objekt: ") +
                                                           parseError.errorString()));
        const QJsonValue fileId = json.object().value(QStringLiteral("fileId"));
        // A missing field, a null and an empty string all count as no id. The text tells the user
        // that the upload itself went through, so it differs from the other failures.
        if (fileId.isUndefined() || fileId.isNull() || (fileId.isString() && fileId.toString().isEmpty()))
            return pending->finish(
                R::failureMessage(QStringLiteral("Upload erfolgreich, aber keine fileId im Response.")));
        // The id is expected as text: "42" is accepted, while the bare number 42 ends here.
        if (!fileId.isString())
            return pending->finish(op->fail<DocumentModel>(QStringLiteral("fileId ist kein Text")));
        bool ok = false;
        // The text must be a whole number that fits an int. "42" gives 42, while "abc" and
        // "3000000000" leave ok false and are quoted back in the message.
        const int id = fileId.toString().toInt(&ok);
        if (!ok)
            return pending->finish(
                R::failureMessage(QStringLiteral("Ungültige fileId erhalten: ") + fileId.toString()));
        fetchStored(id);
    };
    // Step 1: the ticket, then the bytes to its endpoint.
    requestTicket(tenantId, communicator::DOC_QUERY_UPLOAD_TICKET, documentId, payload, *op,
                  QStringLiteral("Upload-Ticket ungültig (endpoint fehlt)."),
                  [this, pending, body, judgePut](RepoResult<QUrl> url) {
                      if (url.isFailure())
                          return pending->finish(R::failure(*url.error()));
                      // The body was captured by value because the ticket arrives after upload has
                      // returned. For a QByteArray that copy shares its data, so the bytes are not
                      // duplicated in memory.
                      m_transfer.put(*url.data(), routingHeaders(), body, kMaxUploadAnswer, this, judgePut);
                  });
}

// Common path of the three download methods. Without a target path the caller reads the bytes from
// the answer's body, and with one the content goes to that file. hashBody is set only by
// downloadHashedFileTo.
void DocumentRepository::download(int tenantId, int documentId, const std::optional<QString>& targetPath,
                                  bool hashBody, QObject* context,
                                  Callback<RepoResult<TransferAnswer>> done) {
    using R = RepoResult<TransferAnswer>;
    auto op = std::make_shared<const RepoOperation>(
        operation(QStringLiteral("downloadFile"), QStringLiteral("Unerwarteter Fehler beim Download."),
                  tenantAnd(tenantId, QStringLiteral("documentId"), documentId)));
    Pending<TransferAnswer> pending = pendingOf(*op, context, std::move(done));
    // The document is named by the id alone, and the payload stays empty. An upload, by contrast,
    // has to describe its file in the payload.
    requestTicket(tenantId, communicator::DOC_QUERY_DOWNLOAD_TICKET, documentId, ProtoDocument(), *op,
                  QStringLiteral("Download-Ticket ungültig (endpoint fehlt)."),
                  [this, op, pending, targetPath, hashBody](RepoResult<QUrl> url) {
                      if (url.isFailure())
                          return pending->finish(R::failure(*url.error()));
                      // Target path and hash flag pass through the ticket step unchanged and take
                      // effect only here, once the URL is known.
                      m_transfer.get(*url.data(), routingHeaders(), targetPath, hashBody, this,
                                     [op, pending](const TransferAnswer& answer) {
                                         if (answer.failed())
                                             return pending->finish(op->fail<TransferAnswer>(answer.failure));
                                         // Only status 200 counts, so a 204 or 206 fails as well.
                                         // A 404 with the reason "Not Found" reads "Download
                                         // fehlgeschlagen: 404 Not Found".
                                         if (answer.status != 200)
                                             return pending->finish(R::failureMessage(
                                                 QStringLiteral("Download fehlgeschlagen: %1 %2")
                                                     .arg(answer.status)
                                                     .arg(QString::fromUtf8(answer.reason))));
                                         pending->finish(R::success(answer));
                                     });
                  });
}

// Holds the whole file in memory, as no target path is given. downloadFileTo is the choice when
// the content should end up on disk.
void DocumentRepository::downloadFile(int tenantId, int documentId, QObject* context,
                                      Callback<RepoResult<QByteArray>> done) {
    download(tenantId, documentId, std::nullopt, false, context,
             [done = std::move(done)](RepoResult<TransferAnswer> result) {
                 if (result.isFailure())
                     return done(RepoResult<QByteArray>::failure(*result.error()));
                 done(RepoResult<QByteArray>::success(result.data()->body));
             });
}

void DocumentRepository::downloadFileTo(int tenantId, int documentId, const QString& targetPath,
                                        QObject* context, Callback<RepoResult<QString>> done) {
    // The path is captured a second time because the success result is the caller's own path, and
    // the transfer answer is not asked for it.
    download(tenantId, documentId, targetPath, false, context,
             [done = std::move(done), targetPath](RepoResult<TransferAnswer> result) {
                 if (result.isFailure())
                     return done(RepoResult<QString>::failure(*result.error()));
                 done(RepoResult<QString>::success(targetPath));
             });
}

void DocumentRepository::downloadHashedFileTo(int tenantId, int documentId, const QString& targetPath,
                                              QObject* context, Callback<RepoResult<DownloadedFile>> done) {
    // The only call that asks for hashing, which is why bodySha256 is read here and in neither of
    // the other two downloads. Passing false would leave this result without its hash.
    download(tenantId, documentId, targetPath, true, context,
             [done = std::move(done), targetPath](RepoResult<TransferAnswer> result) {
                 if (result.isFailure())
                     return done(RepoResult<DownloadedFile>::failure(*result.error()));
                 done(RepoResult<DownloadedFile>::success({targetPath, result.data()->bodySha256}));
             });
}

void DocumentRepository::getPreviewUrl(int tenantId, int documentId, QObject* context,
                                       Callback<RepoResult<QString>> done) {
    linkFor(tenantId, documentId, true, context, std::move(done));
}

// Draws the same kind of ticket as download, but returns the address instead of fetching it. The
// link therefore depends on a ticket that has already been issued, so request a new one for each
// use and do not store it.
void DocumentRepository::getDownloadUrl(int tenantId, int documentId, QObject* context,
                                        Callback<RepoResult<QString>> done) {
    linkFor(tenantId, documentId, false, context, std::move(done));
}

// Accepts an address only if it has the scheme, host and port of the REST base and contains no
// user name or password. Path and query are not compared. If the base itself is not allowed, no
// address passes.
bool DocumentRepository::isPreviewAddress(const QString& address) const {
    const QString& restBase = m_transfer.config().restBase;
    if (!DocumentTransfer::isAllowedBase(restBase))
        return false;
    const QUrl base(restBase, QUrl::StrictMode);
    const QUrl url(address, QUrl::StrictMode);
    // Fills in the port a URL leaves out, so that https without a port equals https with port 443,
    // while port 8443 does not match. Without this, two spellings of the same server would differ.
    const auto defaultPort = [](const QUrl& u) { return u.scheme() == u"https" ? 443 : 80; };
    return url.isValid() && url.userInfo().isEmpty() && url.scheme().toLower() == base.scheme().toLower() &&
           url.host().toLower() == base.host().toLower() &&
           url.port(defaultPort(url)) == base.port(defaultPort(base));
}

// Has no RepoOperation, so its failures are plain messages and the pending answer gets a text of
// its own. The transfer runs under the caller's context, not under the repository as in upload and
// download.
void DocumentRepository::fetchPreview(const QString& address, QObject* context,
                                      Callback<RepoResult<QByteArray>> done) {
    using R = RepoResult<QByteArray>;
    auto pending = PendingCallback<R>::make(context, std::move(done),
                                            R::failureMessage(QStringLiteral("Vorschau abgebrochen.")));
    if (!isPreviewAddress(address)) {
        // Answered later all the same, as every callback here is.
        QMetaObject::invokeMethod(
            context,
            [pending] { pending->finish(R::failureMessage(QStringLiteral("Vorschau-Adresse ungültig."))); },
            Qt::QueuedConnection);
        return;
    }
    // Parses the address in strict mode exactly as isPreviewAddress does, so the URL fetched is
    // the one that was checked. maxPreviewBytes is passed as the limit for the answer.
    m_transfer.fetch(QUrl(address, QUrl::StrictMode), routingHeaders(), maxPreviewBytes, context,
                     [pending](const TransferAnswer& answer) {
                         if (answer.failed())
                             return pending->finish(R::failureMessage(answer.failure));
                         if (answer.status != 200)
                             return pending->finish(
                                 R::failureMessage(QStringLiteral("Vorschau fehlgeschlagen: %1 %2")
                                                       .arg(answer.status)
                                                       .arg(QString::fromUtf8(answer.reason))));
                         pending->finish(R::success(answer.body));
                     });
}

// Builds a link for preview or download: draws the matching ticket, then adds the routing values
// to its URL. No bytes are moved here.
void DocumentRepository::linkFor(int tenantId, int documentId, bool preview, QObject* context,
                                 Callback<RepoResult<QString>> done) {
    using R = RepoResult<QString>;
    // A plain local is enough here, unlike the shared operation in upload and download, because
    // the final step below does not use it.
    const RepoOperation op = preview
                                 ? operation(QStringLiteral("getPreviewUrl"),
                                             QStringLiteral("Preview konnte nicht geladen werden."),
                                             tenantAnd(tenantId, QStringLiteral("documentId"), documentId))
                                 : operation(QStringLiteral("getDownloadUrl"),
                                             QStringLiteral("Download-Link konnte nicht erstellt werden."),
                                             tenantAnd(tenantId, QStringLiteral("documentId"), documentId));
    Pending<QString> pending = pendingOf(op, context, std::move(done));
    // The flag decides the ticket's action as well as the texts, so a preview link is never made
    // from a download ticket.
    requestTicket(
        tenantId, preview ? communicator::DOC_QUERY_PREVIEW_TICKET : communicator::DOC_QUERY_DOWNLOAD_TICKET,
        documentId, ProtoDocument(), op,
        preview ? QStringLiteral("Preview-Ticket ungültig.") : QStringLiteral("Download-URL ungültig."),
        [this, pending](RepoResult<QUrl> url) {
            if (url.isFailure())
                return pending->finish(R::failure(*url.error()));
            pending->finish(R::success(withRoutingQuery(url.data()->toString(QUrl::FullyEncoded))));
        });
}

// Builds the repository from the scope's gateway and HTTP client. The track given here is the one
// that later appears in the routing headers and links. No parent is passed, since the unique_ptr
// already owns the object.
const Provider<DocumentRepository> documentRepositoryProvider{
    QStringLiteral("documentRepositoryProvider"), [](AppScope& scope) {
        return std::make_unique<DocumentRepository>(
            scope.read(grpcGatewayProvider), scope.read(httpClientProvider),
            DocumentTransferConfig::fromConfig(AppConfig::instance(), AppEnv::track()));
    }};

} // namespace orv
