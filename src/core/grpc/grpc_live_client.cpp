/*
 * Holds the channel and the generic stub of the live stream, built on demand by ensureInitialized
 * and then reused, and has the options of a live call built from the token source.
 */
#include "core/grpc/grpc_live_client.h"

#include <grpcpp/channel.h>

namespace orv {

GrpcLiveClient::GrpcLiveClient(TokenSource& tokens, GatewayEndpoint endpoint)
    : m_tokens(tokens), m_endpoint(std::move(endpoint)) {}

Status GrpcLiveClient::init() {
    if (m_channel && m_stub)
        return Status::ok({});
    // The members are set only once the channel exists, so after a failure a later call tries
    // again.
    auto channel = GrpcChannelFactory::create(m_endpoint);
    if (!channel)
        return Status::fail(channel.failure());
    m_channel = channel.value();
    m_stub = std::make_unique<ServiceStub>(std::make_shared<grpc::GenericStub>(m_channel),
                                           "communicator.CommunicatorLive");
    return Status::ok({});
}

Status GrpcLiveClient::ensureInitialized() {
    if (m_stub)
        return Status::ok({});
    return init();
}

// The stub stays owned here; the pointer must not be used after this client is gone.
Result<ServiceStub*> GrpcLiveClient::communicatorLiveClient() const {
    using R = Result<ServiceStub*>;
    if (!m_stub)
        return R::fail(QStringLiteral("GrpcLiveClient not initialized"));
    return R::ok(m_stub.get());
}

void GrpcLiveClient::buildLiveOptions(const QString& isAppNewStarted, QObject* context,
                                      Callback<Result<CallOptions>> done) {
    CallOptionsBuilderLive::build(m_tokens, isAppNewStarted, context, std::move(done));
}

} // namespace orv
