#pragma once

#include "event.pb.h"
#include "features/search/data/streamed_search_source.h"

namespace orv {

class AppScope;

// The appointments of the global search: the server's appointment
// summaries as appointment hits.
class EventSearchSource : public StreamedSearchSource<event::ProtoAppointmentSummary> {
public:
    explicit EventSearchSource(GrpcGatewayService& gateway);
};

// Registers the appointments' source with the search of the scope.
void addEventSearchSource(AppScope& scope);

} // namespace orv
