/*
 * Owns the calls into the CommunicatorLive service's channel and stub: a caller initializes first,
 * then fetches the stub and builds the options for its call.
 */
#include "core/live/grpc_live_client.h"

#include <grpcpp/channel.h>

namespace orv {

GrpcLiveClient::GrpcLiveClient(TokenSource& tokens, GatewayEndpoint endpoint)
    : m_tokens(tokens), m_service(std::move(endpoint), "communicator.CommunicatorLive") {}

Status GrpcLiveClient::init() {
    return m_service.init();
}

Status GrpcLiveClient::ensureInitialized() {
    // An initialized service is left as it is; otherwise init() runs and its status goes to the
    // caller.
    if (m_service.isInitialized())
        return Status::ok({});
    return init();
}

Result<ServiceStub*> GrpcLiveClient::communicatorLiveClient() const {
    return m_service.stub(QStringLiteral("GrpcLiveClient not initialized"));
}

void GrpcLiveClient::buildLiveOptions(const QString& isAppNewStarted, QObject* context,
                                      Callback<Result<CallOptions>> done) {
    CallOptionsBuilderLive::build(m_tokens, isAppNewStarted, context, std::move(done));
}

} // namespace orv
