#include "core/grpc/grpc_client_log_client.h"

#include <grpcpp/channel.h>

namespace orv {

GrpcClientLogClient::GrpcClientLogClient(TokenSource& tokens, GatewayEndpoint endpoint)
    : m_tokens(tokens), m_endpoint(std::move(endpoint)) {}

Status GrpcClientLogClient::init() {
    if (m_channel && m_stub)
        return Status::ok({});
    auto channel = GrpcChannelFactory::create(m_endpoint);
    if (!channel)
        return Status::fail(channel.failure());
    m_channel = channel.value();
    m_stub = clientlog::CommunicatorClientLog::NewStub(m_channel);
    return Status::ok({});
}

Status GrpcClientLogClient::ensureInitialized() {
    if (m_stub)
        return Status::ok({});
    return init();
}

Result<clientlog::CommunicatorClientLog::Stub*> GrpcClientLogClient::client() const {
    using R = Result<clientlog::CommunicatorClientLog::Stub*>;
    if (!m_stub)
        return R::fail(QStringLiteral("GrpcClientLogClient not initialized"));
    return R::ok(m_stub.get());
}

void GrpcClientLogClient::buildLogOptions(QObject* context, Callback<Result<CallOptions>> done) {
    CallOptionsBuilderData::build(m_tokens, newCorrelationId(), 0, std::chrono::seconds(10), context,
                                  std::move(done));
}

} // namespace orv
