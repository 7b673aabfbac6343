/*
 * Opens the gateway channel on demand and swaps it when a new call finds it past its lifetime. Age
 * is checked only when a stub is asked for; no timer runs. A service has to pass init() before it
 * hands out its stub.
 */
#include "core/grpc/service_stub.h"

#include "core/time/app_clock.h"

namespace orv {

Status GatewayChannel::open() {
    if (m_stub)
        return Status::ok({});
    auto channel = GrpcChannelFactory::create(m_endpoint);
    if (!channel)
        return Status::fail(channel.failure());
    m_channel = channel.value();
    m_stub = std::make_shared<grpc::GenericStub>(m_channel);
    m_openedAt = AppClock::current().now();
    return Status::ok({});
}

std::shared_ptr<grpc::GenericStub> GatewayChannel::stubForCall() {
    if (m_stub && AppClock::current().now() - m_openedAt >= m_endpoint.connectionLifetime) {
        // The endpoint was good when the channel was first made; should a
        // new one fail anyway, the old one serves on.
        if (auto fresh = GrpcChannelFactory::create(m_endpoint)) {
            m_channel = fresh.value();
            m_stub = std::make_shared<grpc::GenericStub>(m_channel);
            // Set only on success: after a failed attempt the age stays over the limit, and the
            // next call tries again.
            m_openedAt = AppClock::current().now();
        }
    }
    return m_stub;
}

void GatewayChannel::reconnectNow() {
    if (m_channel)
        grpc::experimental::ChannelResetConnectionBackoff(m_channel.get());
}

bool GatewayChannel::isFailing() const {
    // Passing false only reads the state; true would also make an idle channel start connecting.
    return m_channel && m_channel->GetState(false) == GRPC_CHANNEL_TRANSIENT_FAILURE;
}

bool GatewayChannel::isReady() const {
    return m_channel && m_channel->GetState(false) == GRPC_CHANNEL_READY;
}

Status OwnChannelService::init() {
    if (m_stub)
        return Status::ok({});
    // A failed open leaves the stub unset, so init() can be called again.
    if (Status opened = m_channel->open(); !opened)
        return opened;
    m_stub = std::make_unique<ServiceStub>(m_channel, m_serviceName);
    return Status::ok({});
}

Result<ServiceStub*> OwnChannelService::stub(const QString& notInitialised) const {
    if (!m_stub)
        return Result<ServiceStub*>::fail(notInitialised);
    // The pointer is borrowed and valid only as long as this object.
    return Result<ServiceStub*>::ok(m_stub.get());
}

} // namespace orv
