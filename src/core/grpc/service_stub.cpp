#include "core/grpc/service_stub.h"

namespace orv {

Status OwnChannelService::init() {
    if (m_channel && m_stub)
        return Status::ok({});
    auto channel = GrpcChannelFactory::create(m_endpoint);
    if (!channel)
        return Status::fail(channel.failure());
    m_channel = channel.value();
    m_stub = std::make_unique<ServiceStub>(std::make_shared<grpc::GenericStub>(m_channel), m_serviceName);
    return Status::ok({});
}

Result<ServiceStub*> OwnChannelService::stub(const QString& notInitialised) const {
    if (!m_stub)
        return Result<ServiceStub*>::fail(notInitialised);
    return Result<ServiceStub*>::ok(m_stub.get());
}

} // namespace orv
