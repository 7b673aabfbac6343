#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QList>
#include <QObject>

#include "communicator.pb.h"
#include "core.pb.h"
#include "core/grpc/repo_result.h"
#include "core/navigation/search_category.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "features/search/models/result_model.h"

namespace orv {

class DocumentRepository;
class GrpcGatewayService;

// The hits of a complete search by category, in the order persons, events,
// documents.
using SearchResultsByCategory = std::map<SearchCategory, QList<ResultEntry>>;

// The global search's way to the server: persons, appointments and
// documents that match a text and filters, and the user's recent searches.
//
// A search fails rather than look like "no hits": the server's error comes
// back as it was sent, a local failure is logged and comes back as the
// failure hint of the user's language. The document search lists only what
// the user may read in the searched tenant (see searchDocuments). History
// never fails: a failure gives no entries.
class SearchRepository {
public:
    using HintText = std::function<QString()>;

    SearchRepository(GrpcGatewayService& gateway, DocumentRepository& documents, HintText failureHint);

    // At most limit hits of the category; all (or none) asks the three
    // at once and lists persons, then appointments, then documents.
    void fetchQuickSearch(int tenantId, int limit, const core::ProtoSearchText& text,
                          const QList<communicator::ProtoFilter>& filters,
                          std::optional<SearchCategory> category, QObject* context,
                          Callback<RepoResult<QList<ResultEntry>>> done);
    // Up to 50 hits per category; over all categories the three searches
    // run one after the other.
    void fetchCompleteSearch(int tenantId, const core::ProtoSearchText& text,
                             const QList<communicator::ProtoFilter>& filters,
                             std::optional<SearchCategory> category, QObject* context,
                             Callback<RepoResult<SearchResultsByCategory>> done);
    // The user's recent searches of the category (all: the three at once).
    void fetchHistory(int tenantId, int userId, std::optional<SearchCategory> category, QObject* context,
                      Callback<QList<ResultEntry>> done);

    // Document candidates come in pages of this size, and at most this many
    // pages are read.
    static constexpr int kDocumentPageSize = 100;
    static constexpr int kMaxDocumentPages = 100;

private:
    using Hits = RepoResult<QList<ResultEntry>>;
    void searchOne(SearchCategory category, int tenantId, int limit, const core::ProtoSearchText& text,
                   const QList<communicator::ProtoFilter>& filters, QObject* context, Callback<Hits> done);
    void searchPersons(int tenantId, int limit, const core::ProtoSearchText& text,
                       const QList<communicator::ProtoFilter>& filters, QObject* context,
                       Callback<Hits> done);
    void searchEvents(int tenantId, int limit, const core::ProtoSearchText& text,
                      const QList<communicator::ProtoFilter>& filters, QObject* context, Callback<Hits> done);
    // Pages of candidates until limit readable hits (20 when limit < 1):
    // per page one read of the candidates and one of their link targets,
    // the folder tree read once, each document listed once.
    void searchDocuments(int tenantId, int limit, const core::ProtoSearchText& text,
                         const QList<communicator::ProtoFilter>& filters, QObject* context,
                         Callback<Hits> done);
    void historyOne(SearchCategory category, int tenantId, int userId, QObject* context,
                    Callback<QList<ResultEntry>> done);

    GrpcGatewayService& m_gateway;
    DocumentRepository& m_documents;
    HintText m_failureHint;
};

// The scope's search repository; its failure hint follows the language.
extern const Provider<SearchRepository> searchRepositoryProvider;

} // namespace orv
