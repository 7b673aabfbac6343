#pragma once

#include <memory>

#include <QObject>

#include "core/grpc/call_options.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/grpc/service_stub.h"
#include "core/utils/result.h"

namespace orv {

class TokenSource;

// Holds the channel and the five data service stubs that share it.
class GrpcDataClient {
public:
    GrpcDataClient(TokenSource& tokens, GatewayEndpoint endpoint);

    // Creates the channel and the stubs unless they exist.
    Status init();
    // Runs init when the channel is missing.
    Status ensureInitialized();
    bool isInitialized() const { return m_channel->isOpen(); }

    Result<ServiceStub*> coreClient() const;
    Result<ServiceStub*> membersClient() const;
    Result<ServiceStub*> documentsClient() const;
    Result<ServiceStub*> eventsClient() const;
    Result<ServiceStub*> workTimeClient() const;

    // The stub that serves an action number.
    Result<ServiceStub*> clientForAction(int action) const;

    void buildDataOptions(int tenantId, QObject* context, Callback<Result<CallOptions>> done);

    TokenSource& tokens() const { return m_tokens; }
    // The connection the five stubs share.
    std::shared_ptr<GatewayChannel> channel() const { return m_channel; }

private:
    TokenSource& m_tokens;
    // Shared by the five stubs; renewed for new calls as it ages.
    std::shared_ptr<GatewayChannel> m_channel;
    std::unique_ptr<ServiceStub> m_core;
    std::unique_ptr<ServiceStub> m_members;
    std::unique_ptr<ServiceStub> m_documents;
    std::unique_ptr<ServiceStub> m_events;
    std::unique_ptr<ServiceStub> m_workTime;
};

} // namespace orv
