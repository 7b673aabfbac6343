#pragma once

#include <QObject>
#include <QPointer>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"

namespace orv {

class AppScope;
class AuthRepository;
class GrpcGatewayService;

// Runs the loads of the signed-in life that ended in a failure again, once
// calls have ended without the server's answer since it last did (the
// server out of reach, no answer in time, the token refused and not
// renewed): when the connection to the gateway returns, when the session
// is back (a new token pair was stored) or may be (the sign-in client's
// wait after a failed refresh ended), and when a module tab is shown.
// A screen keeps the holder it read, so without this a load that failed
// that way would keep its failure. A failed load's view asks for a run at
// once (retryNow).
class FailedLoadRetry : public QObject {
    Q_OBJECT

public:
    FailedLoadRetry(AppScope& scope, GrpcGatewayService& gateway, QObject* parent = nullptr);

    // After the current event; nothing when no call ended without the
    // server's answer since the last run.
    void retry();
    // After the current event, whatever failed and why (an answer that could
    // not be read too): the user asked.
    void retryNow();
    // Runs the loads again (as retry()) whenever the sign-in client stored
    // a renewed token pair, and when its wait after a failed refresh ends.
    void followSession(AuthRepository& auth);

private:
    void runLater(Rebuild who);

    QPointer<AppScope> m_scope;
    QPointer<GrpcGatewayService> m_gateway;
    int m_seen = 0;
};

extern const Provider<FailedLoadRetry> failedLoadRetryProvider;

} // namespace orv
