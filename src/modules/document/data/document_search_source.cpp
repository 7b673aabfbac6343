/*
 * Turns a global search into document hits: the gateway yields pages of candidate ids, the
 * repository reads those documents and the targets of links among them, and each page is judged
 * against the tenant's folder tree. Every search is a run object of its own that starts at page 1
 * and goes from one callback to the next; the callbacks keep it alive, and its fields carry the
 * page, the folders and the hits between them. A run ends by calling its callback once, with the
 * hits or with an error. History takes a shorter way, mapping one stream of documents straight to
 * entries.
 */
#include "modules/document/data/document_search_source.h"

#include <memory>

#include <QHash>
#include <QSet>

#include "core/grpc/grpc_providers.h"
#include "core/logging/app_logger.h"
#include "core/scope/app_scope.h"
#include "document.pb.h"
#include "features/search/data/search_source_registry.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/data/document_search_filter.h"
#include "modules/document/data/reachable_document_folders.h"
#include "modules/document/mappers/document_mapper.h"
#include "modules/document/models/result_document_model.h"

namespace orv {

namespace {

constexpr int kDefaultDocumentLimit = 20;

// Takes either kind of id container, list or set, and yields the variant form that the log data
// holds.
QVariantList idList(const auto& ids) {
    QVariantList out;
    for (int id : ids)
        out.append(id);
    return out;
}

// One document search, page by page.
class DocumentSearchRun : public std::enable_shared_from_this<DocumentSearchRun> {
public:
    using Hits = SearchHits;

    // A limit of 0 or -5 becomes 20, while 5 stays 5, so m_limit is at least 1 and the first page
    // has room for a hit. The gateway, the repository and the context are not owned here.
    DocumentSearchRun(GrpcGatewayService& gateway, DocumentRepository& documents, QString hint, int tenantId,
                      int limit, core::ProtoSearchText text, QList<communicator::ProtoFilter> filters,
                      QObject* context, Callback<Hits> done)
        : m_gateway(gateway), m_documents(documents), m_hint(std::move(hint)), m_tenantId(tenantId),
          m_limit(limit < 1 ? kDefaultDocumentLimit : limit), m_text(std::move(text)),
          m_filters(std::move(filters)), m_context(context), m_done(std::move(done)) {}

    // Pages count from 1. The callback below takes shared_from_this(), so the run must already be
    // held by a shared_ptr when this is called; it cannot be called from the constructor.
    void requestPage(int page) {
        // Page 101 is asked for when page 100 was full and the limit is still not reached. The run
        // then fails with the hint, and the hits gathered so far are not handed on. m_page is not
        // set yet, so the log names page 100.
        if (page > DocumentSearchSource::kMaxDocumentPages) {
            fail(RepoResult<Unit>::failureMessage(m_hint).error().value());
            return;
        }
        m_page = page;
        // Keeps just the id of each streamed document, since the document itself is read from the
        // repository afterwards. A payload that does not unpack is returned as a failure, not
        // skipped.
        std::function<Result<int>(const communicator::ProtoQuery&)> candidateId =
            [](const communicator::ProtoQuery& envelope) -> Result<int> {
            Result<document::ProtoDocument> document =
                unpackPayload<document::ProtoDocument>(envelope.data());
            if (!document)
                return Result<int>::fail(document.failure());
            return Result<int>::ok(document.value().id());
        };
        m_gateway.collectQueryStream<int>(searchQuery(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS, m_text,
                                                      page, DocumentSearchSource::kDocumentPageSize,
                                                      m_filters),
                                          m_tenantId, std::move(candidateId), m_context,
                                          [self = shared_from_this()](GatewayOutcome<QList<int>> outcome) {
                                              // A server error is handed on as it is, with its
                                              // code; other failures reach the caller as the hint.
                                              // The value may be taken from the outcome only after
                                              // both checks.
                                              if (outcome.isServerError()) {
                                                  self->fail(repoErrorOf(outcome.serverError()));
                                                  return;
                                              }
                                              if (!outcome.isOk()) {
                                                  self->failLocally(outcome.errorMessage());
                                                  return;
                                              }
                                              self->m_candidates = std::move(outcome).value();
                                              // No more candidates is a normal end: the hits of
                                              // earlier pages are delivered, or an empty success
                                              // if there are none.
                                              if (self->m_candidates.isEmpty()) {
                                                  self->finish();
                                                  return;
                                              }
                                              // The folder tree is read on the first page that has
                                              // candidates and reused by later pages, so a search
                                              // without candidates never asks for it.
                                              if (self->m_folders)
                                                  self->readCandidates();
                                              else
                                                  self->readFolders();
                                          });
    }

private:
    void readFolders() {
        m_documents.queryStreamDocumentFoldersByTenantAsync(
            m_tenantId, m_context, [self = shared_from_this()](RepoResult<QList<DocumentFolder>> folders) {
                // A success without data counts as a failure here, because judging needs a tree.
                // The document reads below take missing data as an empty list instead.
                if (!folders.isSuccess() || !folders.data()) {
                    self->failWith(folders.error());
                    return;
                }
                // Must be set before the candidates are read, as judgePage dereferences it without
                // a check.
                self->m_folders = reachableDocumentFolders(*folders.data());
                self->readCandidates();
            });
    }

