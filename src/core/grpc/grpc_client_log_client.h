#pragma once

#include <memory>

#include <QObject>

#include "core/grpc/call_options.h"
#include "core/grpc/grpc_calls.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/grpc/service_stub.h"
#include "core/logging/client_log_uploader.h"

namespace orv {

class TokenSource;

// The log upload's own channel and stub; uploads the client log sender's
// batches.
class GrpcClientLogClient : public ClientLogUploader {
    Q_OBJECT

public:
    GrpcClientLogClient(TokenSource& tokens, GatewayEndpoint endpoint, QObject* parent = nullptr);
    ~GrpcClientLogClient() override;

    Status init();
    Status ensureInitialized();

    Result<ServiceStub*> client() const;

    // Tenant "0" and a 10-second deadline, whatever tenant is active.
    void buildLogOptions(QObject* context, Callback<Result<CallOptions>> done);

    void submitLogs(clientlog::ClientLogBatch batch, QObject* context, Callback<Status> done) override;

    std::shared_ptr<GatewayChannel> channel() const { return m_service.sharedChannel(); }

private:
    TokenSource& m_tokens;
    OwnChannelService m_service;
    std::shared_ptr<CallTracker> m_tracker = std::make_shared<CallTracker>();
};

} // namespace orv
