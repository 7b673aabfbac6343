#include "core/grpc/grpc_data_client.h"

#include <QDebug>

#include "wire/action_routing.h"

namespace orv {

namespace {
Result<DataServiceStub*> stubOrError(const std::unique_ptr<DataServiceStub>& stub, const char* name) {
    if (!stub)
        return Result<DataServiceStub*>::fail(QString::fromLatin1(name) + QStringLiteral(" not initialized"));
    return Result<DataServiceStub*>::ok(stub.get());
}
} // namespace

GrpcDataClient::GrpcDataClient(TokenSource& tokens, GatewayEndpoint endpoint)
    : m_tokens(tokens), m_endpoint(std::move(endpoint)) {}

Status GrpcDataClient::init() {
    if (m_channel && m_core && m_members && m_documents && m_events && m_workTime)
        return Status::ok({});
    auto channel = GrpcChannelFactory::create(m_endpoint);
    if (!channel)
        return Status::fail(channel.failure());
    m_channel = channel.value();
    auto generic = std::make_shared<grpc::GenericStub>(m_channel);
    auto make = [&](const char* service) { return std::make_unique<DataServiceStub>(generic, service); };
    m_core = make("communicator.CommunicatorCore");
    m_members = make("communicator.CommunicatorMembers");
    m_documents = make("communicator.CommunicatorDocuments");
    m_events = make("communicator.CommunicatorEvents");
    m_workTime = make("communicator.CommunicatorWorkTime");
    return Status::ok({});
}

Status GrpcDataClient::ensureInitialized() {
    if (m_channel)
        return Status::ok({});
    qWarning().noquote() << "[GrpcDataClient] Channel ist geschlossen → init neu starten";
    return init();
}

Result<DataServiceStub*> GrpcDataClient::coreClient() const {
    return stubOrError(m_core, "CommunicatorCoreClient");
}
Result<DataServiceStub*> GrpcDataClient::membersClient() const {
    return stubOrError(m_members, "CommunicatorMembersClient");
}
Result<DataServiceStub*> GrpcDataClient::documentsClient() const {
    return stubOrError(m_documents, "CommunicatorDocumentsClient");
}
Result<DataServiceStub*> GrpcDataClient::eventsClient() const {
    return stubOrError(m_events, "CommunicatorEventsClient");
}
Result<DataServiceStub*> GrpcDataClient::workTimeClient() const {
    return stubOrError(m_workTime, "CommunicatorWorkTimeClient");
}

Result<DataServiceStub*> GrpcDataClient::clientForAction(int action) const {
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
