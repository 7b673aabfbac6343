#pragma once

#include <QObject>
#include <QPointer>

#include "core/scope/provider.h"
#include "core/utils/result.h"

namespace orv {

class AppScope;
class AuthRepository;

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
    explicit FailedLoadRetry(AppScope& scope, QObject* parent = nullptr);

    // After the current event, the failures without the server's answer
    // that came before the trigger.
    void retry(Moment trigger);
    // After the current event, whatever failed and why: the user asked.
    void retryNow();
    // Runs the loads again (as retry()) whenever the sign-in client stored
    // a renewed token pair, and when its wait after a failed refresh ends.
    void followSession(AuthRepository& auth);

private:
    QPointer<AppScope> m_scope;
};

extern const Provider<FailedLoadRetry> failedLoadRetryProvider;

} // namespace orv
