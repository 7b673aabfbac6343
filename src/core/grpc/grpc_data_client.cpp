/*
 * Gives callers one shared channel and a stub per service, chosen by action number. The channel
 * has to be opened through init() or ensureInitialized() before clientForAction() hands out stubs;
 * buildDataOptions() prepares the options for a call on them.
 */
#include "core/grpc/grpc_data_client.h"

#include "core/logging/app_logger.h"

#include "wire/action_routing.h"

namespace orv {

GrpcDataClient::GrpcDataClient(TokenSource& tokens, GatewayEndpoint endpoint)
    : m_tokens(tokens), m_channel(std::make_shared<GatewayChannel>(std::move(endpoint))) {}

Status GrpcDataClient::init() {
    if (m_channel->isOpen())
        return Status::ok({});
    return m_channel->open();
}

Status GrpcDataClient::ensureInitialized() {
    if (m_channel->isOpen())
        return Status::ok({});
    AppLogger::warning(QStringLiteral("[GrpcDataClient] Channel ist geschlossen → init neu starten"));
    return init();
}

Result<ServiceStub*> GrpcDataClient::clientForAction(int action) const {
    const char* service = wire::serviceName(wire::serviceForAction(action));
    if (!m_channel->isOpen())
        return Result<ServiceStub*>::fail(QString::fromLatin1(service) +
                                          QStringLiteral("Client not initialized"));
    const std::string fullName = std::string("communicator.") + service;
    // Looking up an unseen name inserts an empty entry, which is filled just below. Actions routed
    // to the same service therefore get the same stub, and the pointer handed out stays owned by
    // this map.
    std::unique_ptr<ServiceStub>& stub = m_stubs[fullName];
    if (!stub)
        stub = std::make_unique<ServiceStub>(m_channel, fullName);
    return Result<ServiceStub*>::ok(stub.get());
}

void GrpcDataClient::buildDataOptions(int tenantId, QObject* context, Callback<Result<CallOptions>> done) {
    CallOptionsBuilderData::build(m_tokens, newCorrelationId(), tenantId, std::chrono::seconds(30), context,
                                  std::move(done));
}

} // namespace orv
