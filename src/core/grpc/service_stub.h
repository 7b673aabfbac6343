#pragma once

#include <memory>
#include <string>

#include <grpcpp/channel.h>
#include <grpcpp/generic/generic_stub.h>

#include "core/grpc/grpc_channel_factory.h"
#include "core/time/app_instant.h"
#include "core/utils/result.h"

namespace orv {

// One client object's connection to the gateway. It is replaced for new
// calls once it is older than the endpoint's connection lifetime (measured
// on the application clock); a call holds the stub it started on, and with
// it the old channel, until it ends. UI thread only.
class GatewayChannel {
public:
    explicit GatewayChannel(GatewayEndpoint endpoint) : m_endpoint(std::move(endpoint)) {}

    // Opens the channel unless it is open.
    Status open();
    bool isOpen() const { return m_stub != nullptr; }

    // The stub for a new call, on a channel within its lifetime.
    std::shared_ptr<grpc::GenericStub> stubForCall();

    // Lets the channel try to connect at once rather than after gRPC's
    // growing pause between attempts (the live stream's reconnects).
    void reconnectNow();
    // Whether calls on the channel fail at once because its last attempt
    // to connect failed and gRPC sits out its pause before the next.
    bool isFailing() const;
    // Whether the channel has its connection.
    bool isReady() const;

private:
    GatewayEndpoint m_endpoint;
    std::shared_ptr<grpc::Channel> m_channel;
    std::shared_ptr<grpc::GenericStub> m_stub;
    AppInstant m_openedAt;
};

// One service of the gateway ("communicator.CommunicatorCore",
// "clientlog.CommunicatorClientLog" …) on a channel. Calls go through the
// generic stub with raw bytes, so the answers are decoded by our own code:
// a damaged answer is then a failed call, never a half-filled message
// reported as success.
class ServiceStub {
public:
    ServiceStub(std::shared_ptr<GatewayChannel> channel, std::string serviceName)
        : m_channel(std::move(channel)), m_serviceName(std::move(serviceName)) {}

    // "/communicator.CommunicatorCore/Query" and the like.
    std::string methodPath(const char* method) const { return "/" + m_serviceName + "/" + method; }
    // The stub a new call starts on; the call keeps it until it ends.
    std::shared_ptr<grpc::GenericStub> stubForCall() const { return m_channel->stubForCall(); }
    const std::string& serviceName() const { return m_serviceName; }

private:
    std::shared_ptr<GatewayChannel> m_channel;
    std::string m_serviceName;
};

// A channel of its own with the stub of one service on it, made on first
// use (the live and the log client each hold one).
class OwnChannelService {
public:
    OwnChannelService(GatewayEndpoint endpoint, std::string serviceName)
        : m_channel(std::make_shared<GatewayChannel>(std::move(endpoint))),
          m_serviceName(std::move(serviceName)) {}

    // Creates channel and stub unless they exist.
    Status init();
    // The stub, or the failure naming it as not initialised.
    Result<ServiceStub*> stub(const QString& notInitialised) const;
    bool isInitialized() const { return m_stub != nullptr; }
    GatewayChannel& channel() const { return *m_channel; }
    std::shared_ptr<GatewayChannel> sharedChannel() const { return m_channel; }

private:
    std::shared_ptr<GatewayChannel> m_channel;
    std::string m_serviceName;
    std::unique_ptr<ServiceStub> m_stub;
};

} // namespace orv
