#include "core/grpc/grpc_data_client.h"

#include "core/logging/app_logger.h"

#include "wire/action_routing.h"

namespace orv {

namespace {
Result<ServiceStub*> stubOrError(const std::unique_ptr<ServiceStub>& stub, const char* name) {
    if (!stub)
        return Result<ServiceStub*>::fail(QString::fromLatin1(name) + QStringLiteral(" not initialized"));
    return Result<ServiceStub*>::ok(stub.get());
}
} // namespace

GrpcDataClient::GrpcDataClient(TokenSource& tokens, GatewayEndpoint endpoint)
    : m_tokens(tokens), m_channel(std::make_shared<GatewayChannel>(std::move(endpoint))) {}

Status GrpcDataClient::init() {
    if (m_channel->isOpen() && m_core && m_members && m_documents && m_events && m_workTime)
        return Status::ok({});
    if (Status opened = m_channel->open(); !opened)
        return opened;
    auto make = [&](const char* service) { return std::make_unique<ServiceStub>(m_channel, service); };
    m_core = make("communicator.CommunicatorCore");
    m_members = make("communicator.CommunicatorMembers");
    m_documents = make("communicator.CommunicatorDocuments");
    m_events = make("communicator.CommunicatorEvents");
    m_workTime = make("communicator.CommunicatorWorkTime");
    return Status::ok({});
}

Status GrpcDataClient::ensureInitialized() {
    if (m_channel->isOpen())
        return Status::ok({});
    AppLogger::warning(QStringLiteral("[GrpcDataClient] Channel ist geschlossen → init neu starten"));
    return init();
}

Result<ServiceStub*> GrpcDataClient::coreClient() const {
    return stubOrError(m_core, "CommunicatorCoreClient");
}
Result<ServiceStub*> GrpcDataClient::membersClient() const {
    return stubOrError(m_members, "CommunicatorMembersClient");
}
Result<ServiceStub*> GrpcDataClient::documentsClient() const {
    return stubOrError(m_documents, "CommunicatorDocumentsClient");
}
Result<ServiceStub*> GrpcDataClient::eventsClient() const {
    return stubOrError(m_events, "CommunicatorEventsClient");
}
Result<ServiceStub*> GrpcDataClient::workTimeClient() const {
    return stubOrError(m_workTime, "CommunicatorWorkTimeClient");
}

Result<ServiceStub*> GrpcDataClient::clientForAction(int action) const {
    switch (wire::serviceForAction(action)) {
    case wire::GatewayService::Documents:
        return documentsClient();
    case wire::GatewayService::Events:
        return eventsClient();
    case wire::GatewayService::Members:
        return membersClient();
    case wire::GatewayService::WorkTime:
        return workTimeClient();
    case wire::GatewayService::Core:
        break;
    }
    return coreClient();
}

void GrpcDataClient::buildDataOptions(int tenantId, QObject* context, Callback<Result<CallOptions>> done) {
    CallOptionsBuilderData::build(m_tokens, newCorrelationId(), tenantId, std::chrono::seconds(30), context,
                                  std::move(done));
}

} // namespace orv
