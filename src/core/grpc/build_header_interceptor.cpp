/*
 * Stamps the release id and the track on a call's outgoing metadata just before it is sent, with
 * the factory giving every call its own interceptor.
 */
#include "core/grpc/build_header_interceptor.h"

#include "core/config/app_info.h"

namespace orv {

void BuildHeaderInterceptor::Intercept(grpc::experimental::InterceptorBatchMethods* methods) {
    using grpc::experimental::InterceptionHookPoints;
    if (methods->QueryInterceptionHookPoint(InterceptionHookPoints::PRE_SEND_INITIAL_METADATA)) {
        std::multimap<std::string, std::string>* metadata = methods->GetSendInitialMetadata();
        // The metadata is a multimap, so emplace() alone would send a second value beside the
        // caller's.
        metadata->erase("x-release-id");
        metadata->erase("x-track");
        metadata->emplace("x-release-id", AppInfo::releaseId);
        metadata->emplace("x-track", m_track);
    }
    // Runs at every hook point, since gRPC holds the batch until it is told to go on.
    methods->Proceed();
}

grpc::experimental::Interceptor*
BuildHeaderInterceptorFactory::CreateClientInterceptor(grpc::experimental::ClientRpcInfo*) {
    // gRPC takes ownership of the returned object.
    return new BuildHeaderInterceptor(m_track);
}

} // namespace orv
