#pragma once

#include <QPointer>

#include "core/scope/provider.h"

namespace orv {

class AppScope;
class GrpcGatewayService;

// Runs the loads of the signed-in life that ended in a failure again, once
// calls have failed for a transport reason since it last did: when the
// connection to the gateway returns, and when a module tab is shown. A
// screen keeps the holder it read, so without this a load that failed
// while the server was out of reach would keep its failure.
class FailedLoadRetry {
public:
    FailedLoadRetry(AppScope& scope, GrpcGatewayService& gateway);

    // After the current event; nothing when no call failed for a transport
    // reason since the last run.
    void retry();

private:
    QPointer<AppScope> m_scope;
    QPointer<GrpcGatewayService> m_gateway;
    int m_seen = 0;
};

extern const Provider<FailedLoadRetry> failedLoadRetryProvider;

} // namespace orv
