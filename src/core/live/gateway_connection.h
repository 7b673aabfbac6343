#pragma once

#include <QObject>

#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/utils/result.h"

namespace orv {

class AuthNotifier;
class GatewayLiveStream;
class GrpcGatewayService;

// Opens the gateway for the signed-in user: initialises the clients and
// starts the live stream as the first start after sign-in. Before the first
// open() the state is idle (no value, not loading).
class GatewayConnection : public Notifier<std::optional<AsyncValue<Unit>>> {
    Q_OBJECT

public:
    GatewayConnection(AuthNotifier& auth, GrpcGatewayService& gateway, GatewayLiveStream& liveStream,
                      QObject* parent = nullptr);

    // Does nothing unless the user is signed in.
    void open();

private:
    AuthNotifier& m_auth;
    GrpcGatewayService& m_gateway;
    GatewayLiveStream& m_liveStream;
};

extern const Provider<GatewayConnection> gatewayConnectionProvider;

} // namespace orv
