/*
 * Feeds the global search with appointments: it sets up the generic streamed source with two
 * gateway queries and a two-step mapping, from proto to summary to result model, and registers a
 * factory for it under the events category.
 */
#include "modules/event/data/event_search_source.h"

#include "core/grpc/grpc_providers.h"
#include "core/scope/app_scope.h"
#include "features/search/data/search_source_registry.h"
#include "modules/event/mappers/events_mapper.h"
#include "modules/event/models/result_appointment_model.h"

namespace orv {

EventSearchSource::EventSearchSource(GrpcGatewayService& gateway)
    : StreamedSearchSource(gateway,
                           {.search = communicator::EVT_QUERY_STREAM_SEARCH_RESULTS,
                            .history = communicator::EVT_QUERY_STREAM_SEARCH_HISTORY,
                            .searchName = QStringLiteral("fetchEventSearch"),
                            .historyName = QStringLiteral("fetchEventHistory")},
                           asEntry<event::ProtoAppointmentSummary, AppointmentSummaryModel>(
                               &EventsMapper::fromProtoToSummary, &ResultAppointmentModel::fromModel)) {}

void addEventSearchSource(AppScope& scope) {
    // The factory reads the gateway from the scope it is handed when called, so nothing is
    // captured here.
    scope.read(searchSourceRegistryProvider).set(SearchCategory::events, [](AppScope& s) {
        return std::make_unique<EventSearchSource>(s.read(grpcGatewayProvider));
    });
}

} // namespace orv
