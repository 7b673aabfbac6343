/*
 * Builds what a source passes along with its server call: the query of a search or a history, and
 * the description of the operation for the log.
 */
#include "features/search/data/search_source.h"

#include "wire/any_codec.h"

namespace orv {

communicator::ProtoQuery searchQuery(communicator::ProtoAction action, const core::ProtoSearchText& text,
                                     int pageNumber, int pageSize,
                                     const QList<communicator::ProtoFilter>& filters) {
    communicator::ProtoQuery query = queryOf(action, text);
    query.set_page_number(pageNumber);
    query.set_page_size(pageSize);
    // Copies each filter into the query, so the caller's list stays unchanged; an empty list adds
    // none.
    for (const communicator::ProtoFilter& filter : filters)
        *query.add_filters() = filter;
    return query;
}

communicator::ProtoQuery searchHistoryQuery(communicator::ProtoAction action, int userId,
                                            const google::protobuf::Message& empty) {
    return queryOf(action, empty, userId);
}

// The name "fetchMemberSearch" gives the source "SearchRepository/fetchMemberSearch" and the error
// message "Exception in _fetchMemberSearch".
RepoOperation searchOperation(const QString& name, const QString& failureText, int tenantId) {
    return RepoOperation{.source = QStringLiteral("SearchRepository/") + name,
                         .startMessage = {},
                         .errorMessage = QStringLiteral("Exception in _") + name,
                         .failureText = failureText,
                         .data = {{QStringLiteral("tenantId"), tenantId}}};
}

} // namespace orv
