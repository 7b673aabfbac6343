#pragma once

#include <functional>
#include <map>
#include <memory>

#include <QList>
#include <QObject>
#include <QString>

#include "communicator.pb.h"
#include "core.pb.h"
#include "core/grpc/repo_result.h"
#include "core/repository/repo_operation.h"
#include "core/utils/callback.h"
#include "features/search/models/result_model.h"
#include "features/search/models/search_category.h"

namespace orv {

// What the search of one category is asked.
struct SearchSourceRequest {
    int tenantId = 0;
    int limit = 0;
    core::ProtoSearchText text = {};
    QList<communicator::ProtoFilter> filters = {};
    // What a local failure shows, in the user's language.
    QString failureHint = {};
};

using SearchHits = RepoResult<QList<ResultEntry>>;

// The search of one category, contributed by the module that owns it: its
// repository call and its mapper turn the server's records into its own
// hits, which carry what the search shows of them and where they open.
//
// A search fails rather than look like "no hits": the server's error comes
// back as it was sent, a local failure is logged and comes back as the
// request's failure hint. done keeps the contract of every asynchronous
// call (later, once, while context lives).
class SearchSource {
public:
    virtual ~SearchSource() = default;

    virtual void search(const SearchSourceRequest& request, QObject* context, Callback<SearchHits> done) = 0;
    // The user's recent searches of the category.
    virtual void history(int tenantId, int userId, const QString& failureHint, QObject* context,
                         Callback<SearchHits> done) = 0;
};

// One source per category, in the order persons, events, documents.
using SearchSources = std::map<SearchCategory, std::unique_ptr<SearchSource>>;

// The query of a search: the text packed, one page, the filters in order.
communicator::ProtoQuery searchQuery(communicator::ProtoAction action, const core::ProtoSearchText& text,
                                     int pageNumber, int pageSize,
                                     const QList<communicator::ProtoFilter>& filters);
// The query of a history: the user's id and the category's empty record.
communicator::ProtoQuery searchHistoryQuery(communicator::ProtoAction action, int userId,
                                            const google::protobuf::Message& empty);
// The log lines of a search operation ("SearchRepository/<name>").
RepoOperation searchOperation(const QString& name, const QString& failureText, int tenantId);

template <class Proto, class Model>
std::function<ResultEntry(const Proto&)> asEntry(Model (*map)(const Proto&), auto(*make)(const Model&)) {
    return [map, make](const Proto& proto) -> ResultEntry { return make(map(proto)); };
}

} // namespace orv
