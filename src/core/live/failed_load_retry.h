#pragma once

#include <chrono>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "core/scope/app_scope.h"
#include "core/scope/provider.h"
#include "core/utils/result.h"

namespace orv {

class AppScope;
class AuthRepository;
class GatewayLiveStream;
class GrpcGatewayService;

// Runs the loads of the signed-in life that ended without the server's
// answer (the server out of reach, no answer in time, the token refused
// and not renewed) again once their cause may be gone: when the connection
// to the gateway returns, when the session is back (a new token pair was
// stored) or may be (the sign-in client's wait after a failed refresh
// ended), and when a module tab is shown. A screen keeps the holder it
// read, so without this a load that failed that way would keep its
// failure. Each trigger carries the moment it happened and runs only what
// failed before it: the work it sets off runs later, and a load that failed
// in between has not seen the cause go. A failed load's view asks for a
// run at once (retryNow).
class FailedLoadRetry : public QObject {
    Q_OBJECT

public:
    FailedLoadRetry(AppScope& scope, GrpcGatewayService& gateway, QObject* parent = nullptr);

    // After the current event, the failures without the server's answer
    // that came before the trigger.
    void retry(Moment trigger);
    // After the current event, whatever failed and why (an answer that could
    // not be read too): the user asked.
    void retryNow();
    // Runs the loads again (as retry()) whenever the sign-in client stored
    // a renewed token pair, and when its wait after a failed refresh ends.
    void followSession(AuthRepository& auth);
    // While the live stream stays connected, a load that found the server
    // out of reach has no return of the connection to wait for: the loads
    // run again (as retry()) after a short pause, twice as long at each
    // such failure in a row, up to maxPause; a change of the connection
    // starts the pauses anew.
    void followConnection(GatewayLiveStream& stream);
    void setPauses(std::chrono::milliseconds first, std::chrono::milliseconds max);

private:
    void failedWhileConnected(FailureCause cause);

    QPointer<AppScope> m_scope;
    bool m_connected = false;
    std::chrono::milliseconds m_firstPause{2000};
    std::chrono::milliseconds m_maxPause{30000};
    std::chrono::milliseconds m_pause{2000};
    QTimer m_pauseTimer;
};

extern const Provider<FailedLoadRetry> failedLoadRetryProvider;

} // namespace orv
