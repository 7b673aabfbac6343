#include "features/search/data/search_source.h"

#include "wire/any_codec.h"

namespace orv {

communicator::ProtoQuery searchQuery(communicator::ProtoAction action, const core::ProtoSearchText& text,
                                     int pageNumber, int pageSize,
                                     const QList<communicator::ProtoFilter>& filters) {
    communicator::ProtoQuery query;
    query.set_action(action);
    *query.mutable_data() = wire::pack(text);
    query.set_page_number(pageNumber);
    query.set_page_size(pageSize);
    for (const communicator::ProtoFilter& filter : filters)
        *query.add_filters() = filter;
    return query;
}

communicator::ProtoQuery searchHistoryQuery(communicator::ProtoAction action, int userId,
                                            const google::protobuf::Message& empty) {
    communicator::ProtoQuery q;
    q.set_action(action);
    q.set_get_id(userId);
    *q.mutable_data() = wire::pack(empty);
    return q;
}

RepoOperation searchOperation(const QString& name, const QString& failureText, int tenantId) {
    return RepoOperation{.source = QStringLiteral("SearchRepository/") + name,
                         .startMessage = {},
                         .errorMessage = QStringLiteral("Exception in _") + name,
                         .failureText = failureText,
                         .data = {{QStringLiteral("tenantId"), tenantId}}};
}

} // namespace orv
