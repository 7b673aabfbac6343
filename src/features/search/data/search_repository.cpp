#include "features/search/data/search_repository.h"

#include <memory>

#include <QPointer>

#include "core/grpc/grpc_providers.h"
#include "core/l10n/app_locale.h"
#include "core/repository/repo_operation.h"
#include "core/scope/app_scope.h"
#include "document.pb.h"
#include "event.pb.h"
#include "features/search/data/document_search_filter.h"
#include "member.pb.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/mappers/document_mapper.h"
#include "modules/event/mappers/events_mapper.h"
#include "modules/member/mappers/members_mapper.h"

namespace orv {

namespace {

constexpr int kCompleteLimit = 50;
constexpr int kDefaultDocumentLimit = 20;

const QList<SearchCategory> kAllCategories{SearchCategory::persons, SearchCategory::events,
                                           SearchCategory::documents};

bool isAll(std::optional<SearchCategory> category) {
    return !category || *category == SearchCategory::all;
}

communicator::ProtoQuery searchQuery(communicator::ProtoAction action, const core::ProtoSearchText& text,
                                     int pageNumber, int pageSize,
                                     const QList<communicator::ProtoFilter>& filters) {
    communicator::ProtoQuery query = queryOf(action, text);
    query.set_page_number(pageNumber);
    query.set_page_size(pageSize);
    for (const communicator::ProtoFilter& filter : filters)
        *query.add_filters() = filter;
    return query;
}

RepoOperation searchOperation(const QString& name, const QString& failureText, int tenantId) {
    return RepoOperation{.source = QStringLiteral("SearchRepository/") + name,
                         .startMessage = {},
                         .errorMessage = QStringLiteral("Exception in _") + name,
                         .failureText = failureText,
                         .data = {{QStringLiteral("tenantId"), tenantId}}};
}

QVariantList idList(const auto& ids) {
    QVariantList out;
    for (int id : ids)
        out.append(id);
    return out;
}

// Waits for several calls started at once and hands on their outcomes in
// the order the calls were made.
template <class T> struct Join {
    QList<std::optional<T>> outcomes;
    int pending = 0;
    std::function<void(QList<T>)> done;

    static std::shared_ptr<Join> of(int count, std::function<void(QList<T>)> done) {
        auto join = std::make_shared<Join>();
        join->outcomes.resize(count);
        join->pending = count;
        join->done = std::move(done);
        return join;
    }
    Callback<T> slot(int index, const std::shared_ptr<Join>& self) {
        return [self, index](T outcome) {
            self->outcomes[index] = std::move(outcome);
            if (--self->pending > 0)
                return;
            QList<T> all;
            for (std::optional<T>& o : self->outcomes)
                all.append(std::move(*o));
            self->done(std::move(all));
        };
    }
};

// One document search, page by page.
class DocumentSearchRun : public std::enable_shared_from_this<DocumentSearchRun> {
public:
    using Hits = RepoResult<QList<ResultEntry>>;

    DocumentSearchRun(GrpcGatewayService& gateway, DocumentRepository& documents, QString hint, int tenantId,
                      int limit, core::ProtoSearchText text, QList<communicator::ProtoFilter> filters,
                      QObject* context, Callback<Hits> done)
        : m_gateway(gateway), m_documents(documents), m_hint(std::move(hint)), m_tenantId(tenantId),
          m_limit(limit < 1 ? kDefaultDocumentLimit : limit), m_text(std::move(text)),
          m_filters(std::move(filters)), m_context(context), m_done(std::move(done)) {}

