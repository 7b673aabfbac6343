#pragma once

#include <memory>
#include <string>

#include <grpcpp/channel.h>
#include <grpcpp/generic/generic_stub.h>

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

} // namespace orv
