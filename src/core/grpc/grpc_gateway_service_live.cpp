// The live stream of the gateway service: heartbeats, watchdog, reconnects
// and the hand-over of pushed changes.

#include <QDateTime>

#include "core/grpc/grpc_gateway_service.h"
#include "core/logging/app_logger.h"
#include "core/time/app_clock.h"

namespace orv {

namespace {

const QString kSource = QStringLiteral("GrpcGatewayServcie");

LogOptions systemLog(const char* operation) {
    return {.source = kSource + QLatin1Char('/') + QLatin1String(operation),
            .sourceType = LogSourceType::system};
}

ErrorLogOptions systemError(const char* operation, const QString& error) {
    return {.source = kSource + QLatin1Char('/') + QLatin1String(operation),
            .error = error,
            .sourceType = LogSourceType::system};
}

// The message goes in last, so a "%1" inside the server's text is never taken for a placeholder.
QString statusText(const grpc::Status& status) {
    return QStringLiteral("gRPC %1: %2")
        .arg(int(status.error_code()))
        .arg(QString::fromStdString(status.error_message()));
}

// "H:MM:SS.ffffff", as the timeout warning reads.
QString elapsedText(AppDuration d) {
    // Hours are not padded. For example 3725000042 µs are 3725 whole seconds, that is 1 h, 2 min
    // and 5 s, with 42 µs left: "1:02:05.000042".
    const qint64 us = d.count();
    const qint64 secondsTotal = us / 1'000'000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(secondsTotal / 3600)
        .arg((secondsTotal / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(secondsTotal % 60, 2, 10, QLatin1Char('0'))
        .arg(us % 1'000'000, 6, 10, QLatin1Char('0'));
}

} // namespace

communicator::ProtoCommand GrpcGatewayService::systemMessage(communicator::ProtoSystemAction action,
                                                             AppInstant now) {
    // The pattern ends at milliseconds, so microseconds are appended as three more digits, and
    // only when there are any: 123 ms and 45 µs give ".123045Z", 123 ms alone give ".123Z".
    QString stamp = now.toUtc().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    if (const int micros = now.microsecondOfMillisecond(); micros != 0)
        stamp += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    stamp += QLatin1Char('Z');
    communicator::ProtoCommand command;
    communicator::ProtoMeta* meta = command.mutable_meta();
    meta->set_system_action(action);
    (*meta->mutable_fields())["timestamp"] = stamp.toStdString();
    return command;
}

void GrpcGatewayService::emitStatus(GatewayConnectionStatus status) {
    if (!m_disposed)
        emit statusChanged(status);
}

// Once a call is opened, done waits for the server's first message or a failure, and finishStart
// answers it. When the service is disposed, live or already starting, done gets ok without a new
// call, so ok alone does not prove a running stream.
void GrpcGatewayService::startLiveStream(bool isAppColdStart, QObject* context, Callback<Status> done) {
    QPointer<QObject> guard(context);
    if (m_disposed || m_liveActive || m_liveStarting) {
        deliver<Status>(guard, std::move(done), Status::ok({}));
        return;
    }
    // Set before the options are built, so that a second start in the meantime opens no second
    // call.
    m_liveStarting = true;
    m_startWaiters.emplace_back(guard, std::move(done));

    if (!m_liveClient.communicatorLiveClient()) {
        AppLogger::info(QStringLiteral("LiveClient nicht initialisiert – rufe init()..."));
        if (Status init = m_liveClient.ensureInitialized(); !init) {
            finishStart(init);
            return;
        }
    }
    emitStatus(GatewayConnectionStatus::connecting);
    AppLogger::info(QStringLiteral("[GrpcGatewayService] Starte LiveStream"));

    m_liveClient.buildLiveOptions(isAppColdStart ? QStringLiteral("1") : QStringLiteral("0"), this,
                                  [this](Result<CallOptions> options) {
                                      // Disposed while the options were being built: the waiters
                                      // are already cleared, so nobody is left to answer.
                                      if (m_disposed) {
                                          m_liveStarting = false;
                                          return;
                                      }
                                      if (!options) {
                                          finishStart(Status::fail(options.failure()));
                                          return;
                                      }
                                      openLiveCall(options.value());
                                  });
}

void GrpcGatewayService::openLiveCall(const CallOptions& options) {
    if (m_liveCall)
        m_liveCall->cancel();
    // Each call's handlers carry their own number. When call 5 replaces call 4, a late message or
    // end of call 4 no longer matches and is ignored; otherwise the old call's cancellation would
    // look like a failure of the new one.
    const quint64 generation = ++m_liveGeneration;
    auto stub = m_liveClient.communicatorLiveClient();
    QPointer<QObject> self(this);
    m_liveCall = LiveCall::open(
        m_tracker, self, options, *stub.value(),
        LiveCall::Handlers{[this, generation](communicator::ProtoCommand envelope) {
                               onLiveEnvelope(generation, std::move(envelope));
                           },
                           [this, generation] {
                               if (generation != m_liveGeneration || m_disposed)
                                   return;
                               AppLogger::warning(QStringLiteral(
                                   "[GrpcGatewayService] Unlesbare Nachricht im LiveStream übersprungen"));
                               // Even an unreadable message shows that the server answers, so it
                               // completes a pending start.
                               onLiveFirstAnswer();
                           },
                           [this, generation](grpc::Status status) { onLiveDone(generation, status); }});
    m_callStartedAt = AppClock::current().now();
    startHeartbeat();
    m_watchdogTimer.start(m_timings.watchdogInterval);
}

// Called for every message, but it acts only while a start is pending. m_liveActive is set before
// finishStart because a waiting reconnect attempt reads it to tell success from failure.
void GrpcGatewayService::onLiveFirstAnswer() {
    if (!m_liveStarting)
        return;
    m_liveActive = true;
    finishStart(Status::ok({}));
}

// Ends a start either way and answers its waiters. A failure does not begin a reconnect loop here:
// onLiveDone does that through afterLiveFailure.
void GrpcGatewayService::finishStart(const Status& outcome) {
    m_liveStarting = false;
    if (!outcome) {
        stopHeartbeat(false);
        m_watchdogTimer.stop();
        emitStatus(GatewayConnectionStatus::offline);
        AppLogger::error(QStringLiteral("[GrpcGatewayService] Start fehlgeschlagen"),
                         {.error = outcome.errorMessage()});
        m_liveActive = false;
    }
    // The list is emptied before the callbacks run, since one of them may call startLiveStream and
    // append to it.
    auto waiters = std::exchange(m_startWaiters, {});
    for (auto& [guard, done] : waiters) {
        if (guard)
            done(outcome);
    }
}

void GrpcGatewayService::onLiveEnvelope(quint64 generation, communicator::ProtoCommand envelope) {
    if (generation != m_liveGeneration || m_disposed)
        return;
    // Runs for any kind of message, so a push that comes before the first heartbeat also completes
    // the start. The status turns to connected only with a heartbeat.
    onLiveFirstAnswer();
    const bool heartbeat =
        envelope.has_meta() && envelope.meta().system_action() == communicator::SYSTEM_ACTION_HEARTBEAT;
    if (heartbeat) {
        m_lastHeartbeat = AppClock::current().now();
        emit heartbeatReceived();
        emitStatus(GatewayConnectionStatus::connected);
        return;
    }
    if (!m_messageHandler)
        return;
    // A module that fails on one push must not end push handling.
    try {
        m_messageHandler(envelope.action(), envelope);
    } catch (const std::exception& e) {
        AppLogger::error(
            QStringLiteral("[GrpcGatewayService] Verarbeitung einer Push-Nachricht fehlgeschlagen"),
            {.error = QString::fromUtf8(e.what()),
             .data = {
                 {"action", QString::fromStdString(communicator::ProtoAction_Name(envelope.action()))}}});
    }
}

void GrpcGatewayService::onLiveDone(quint64 generation, const grpc::Status& status) {
    if (generation != m_liveGeneration || m_disposed)
        return;
    m_liveCall.reset();
    if (m_liveStarting) {
        // Whether a loop runs is decided before the start's callers hear of
        // the failure: the loop's last attempt ends the loop there.
        const bool loopRunning = m_reconnecting;
        finishStart(Status::fail(statusText(status), int(status.error_code())));
        // The value from before finishStart counts. If the last attempt has just given up,
        // m_reconnecting is false by now, and reading it here would begin a whole new loop.
        afterLiveFailure(status, loopRunning);
        return;
    }
    stopHeartbeat(false);
    m_watchdogTimer.stop();
    emitStatus(GatewayConnectionStatus::offline);
    m_liveActive = false;
    if (status.ok())
        AppLogger::info(QStringLiteral("[GrpcGatewayService] Stream beendet."));
    else
        AppLogger::error(QStringLiteral("[GrpcGatewayService] Stream-Fehler: ") + statusText(status),
                         {.error = statusText(status)});
    // An end with status ok is followed by a reconnect as well.
    afterLiveFailure(status, false);
}

// A refused token is refreshed before a loop begins; any other failure goes to the loop directly.
// loopHandles says that the failed start belonged to a running loop, which schedules its own next
// attempt.
void GrpcGatewayService::afterLiveFailure(const grpc::Status& status, bool loopHandles) {
    // While a reconnect loop runs, a failed start is one of its attempts.
    if (status.error_code() != grpc::StatusCode::UNAUTHENTICATED) {
        if (!loopHandles)
            beginReconnectLoop();
        return;
    }
    AppLogger::info(QStringLiteral("[GrpcGatewayService] Token abgelaufen – versuche Refresh..."));
    m_liveClient.tokens().tryRefresh(this, [this, loopHandles](bool refreshed) {
        if (m_disposed)
            return;
        if (!refreshed) {
            AppLogger::error(QStringLiteral("[GrpcGatewayService] Token-Refresh fehlgeschlagen."));
            // A failed refresh ends a running loop too: a scheduled attempt is stopped, and one
            // under way finds m_reconnecting false when it is answered.
            m_reconnecting = false;
            m_reconnectTimer.stop();
            return;
        }
        AppLogger::info(QStringLiteral("[GrpcGatewayService] Token erneuert. Reconnect..."));
        if (!loopHandles)
            beginReconnectLoop();
    });
}

void GrpcGatewayService::beginReconnectLoop() {
    if (m_reconnecting || m_disposed)
        return;
    m_reconnecting = true;
    m_reconnectAttempt = 0;
    AppLogger::info(QStringLiteral("[GrpcGatewayService] Versuche Reconnect..."),
                    systemLog("_handleReconnect"));
    nextReconnectAttempt();
}

// One round of the loop: it waits, starts the stream and, if that fails, calls itself for the next
// round. Clearing m_reconnecting ends the loop at whichever step comes next.
void GrpcGatewayService::nextReconnectAttempt() {
    if (m_disposed || !m_reconnecting)
        return;
    if (m_reconnectAttempt >= m_timings.reconnectAttempts) {
        AppLogger::error(QStringLiteral("[GrpcGatewayService] Reconnect aufgegeben nach %1 Versuchen.")
                             .arg(m_timings.reconnectAttempts),
                         systemError("_handleReconnect", QString()));
        m_reconnecting = false;
        return;
    }
    ++m_reconnectAttempt;
    // A stream still marked live would make startLiveStream answer ok without opening a call.
    m_liveActive = false;
    // Drops the previous round's handler; otherwise one timeout would run the handlers of the
    // earlier rounds as well.
    m_reconnectTimer.disconnect();
    connect(&m_reconnectTimer, &QTimer::timeout, this, [this] {
        if (m_disposed || !m_reconnecting)
            return;
        startLiveStream(false, this, [this](Status outcome) {
            if (!m_reconnecting)
                return;
            // Both are needed: startLiveStream also answers ok when another start is still
            // pending. m_liveActive is false then, and the round counts as used up.
            if (outcome && m_liveActive) {
                AppLogger::info(QStringLiteral("[GrpcGatewayService] Reconnect erfolgreich."),
                                systemLog("_handleReconnect"));
                m_reconnecting = false;
                return;
            }
            if (!outcome)
                AppLogger::error(QStringLiteral("[GrpcGatewayService] Reconnect fehlgeschlagen"),
                                 systemError("_handleReconnect", outcome.errorMessage()));
            nextReconnectAttempt();
        });
    });
    // The pause grows with the attempt: a step of 2 s would give pauses of 2, 4 and 6 s.
    m_reconnectTimer.start(m_timings.reconnectStep * m_reconnectAttempt);
}

void GrpcGatewayService::startHeartbeat() {
    m_heartbeatTimer.stop();
    sendHeartbeat();
    m_heartbeatTimer.start(m_timings.heartbeatInterval);
}

// dispose asks for the notice, which needs the call still open; the failure paths skip it.
void GrpcGatewayService::stopHeartbeat(bool sendInactiveNotice) {
    if (sendInactiveNotice && m_liveCall && m_liveCall->isOpen()) {
        m_liveCall->sendLastAndWait(
            systemMessage(communicator::SYSTEM_ACTION_INACTIVE, AppClock::current().now()),
            m_timings.inactiveNoticeWait);
    }
    m_heartbeatTimer.stop();
}

void GrpcGatewayService::sendHeartbeat() {
    send(systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, AppClock::current().now()));
}

// A message that cannot go out is logged and dropped; it is not kept for the next call.
void GrpcGatewayService::send(const communicator::ProtoCommand& command) {
    if (m_disposed || !m_liveCall || !m_liveCall->send(command))
        AppLogger::info(QStringLiteral("[GrpcGatewayService] Drop message: controller closed"),
                        systemLog("send"));
}

void GrpcGatewayService::watchdogTick() {
    if (m_disposed || !m_lastHeartbeat)
        return;
    // Measured from the later of the last heartbeat and the start of the
    // current call, so a new call gets the whole limit for its first one.
    const AppInstant reference = std::max(*m_lastHeartbeat, m_callStartedAt);
    // With a limit of 30 s, a last heartbeat at 12:00:00 and a call started at 12:05:00, a check
    // at 12:05:10 finds 10 s and lets the call run. On a timeout the warning counts from the last
    // heartbeat, so it can show a longer time than the one compared here.
    const AppDuration elapsed = AppClock::current().now() - reference;
    if (elapsed <= m_timings.heartbeatTimeout)
        return;
    AppLogger::warning(QStringLiteral("[GrpcGatewayService] Heartbeat Timeout: ") +
                       elapsedText(AppClock::current().now() - *m_lastHeartbeat));
    stopHeartbeat(false);
    emitStatus(GatewayConnectionStatus::connecting);
    // Lets startLiveStream through; openLiveCall then cancels the silent call and starts the
    // heartbeats again. A start already pending is left to finish.
    m_liveActive = false;
    if (!m_liveStarting)
        startLiveStream(false, this, [](Status) {});
}

// The notice goes out while the call is still open, and m_disposed is set before the cancel so
// that handlers running after it return early. Callers still waiting for a start are dropped
// without an answer. A second call does nothing.
void GrpcGatewayService::dispose() {
    if (m_disposed)
        return;
    AppLogger::info(QStringLiteral("[GrpcGatewayService] dispose() – Cleaning up resources"),
                    systemLog("dispose"));
    m_watchdogTimer.stop();
    m_reconnectTimer.stop();
    stopHeartbeat(true);
    m_disposed = true;
    if (m_liveCall) {
        m_liveCall->cancel();
        m_liveCall.reset();
    }
    m_liveActive = false;
    m_liveStarting = false;
    m_reconnecting = false;
    m_startWaiters.clear();
}

} // namespace orv
