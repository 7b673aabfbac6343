#pragma once

#include <memory>
#include <string>

#include <grpcpp/channel.h>
#include <grpcpp/generic/generic_stub.h>

#include "core/grpc/grpc_channel_factory.h"
#include "core/utils/result.h"

namespace orv {

// One service of the gateway ("communicator.CommunicatorCore",
// "clientlog.CommunicatorClientLog" …) on a channel. Calls go through the generic stub with raw bytes, so the
// answers are decoded by our own code: a damaged answer is then a failed
// call, never a half-filled message reported as success.
class ServiceStub {
public:
    ServiceStub(std::shared_ptr<grpc::GenericStub> stub, std::string serviceName)
        : m_stub(std::move(stub)), m_serviceName(std::move(serviceName)) {}

    // "/communicator.CommunicatorCore/Query" and the like.
    std::string methodPath(const char* method) const { return "/" + m_serviceName + "/" + method; }
    grpc::GenericStub& generic() const { return *m_stub; }
    const std::string& serviceName() const { return m_serviceName; }

private:
    std::shared_ptr<grpc::GenericStub> m_stub;
    std::string m_serviceName;
};

// A channel of its own with the stub of one service on it, made on first
// use (the live and the log client each hold one).
class OwnChannelService {
public:
    OwnChannelService(GatewayEndpoint endpoint, std::string serviceName)
        : m_endpoint(std::move(endpoint)), m_serviceName(std::move(serviceName)) {}

    // Creates channel and stub unless they exist.
    Status init();
    // The stub, or the failure naming it as not initialised.
    Result<ServiceStub*> stub(const QString& notInitialised) const;
    bool isInitialized() const { return m_stub != nullptr; }

private:
    GatewayEndpoint m_endpoint;
    std::string m_serviceName;
    std::shared_ptr<grpc::Channel> m_channel;
    std::unique_ptr<ServiceStub> m_stub;
};

} // namespace orv
