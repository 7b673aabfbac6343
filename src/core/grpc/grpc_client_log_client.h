#pragma once

#include <memory>

#include <QObject>

#include "clientlog.grpc.pb.h"
#include "core/grpc/call_options.h"
#include "core/grpc/grpc_channel_factory.h"

namespace orv {

class TokenSource;

// The log upload's own channel and stub.
class GrpcClientLogClient {
public:
    GrpcClientLogClient(TokenSource& tokens, GatewayEndpoint endpoint);

    Status init();
    Status ensureInitialized();

    Result<clientlog::CommunicatorClientLog::Stub*> client() const;

    // Tenant "0" and a 10-second deadline, whatever tenant is active.
    void buildLogOptions(QObject* context, Callback<Result<CallOptions>> done);

    TokenSource& tokens() const { return m_tokens; }

private:
    TokenSource& m_tokens;
    GatewayEndpoint m_endpoint;
    std::shared_ptr<grpc::Channel> m_channel;
    std::unique_ptr<clientlog::CommunicatorClientLog::Stub> m_stub;
};

} // namespace orv
