/*
 * Supplies the person hits of the search from two server streams, one for results and one for
 * history. Each summary is mapped to a PersonSummaryModel and then to a person entry.
 */
#include "modules/member/data/member_search_source.h"

#include "core/grpc/grpc_providers.h"
#include "core/scope/app_scope.h"
#include "features/search/data/search_source_registry.h"
#include "features/search/models/result_person_model.h"
#include "modules/member/mappers/members_mapper.h"

namespace orv {

MemberSearchSource::MemberSearchSource(GrpcGatewayService& gateway)
    : StreamedSearchSource(gateway,
                           {.search = communicator::MEM_QUERY_STREAM_SEARCH_RESULTS,
                            .history = communicator::MEM_QUERY_STREAM_SEARCH_HISTORY,
                            .searchName = QStringLiteral("fetchMemberSearch"),
                            .historyName = QStringLiteral("fetchMemberHistory")},
                           asEntry<member::ProtoMemberSummary, PersonSummaryModel>(
                               &MembersMapper::fromProtoToSummary, &ResultPersonModel::fromModel)) {}

void addMemberSearchSource(AppScope& scope) {
    // Registers a factory, not a source: it builds the source when called, with the gateway of the
    // scope s it is given, and captures nothing from here.
    scope.read(searchSourceRegistryProvider).set(SearchCategory::persons, [](AppScope& s) {
        return std::make_unique<MemberSearchSource>(s.read(grpcGatewayProvider));
    });
}

} // namespace orv