    void readCandidates() {
        m_documents.queryDocumentsByIds(m_tenantId, m_candidates, m_context,
                                        [self = shared_from_this()](RepoResult<QList<DocumentModel>> read) {
                                            if (!read.isSuccess()) {
                                                self->failWith(read.error());
                                                return;
                                            }
                                            // Replaces the previous page's documents. Candidates
                                            // that the repository did not return are simply absent
                                            // from the hash.
                                            self->m_read = byId(read.data().value_or(QList<DocumentModel>()));
                                            self->readLinkTargets();
                                        });
    }

    void readLinkTargets() {
        QList<int> targets;
        // as_const keeps the loop from detaching, and so copying, a shared hash.
        for (const DocumentModel& document : std::as_const(m_read)) {
            // The dereference relies on isDocumentLink being true only for documents with an
            // origId.
            if (isDocumentLink(document))
                targets.append(*document.origId);
        }
        // Called even when the page has no links and targets is empty, so that each page takes the
        // same path to judgePage.
        m_documents.queryDocumentsByIds(m_tenantId, targets, m_context,
                                        [self = shared_from_this()](RepoResult<QList<DocumentModel>> read) {
                                            if (!read.isSuccess()) {
                                                self->failWith(read.error());
                                                return;
                                            }
                                            self->judgePage(
                                                byId(read.data().value_or(QList<DocumentModel>())));
                                        });
    }

    void judgePage(const QHash<int, DocumentModel>& targets) {
        const DocumentPageVerdict verdict = judgeDocumentPage(m_tenantId, m_read, targets, *m_folders);
        logPage(verdict);
        // Walks the candidates with the room that is left: with a limit of 20 and 15 hits, 5 is
        // passed. The room is above 0, since a run that reached its limit asks for no further
        // page.
        for (int id : pickDocumentHits(m_candidates, m_read, verdict, m_listed, m_limit - m_hits.size()))
            m_hits.append(ResultDocumentModel::fromModel(m_read.value(id)));
        // A page below 100 candidates is the last one. With 12 of 20 hits, 100 candidates lead to
        // the next page and 37 end the run. If the last page holds exactly 100, one more request
        // follows, and its empty answer ends the run.
        if (m_hits.size() >= m_limit || m_candidates.size() < DocumentSearchSource::kDocumentPageSize) {
            finish();
            return;
        }
        requestPage(m_page + 1);
    }

    void logPage(const DocumentPageVerdict& verdict) const {
        QVariantMap folderIds;
        // Map keys are strings, hence the converted id. Logging the folder of each document that
        // was read lets an entry in outsideFolderTreeIds be traced to its folder.
        for (const DocumentModel& document : m_read)
            folderIds.insert(QString::number(document.id), document.folderId);
        AppLogger::info(
            QStringLiteral("Document search batch %1: candidates=%2, readable=%3, wrongTenant=%4, "
                           "outsideFolderTree=%5, unreadableLinks=%6")
                .arg(m_page)
                .arg(m_candidates.size())
                .arg(m_read.size())
                .arg(verdict.wrongTenantIds.size())
                .arg(verdict.outsideFolderTreeIds.size())
                .arg(verdict.unreadableLinkIds.size()),
            {.source = QStringLiteral("SearchRepository/documentSearch"),
             .data = {{QStringLiteral("tenantId"), m_tenantId},
                      {QStringLiteral("candidatePage"), m_page},
                      {QStringLiteral("candidateIds"), idList(m_candidates)},
                      {QStringLiteral("readableIds"), idList(m_read.keys())},
                      {QStringLiteral("wrongTenantIds"), idList(verdict.wrongTenantIds)},
                      {QStringLiteral("outsideFolderTreeIds"), idList(verdict.outsideFolderTreeIds)},
                      {QStringLiteral("documentFolderIds"), folderIds},
                      {QStringLiteral("unreadableLinkIds"), idList(verdict.unreadableLinkIds)}},
             .sourceType = LogSourceType::service});
    }