    void requestPage(int page) {
        if (page > SearchRepository::kMaxDocumentPages) {
            fail(RepoResult<Unit>::failureMessage(m_hint).error().value());
            return;
        }
        m_page = page;
        std::function<Result<int>(const communicator::ProtoQuery&)> candidateId =
            [](const communicator::ProtoQuery& envelope) -> Result<int> {
            Result<document::ProtoDocument> document =
                unpackPayload<document::ProtoDocument>(envelope.data());
            if (!document)
                return Result<int>::fail(document.failure());
            return Result<int>::ok(document.value().id());
        };
        m_gateway.collectQueryStream<int>(searchQuery(communicator::DOC_QUERY_STREAM_SEARCH_RESULTS, m_text,
                                                      page, SearchRepository::kDocumentPageSize, m_filters),
                                          m_tenantId, std::move(candidateId), m_context,
                                          [self = shared_from_this()](GatewayOutcome<QList<int>> outcome) {
                                              if (outcome.isServerError()) {
                                                  self->fail(repoErrorOf(outcome.serverError()));
                                                  return;
                                              }
                                              if (!outcome.isOk()) {
                                                  self->failLocally(outcome.errorMessage());
                                                  return;
                                              }
                                              self->m_candidates = std::move(outcome).value();
                                              if (self->m_candidates.isEmpty()) {
                                                  self->finish();
                                                  return;
                                              }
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
                if (!folders.isSuccess() || !folders.data()) {
                    self->failWith(folders.error());
                    return;
                }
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
                                            self->m_read = byId(read.data().value_or(QList<DocumentModel>()));
                                            self->readLinkTargets();
                                        });
    }

    void readLinkTargets() {
        QList<int> targets;
        for (const DocumentModel& document : std::as_const(m_read)) {
            if (isDocumentLink(document))
                targets.append(*document.origId);
        }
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
        for (int id : pickDocumentHits(m_candidates, m_read, verdict, m_listed, m_limit - m_hits.size()))
            m_hits.append(ResultDocumentModel::fromModel(m_read.value(id)));
        if (m_hits.size() >= m_limit || m_candidates.size() < SearchRepository::kDocumentPageSize) {
            finish();
            return;
        }
        requestPage(m_page + 1);
    }

