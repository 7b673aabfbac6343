#pragma once

#include <memory>

#include <QObject>

#include "core/grpc/call_options.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/grpc/service_stub.h"

namespace orv {

class TokenSource;

// The live stream's own channel and stub.
class GrpcLiveClient {
public:
    GrpcLiveClient(TokenSource& tokens, GatewayEndpoint endpoint);

    Status init();
    Status ensureInitialized();

    Result<ServiceStub*> communicatorLiveClient() const;

    // isAppNewStarted: "1" on the first start after sign-in, else "0".
    void buildLiveOptions(const QString& isAppNewStarted, QObject* context,
                          Callback<Result<CallOptions>> done);

    // The next call tries to connect at once, even when gRPC would still
    // pause after earlier failed attempts.
    void reconnectNow() { m_service.channel().reconnectNow(); }
    // Whether the live channel has its connection.
    bool isConnected() const { return m_service.channel().isReady(); }

    TokenSource& tokens() const { return m_tokens; }

private:
    TokenSource& m_tokens;
    OwnChannelService m_service;
};

} // namespace orv