    // When an id occurs twice, the later document replaces the earlier one.
    static QHash<int, DocumentModel> byId(const QList<DocumentModel>& documents) {
        QHash<int, DocumentModel> out;
        out.reserve(documents.size());
        for (const DocumentModel& document : documents)
            out.insert(document.id, document);
        return out;
    }

    // Moves the hits out, so it has to be the last step of a run.
    void finish() { m_done(Hits::success(std::move(m_hits))); }

    void failWith(const std::optional<RepoError>& error) {
        // An error without text would show the user nothing, so a missing or empty message is
        // replaced by the hint.
        if (error && !error->message().isEmpty())
            fail(*error);
        else
            fail(RepoResult<Unit>::failureMessage(m_hint).error().value());
    }

    // A transport or decoding failure: logged as it was, handed on as the hint.
    void failLocally(const QString& message) {
        AppLogger::error(QStringLiteral("Exception in _fetchDocumentSearch"),
                         {.error = message, .data = {{QStringLiteral("tenantId"), m_tenantId}}});
        m_done(Hits::failureMessage(m_hint));
    }

    // Logs before handing on, with the page on which the run stopped; the caller gets the error
    // unchanged.
    void fail(const RepoError& error) {
        AppLogger::error(
            QStringLiteral("Exception in _fetchDocumentSearch"),
            {.error = error.message(),
             .protoCode = communicator::ProtoErrorCode(error.code()),
             .data = {{QStringLiteral("tenantId"), m_tenantId}, {QStringLiteral("page"), m_page}}});
        m_done(Hits::failure(error));
    }

    GrpcGatewayService& m_gateway;
    DocumentRepository& m_documents;
    const QString m_hint;
    const int m_tenantId;
    // A qsizetype like the container sizes, so comparing with and subtracting m_hits.size() mixes
    // no integer types.
    const qsizetype m_limit;
    const core::ProtoSearchText m_text;
    const QList<communicator::ProtoFilter> m_filters;
    QObject* m_context;
    Callback<Hits> m_done;

    // From here on the state changes as the run proceeds: m_candidates and m_read belong to the
    // current page, while m_folders, m_listed and m_hits last across pages.
    int m_page = 0;
    QList<int> m_candidates;
    QHash<int, DocumentModel> m_read;
    std::optional<DocumentFolderMap> m_folders;
    QSet<int> m_listed;
    QList<ResultEntry> m_hits;
};

} // namespace

DocumentSearchSource::DocumentSearchSource(GrpcGatewayService& gateway, DocumentRepository& documents)
    : m_gateway(gateway), m_documents(documents) {}

void DocumentSearchSource::search(const SearchSourceRequest& request, QObject* context,
                                  Callback<SearchHits> done) {
    // The temporary shared_ptr ends with this statement; from then on the copy captured by the
    // pending callback holds the run. Parallel searches share no run state.
    std::make_shared<DocumentSearchRun>(m_gateway, m_documents, request.failureHint, request.tenantId,
                                        request.limit, request.text, request.filters, context,
                                        std::move(done))
        ->requestPage(1);
}

void DocumentSearchSource::history(int tenantId, int userId, const QString& failureHint, QObject* context,
                                   Callback<SearchHits> done) {
    queryStreamList<document::ProtoDocument, ResultEntry>(
        m_gateway, searchOperation(QStringLiteral("fetchDocumentHistory"), failureHint, tenantId),
        searchHistoryQuery(communicator::DOC_QUERY_STREAM_SEARCH_HISTORY, userId, document::ProtoDocument()),
        tenantId,
        [](const document::ProtoDocument& proto) -> ResultEntry {
            // The streamed document is complete enough to be mapped directly, without the second
            // read that search makes.
            return ResultDocumentModel::fromModel(DocumentMapper::mapDocument(proto));
        },
        context, std::move(done));
}

void addDocumentSearchSource(AppScope& scope) {
    // The factory captures nothing and uses the scope it is given, so the gateway and the
    // repository are looked up when the source is built, not at registration.
    scope.read(searchSourceRegistryProvider).set(SearchCategory::documents, [](AppScope& s) {
        return std::make_unique<DocumentSearchSource>(s.read(grpcGatewayProvider),
                                                      s.read(documentRepositoryProvider));
    });
}

} // namespace orv
