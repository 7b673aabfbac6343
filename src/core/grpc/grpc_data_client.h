#pragma once

#include <map>
#include <memory>
#include <string>

#include <QObject>

#include "core/grpc/call_options.h"
#include "core/grpc/grpc_channel_factory.h"
#include "core/grpc/service_stub.h"
#include "core/utils/result.h"

namespace orv {

class TokenSource;

// Holds the channel of the data services and a stub of each service on it.
// Which service serves an action number is the wire's routing, so this
// client names none of them.
class GrpcDataClient {
public:
    GrpcDataClient(TokenSource& tokens, GatewayEndpoint endpoint);

    // Opens the channel unless it is open.
    Status init();
    // Runs init when the channel is missing.
    Status ensureInitialized();
    bool isInitialized() const { return m_channel->isOpen(); }

    // The stub of the service that serves an action number, made on its
    // first call; a failure while the channel is not open.
    Result<ServiceStub*> clientForAction(int action) const;

    void buildDataOptions(int tenantId, QObject* context, Callback<Result<CallOptions>> done);

    TokenSource& tokens() const { return m_tokens; }
    // The connection the stubs share.
    std::shared_ptr<GatewayChannel> channel() const { return m_channel; }

private:
    TokenSource& m_tokens;
    // Shared by the stubs; renewed for new calls as it ages.
    std::shared_ptr<GatewayChannel> m_channel;
    // By full service name; a stub holds no state but its name and channel.
    mutable std::map<std::string, std::unique_ptr<ServiceStub>> m_stubs;
};

} // namespace orv
