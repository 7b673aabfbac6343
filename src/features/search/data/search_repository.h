#pragma once

#include <functional>
#include <map>
#include <optional>

#include <QList>
#include <QObject>

#include "communicator.pb.h"
#include "core.pb.h"
#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "features/search/data/search_source.h"
#include "features/search/models/result_model.h"
#include "features/search/models/search_category.h"

namespace orv {

// The hits of a complete search by category, in the order persons, events,
// documents.
using SearchResultsByCategory = std::map<SearchCategory, QList<ResultEntry>>;

// The global search's way to the server: the hits of a text and filters in
// each category, and the user's recent searches, each asked of the source
// its module registered (see SearchSourceRegistry).
//
// A search fails rather than look like "no hits": the server's error comes
// back as it was sent, a local failure is logged and comes back as the
// failure hint of the user's language. History never fails: a failure
// gives no entries. A category without a source has no hits: its quick
// search and history are empty, and a complete search leaves it out.
class SearchRepository {
public:
    using HintText = std::function<QString()>;

    SearchRepository(SearchSources sources, HintText failureHint);

    // At most limit hits of the category; all (or none) asks every source
    // at once and lists persons, then appointments, then documents. Only
    // the tenant's categories (those of the modules it has) are asked.
    void fetchQuickSearch(int tenantId, int limit, const core::ProtoSearchText& text,
                          const QList<communicator::ProtoFilter>& filters,
                          std::optional<SearchCategory> category,
                          const QList<SearchCategory>& tenantCategories, QObject* context,
                          Callback<RepoResult<QList<ResultEntry>>> done);
    // Up to 50 hits per category among the tenant's; over all categories the
    // searches run one after the other.
    void fetchCompleteSearch(int tenantId, const core::ProtoSearchText& text,
                             const QList<communicator::ProtoFilter>& filters,
                             std::optional<SearchCategory> category,
                             const QList<SearchCategory>& tenantCategories, QObject* context,
                             Callback<RepoResult<SearchResultsByCategory>> done);
    // The user's recent searches of the category (all: every source at once)
    // among the tenant's categories (those of the modules it has): a module
    // the tenant lacks is not asked.
    void fetchHistory(int tenantId, int userId, std::optional<SearchCategory> category,
                      const QList<SearchCategory>& tenantCategories, QObject* context,
                      Callback<QList<ResultEntry>> done);

private:
    using Hits = SearchHits;
    // The tenant's categories with a source: all of them for all (or none),
    // else the one asked if it has one.
    QList<SearchCategory> sourcedCategories(std::optional<SearchCategory> category,
                                            const QList<SearchCategory>& tenantCategories) const;
    void searchOne(SearchCategory category, int tenantId, int limit, const core::ProtoSearchText& text,
                   const QList<communicator::ProtoFilter>& filters, QObject* context, Callback<Hits> done);
    void historyOne(SearchCategory category, int tenantId, int userId, QObject* context,
                    Callback<QList<ResultEntry>> done);

    SearchSources m_sources;
    HintText m_failureHint;
};

// The scope's search repository over the registered sources; its failure
// hint follows the language.
extern const Provider<SearchRepository> searchRepositoryProvider;

} // namespace orv
