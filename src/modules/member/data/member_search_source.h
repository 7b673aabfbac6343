#pragma once

#include "features/search/data/streamed_search_source.h"
#include "member.pb.h"

namespace orv {

class AppScope;

// The persons of the global search: the server's person summaries as
// person hits.
class MemberSearchSource : public StreamedSearchSource<member::ProtoMemberSummary> {
public:
    explicit MemberSearchSource(GrpcGatewayService& gateway);
};

// Registers the persons' source with the search of the scope.
void addMemberSearchSource(AppScope& scope);

} // namespace orv
