#pragma once

#include <functional>
#include <utility>

#include "core/grpc/grpc_gateway_service.h"
#include "core/repository/repo_operation.h"
#include "features/search/data/search_source.h"

namespace orv {

// The source of a category whose hits and history each come as one
// streamed list of the module's records (Proto), mapped one by one.
template <class Proto> class StreamedSearchSource : public SearchSource {
public:
    struct Calls {
        communicator::ProtoAction search;
        communicator::ProtoAction history;
        // The operations' names in the log ("fetchMemberSearch").
        QString searchName;
        QString historyName;
    };

    StreamedSearchSource(GrpcGatewayService& gateway, Calls calls,
                         std::function<ResultEntry(const Proto&)> toEntry)
        : m_gateway(gateway), m_calls(std::move(calls)), m_toEntry(std::move(toEntry)) {}

    // One page of at most request.limit hits.
    void search(const SearchSourceRequest& request, QObject* context, Callback<SearchHits> done) override {
        queryStreamList<Proto, ResultEntry>(
            m_gateway, searchOperation(m_calls.searchName, request.failureHint, request.tenantId),
            searchQuery(m_calls.search, request.text, 1, request.limit, request.filters), request.tenantId,
            m_toEntry, context, std::move(done));
    }

    void history(int tenantId, int userId, const QString& failureHint, QObject* context,
                 Callback<SearchHits> done) override {
        queryStreamList<Proto, ResultEntry>(m_gateway,
                                            searchOperation(m_calls.historyName, failureHint, tenantId),
                                            searchHistoryQuery(m_calls.history, userId, Proto()), tenantId,
                                            m_toEntry, context, std::move(done));
    }

private:
    GrpcGatewayService& m_gateway;
    const Calls m_calls;
    const std::function<ResultEntry(const Proto&)> m_toEntry;
};

} // namespace orv