    void logPage(const DocumentPageVerdict& verdict) const {
        QVariantMap folderIds;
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

    static QHash<int, DocumentModel> byId(const QList<DocumentModel>& documents) {
        QHash<int, DocumentModel> out;
        out.reserve(documents.size());
        for (const DocumentModel& document : documents)
            out.insert(document.id, document);
        return out;
    }

    void finish() { m_done(Hits::success(std::move(m_hits))); }

    void failWith(const std::optional<RepoError>& error) {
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
    const qsizetype m_limit;
    const core::ProtoSearchText m_text;
    const QList<communicator::ProtoFilter> m_filters;
    QObject* m_context;
    Callback<Hits> m_done;

    int m_page = 0;
    QList<int> m_candidates;
    QHash<int, DocumentModel> m_read;
    std::optional<DocumentFolderMap> m_folders;
    QSet<int> m_listed;
    QList<ResultEntry> m_hits;
};

template <class Proto, class Model>
std::function<ResultEntry(const Proto&)> asEntry(Model (*map)(const Proto&), auto(*make)(const Model&)) {
    return [map, make](const Proto& proto) -> ResultEntry { return make(map(proto)); };
}

} // namespace

SearchRepository::SearchRepository(GrpcGatewayService& gateway, DocumentRepository& documents,
                                   HintText failureHint)
    : m_gateway(gateway), m_documents(documents), m_failureHint(std::move(failureHint)) {}

void SearchRepository::searchPersons(int tenantId, int limit, const core::ProtoSearchText& text,
                                     const QList<communicator::ProtoFilter>& filters, QObject* context,
                                     Callback<Hits> done) {
    queryStreamList<member::ProtoMemberSummary, ResultEntry>(
        m_gateway, searchOperation(QStringLiteral("fetchMemberSearch"), m_failureHint(), tenantId),
        searchQuery(communicator::MEM_QUERY_STREAM_SEARCH_RESULTS, text, 1, limit, filters), tenantId,
        asEntry<member::ProtoMemberSummary, PersonSummaryModel>(&MembersMapper::fromProtoToSummary,
                                                                &ResultPersonModel::fromModel),
        context, std::move(done));
}

void SearchRepository::searchEvents(int tenantId, int limit, const core::ProtoSearchText& text,
                                    const QList<communicator::ProtoFilter>& filters, QObject* context,
                                    Callback<Hits> done) {
    queryStreamList<event::ProtoAppointmentSummary, ResultEntry>(
        m_gateway, searchOperation(QStringLiteral("fetchEventSearch"), m_failureHint(), tenantId),
        searchQuery(communicator::EVT_QUERY_STREAM_SEARCH_RESULTS, text, 1, limit, filters), tenantId,
        asEntry<event::ProtoAppointmentSummary, AppointmentSummaryModel>(&EventsMapper::fromProtoToSummary,
                                                                         &ResultAppointmentModel::fromModel),
        context, std::move(done));
}

void SearchRepository::searchDocuments(int tenantId, int limit, const core::ProtoSearchText& text,
                                       const QList<communicator::ProtoFilter>& filters, QObject* context,
                                       Callback<Hits> done) {
    std::make_shared<DocumentSearchRun>(m_gateway, m_documents, m_failureHint(), tenantId, limit, text,
                                        filters, context, std::move(done))
        ->requestPage(1);
}

void SearchRepository::searchOne(SearchCategory category, int tenantId, int limit,
                                 const core::ProtoSearchText& text,
                                 const QList<communicator::ProtoFilter>& filters, QObject* context,
                                 Callback<Hits> done) {
    switch (category) {
    case SearchCategory::persons:
        searchPersons(tenantId, limit, text, filters, context, std::move(done));
        return;
    case SearchCategory::events:
        searchEvents(tenantId, limit, text, filters, context, std::move(done));
        return;
    case SearchCategory::documents:
    case SearchCategory::all:
        searchDocuments(tenantId, limit, text, filters, context, std::move(done));
        return;
    }
}

void SearchRepository::fetchQuickSearch(int tenantId, int limit, const core::ProtoSearchText& text,
                                        const QList<communicator::ProtoFilter>& filters,
                                        std::optional<SearchCategory> category, QObject* context,
                                        Callback<Hits> done) {
    if (!isAll(category)) {
        searchOne(*category, tenantId, limit, text, filters, context, std::move(done));
        return;
    }
    auto join = Join<Hits>::of(int(kAllCategories.size()), [done = std::move(done)](QList<Hits> parts) {
        QList<ResultEntry> all;
        for (const Hits& part : parts) {
            if (!part.isSuccess()) {
                done(part);
                return;
            }
            all.append(part.data().value_or(QList<ResultEntry>()));
        }
        done(Hits::success(std::move(all)));
    });
    for (int i = 0; i < kAllCategories.size(); ++i)
        searchOne(kAllCategories[i], tenantId, limit, text, filters, context, join->slot(i, join));
}

void SearchRepository::fetchCompleteSearch(int tenantId, const core::ProtoSearchText& text,
                                           const QList<communicator::ProtoFilter>& filters,
                                           std::optional<SearchCategory> category, QObject* context,
                                           Callback<RepoResult<SearchResultsByCategory>> done) {
    using Complete = RepoResult<SearchResultsByCategory>;
    const QList<SearchCategory> order = isAll(category) ? kAllCategories : QList<SearchCategory>{*category};
    // Each search starts when the one before it has ended.
    struct Chain {
        SearchRepository* repository;
        int tenantId;
        core::ProtoSearchText text;
        QList<communicator::ProtoFilter> filters;
        QList<SearchCategory> order;
        QObject* context;
        Callback<Complete> done;
        SearchResultsByCategory results;
        std::function<void(int)> next;
    };
    auto chain = std::make_shared<Chain>(
        Chain{this, tenantId, text, filters, order, context, std::move(done), {}, nullptr});
    chain->next = [weak = std::weak_ptr<Chain>(chain)](int index) {
        const std::shared_ptr<Chain> c = weak.lock();
        if (!c)
            return;
        if (index >= c->order.size()) {
            c->done(Complete::success(std::move(c->results)));
            return;
        }
        const SearchCategory current = c->order[index];
        c->repository->searchOne(current, c->tenantId, kCompleteLimit, c->text, c->filters, c->context,
                                 [c, current, index](Hits hits) {
                                     if (!hits.isSuccess()) {
                                         c->done(Complete::failure(*hits.error()));
                                         return;
                                     }
                                     c->results[current] = hits.data().value_or(QList<ResultEntry>());
                                     c->next(index + 1);
                                 });
    };
    chain->next(0);
}

void SearchRepository::historyOne(SearchCategory category, int tenantId, int userId, QObject* context,
                                  Callback<QList<ResultEntry>> done) {
    const auto query = [userId](communicator::ProtoAction action, const google::protobuf::Message& empty) {
        return queryOf(action, empty, userId);
    };
    // A failure is logged (server errors by the gateway) and lists nothing.
    auto entriesOnly = [done = std::move(done)](Hits hits) {
        done(hits.isSuccess() ? hits.data().value_or(QList<ResultEntry>()) : QList<ResultEntry>());
    };
    switch (category) {
    case SearchCategory::persons:
        queryStreamList<member::ProtoMemberSummary, ResultEntry>(
            m_gateway, searchOperation(QStringLiteral("fetchMemberHistory"), m_failureHint(), tenantId),
            query(communicator::MEM_QUERY_STREAM_SEARCH_HISTORY, member::ProtoMemberSummary()), tenantId,
            asEntry<member::ProtoMemberSummary, PersonSummaryModel>(&MembersMapper::fromProtoToSummary,
                                                                    &ResultPersonModel::fromModel),
            context, std::move(entriesOnly));
        return;
    case SearchCategory::events:
        queryStreamList<event::ProtoAppointmentSummary, ResultEntry>(
            m_gateway, searchOperation(QStringLiteral("fetchEventHistory"), m_failureHint(), tenantId),
            query(communicator::EVT_QUERY_STREAM_SEARCH_HISTORY, event::ProtoAppointmentSummary()), tenantId,
            asEntry<event::ProtoAppointmentSummary, AppointmentSummaryModel>(
                &EventsMapper::fromProtoToSummary, &ResultAppointmentModel::fromModel),
            context, std::move(entriesOnly));
        return;
    case SearchCategory::documents:
    case SearchCategory::all:
        queryStreamList<document::ProtoDocument, ResultEntry>(
            m_gateway, searchOperation(QStringLiteral("fetchDocumentHistory"), m_failureHint(), tenantId),
            query(communicator::DOC_QUERY_STREAM_SEARCH_HISTORY, document::ProtoDocument()), tenantId,
            [](const document::ProtoDocument& proto) -> ResultEntry {
                return ResultDocumentModel::fromModel(DocumentMapper::mapDocument(proto));
            },
            context, std::move(entriesOnly));
        return;
    }
}

void SearchRepository::fetchHistory(int tenantId, int userId, std::optional<SearchCategory> category,
                                    QObject* context, Callback<QList<ResultEntry>> done) {
    if (!isAll(category)) {
        historyOne(*category, tenantId, userId, context, std::move(done));
        return;
    }
    using Entries = QList<ResultEntry>;
    auto join = Join<Entries>::of(int(kAllCategories.size()), [done = std::move(done)](QList<Entries> parts) {
        Entries all;
        for (const Entries& part : parts)
            all.append(part);
        done(std::move(all));
    });
    for (int i = 0; i < kAllCategories.size(); ++i)
        historyOne(kAllCategories[i], tenantId, userId, context, join->slot(i, join));
}

const Provider<SearchRepository> searchRepositoryProvider{
    QStringLiteral("searchRepositoryProvider"), [](AppScope& scope) {
        AppLocalizationsHolder& l10n = scope.read(appLocalizationsProvider);
        return std::make_unique<SearchRepository>(scope.read(grpcGatewayProvider),
                                                  scope.read(documentRepositoryProvider),
                                                  [&l10n] { return l10n.l10n().searchLoadFailedHint(); });
    }};

} // namespace orv
