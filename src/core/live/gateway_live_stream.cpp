/*
 * Keeps one long-lived gRPC call to the gateway running and turns its events into a connection
 * status. A start runs from beginStart() through the asynchronous call options to openLiveCall();
 * the first incoming message completes it in onFirstAnswer(), while silence, an early end or
 * missing options lead to failStart(). Failures with a call behind them pass through
 * afterLiveFailure(), which renews a refused token if needed and feeds the reconnect loop. The
 * active and starting flags are shared by these paths, and two counters, one for starts and one
 * for calls, let late callbacks be recognised and dropped. After dispose() no start is accepted.
 */
#include "core/live/gateway_live_stream.h"

#include <algorithm>

#include <QDateTime>

#include "core/grpc/grpc_gateway_service.h"
#include "core/logging/app_logger.h"
#include "core/time/app_clock.h"

namespace orv {

namespace {

// The log texts keep the name the gateway's live stream has always logged
// under, so that filters on the collected logs still find them.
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

QString statusText(const grpc::Status& status) {
    return statusFailure(status).message;
}

// "H:MM:SS.ffffff", as the timeout warning reads.
QString elapsedText(AppDuration d) {
    // The count is in microseconds and is split by division and remainder: 7,250,000 gives 7
    // seconds and 250,000 microseconds, so the text reads 0:00:07.250000. Hours are not padded and
    // do not wrap at 24.
    const qint64 us = d.count();
    const qint64 secondsTotal = us / 1'000'000;
    return QStringLiteral("%1:%2:%3.%4")
        .arg(secondsTotal / 3600)
        .arg((secondsTotal / 60) % 60, 2, 10, QLatin1Char('0'))
        .arg(secondsTotal % 60, 2, 10, QLatin1Char('0'))
        .arg(us % 1'000'000, 6, 10, QLatin1Char('0'));
}

AppInstant now() {
    return AppClock::current().now();
}

} // namespace

communicator::ProtoCommand GatewayLiveStream::systemMessage(communicator::ProtoSystemAction action,
                                                            AppInstant now) {
    // Milliseconds are always written, microseconds only when they are not zero: a second of
    // 12.345 ends in "12.345Z", and with 67 further microseconds in "12.345067Z". The padding to
    // three digits keeps 67 from reading as 670.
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

GatewayLiveStream::GatewayLiveStream(GrpcLiveClient& liveClient, QObject* parent)
    : QObject(parent), m_liveClient(liveClient) {
    connect(&m_watchdogTimer, &QTimer::timeout, this, &GatewayLiveStream::watchdogTick);
    // The start limit and the reconnect wait fire once each time they are started. The watchdog,
    // companion and connection timers repeat until something stops them.
    m_startLimitTimer.setSingleShot(true);
    connect(&m_startLimitTimer, &QTimer::timeout, this, &GatewayLiveStream::onStartSilent);
    m_reconnectTimer.setSingleShot(true);
    connect(&m_reconnectTimer, &QTimer::timeout, this, &GatewayLiveStream::reconnectAttempt);
    connect(&m_companionTimer, &QTimer::timeout, this, &GatewayLiveStream::companionTick);
    connect(&m_connectionTimer, &QTimer::timeout, this, &GatewayLiveStream::sendFirstHeartbeatWhenConnected);
}

GatewayLiveStream::~GatewayLiveStream() {
    dispose();
}

Status GatewayLiveStream::initialize() {
    return m_liveClient.ensureInitialized();
}

void GatewayLiveStream::attachTo(GrpcGatewayService& gateway) {
    gateway.setLiveStreamRestart(this, [this] { restartIfDown(); });
}

void GatewayLiveStream::emitStatus(GatewayConnectionStatus status) {
    if (m_disposed)
        return;
    // Any status but connected ends the wait for the companion channels, so a later
    // companionTick() cannot announce connected over it.
    if (status != GatewayConnectionStatus::connected)
        m_companionTimer.stop();
    // Worked out before m_lastStatus is overwritten. Going from offline to connected emits both
    // signals; connected after connected, as with each further heartbeat, emits only
    // statusChanged.
    const bool returned =
        status == GatewayConnectionStatus::connected && m_lastStatus != GatewayConnectionStatus::connected;
    m_lastStatus = status;
    emit statusChanged(status);
    if (returned)
        emit connectionReturned();
}

bool GatewayLiveStream::companionsFailing() const {
    // A channel that no longer exists counts as not failing, so a connection that was torn down
    // cannot hold the status at connecting.
    return std::any_of(m_companions.begin(), m_companions.end(), [](const std::weak_ptr<GatewayChannel>& c) {
        const std::shared_ptr<GatewayChannel> channel = c.lock();
        return channel && channel->isFailing();
    });
}

void GatewayLiveStream::reconnectCompanions() {
    for (const std::weak_ptr<GatewayChannel>& c : m_companions)
        if (const std::shared_ptr<GatewayChannel> channel = c.lock())
            channel->reconnectNow();
}

void GatewayLiveStream::confirmConnected() {
    if (m_companionTimer.isActive())
        return; // still waiting for the others; the check says when
    if (!companionsFailing()) {
        emitStatus(GatewayConnectionStatus::connected);
        return;
    }
    // The live call is back but data calls would still fail at once: they
    // try now, and the status waits for them.
    reconnectCompanions();
    emitStatus(GatewayConnectionStatus::connecting);
    // Must come after emitStatus(), which stops this very timer for a status other than connected.
    m_companionTimer.start(m_timings.companionCheck);
}

void GatewayLiveStream::companionTick() {
    // The wait is only meaningful while the live call is active; once it is down, the failure path
    // decides the status.
    if (m_disposed || !m_liveActive) {
        m_companionTimer.stop();
        return;
    }
    if (companionsFailing())
        return;
    m_companionTimer.stop();
    emitStatus(GatewayConnectionStatus::connected);
}

void GatewayLiveStream::restartIfDown() {
    // A waiting reconnect loop does not hold this back: the command starts a plain attempt at once
    // while the loop's timer stays armed. If the attempt gets an answer, onFirstAnswer() stops the
    // loop; if it fails, the loop carries on.
    if (m_liveActive || m_liveStarting || m_disposed)
        return;
    AppLogger::info(QStringLiteral("[GrpcGatewayService] command() → LiveStream tot, starte neu..."),
                    systemLog("command"));
    startLiveStream(false, this, [](Status) {});
}

void GatewayLiveStream::startLiveStream(bool isAppColdStart, QObject* context, Callback<Status> done) {
    QPointer<QObject> guard(context);
    if (m_disposed) {
        deliver<Status>(guard, std::move(done), Status::fail(QStringLiteral("LiveStream beendet")));
        return;
    }
    // A caller that arrives during a start gets ok without learning how that start ends. Only
    // callers queued in m_startWaiters receive the outcome.
    if (m_liveActive || m_liveStarting) {
        deliver<Status>(guard, std::move(done), Status::ok({}));
        return;
    }
    // Queued before beginStart(), because a failed initialisation calls failStart() within that
    // call, and failStart() reports to whoever is in the list by then.
    m_startWaiters.emplace_back(guard, std::move(done));
    beginStart(isAppColdStart, StartKind::plain);
}

void GatewayLiveStream::beginStart(bool isAppColdStart, StartKind kind) {
    m_liveStarting = true;
    m_startKind = kind;
    // Ties the options callback below to this start. If this start has failed and another has
    // begun before the options arrive, the numbers differ and the late options are dropped instead
    // of opening a second call.
    const quint64 serial = ++m_startSerial;
    if (!m_liveClient.communicatorLiveClient()) {
        AppLogger::info(QStringLiteral("LiveClient nicht initialisiert – rufe init()..."));
        if (Status init = m_liveClient.ensureInitialized(); !init) {
            failStart(init.failure(), std::nullopt);
            return;
        }
    }
    if (kind == StartKind::quiet) {
        AppLogger::info(QStringLiteral("[GrpcGatewayService] Starte LiveStream"),
                        systemLog("_handleReconnect"));
    } else {
        emitStatus(GatewayConnectionStatus::connecting);
        AppLogger::info(QStringLiteral("[GrpcGatewayService] Starte LiveStream"));
    }
    m_liveClient.buildLiveOptions(isAppColdStart ? QStringLiteral("1") : QStringLiteral("0"), this,
                                  [this, serial](Result<CallOptions> options) {
                                      if (m_disposed || !m_liveStarting || serial != m_startSerial)
                                          return;
                                      if (!options) {
                                          failStart(options.failure(), std::nullopt);
                                          return;
                                      }
                                      CallOptions callOptions = options.value();
                                      // A reconnect waits for the connection, bounded by the
                                      // start limit, so that a server that is back is reached
                                      // by this attempt rather than the next one.
                                      callOptions.waitForReady = m_startKind != StartKind::plain;
                                      openLiveCall(callOptions);
                                  });
}

void GatewayLiveStream::openLiveCall(const CallOptions& options) {
    // The previous call has to go before m_generation is raised and m_liveCall replaced. Handlers
    // of an older call carry a smaller generation and return without touching the new call's
    // state.
    dropCall();
    // Remembered so that, if the server refuses the call, afterLiveFailure() can name the token
    // this call really carried, even if a newer one exists by then.
    m_callBearer = options.bearerToken();
    const quint64 generation = ++m_generation;
    auto stub = m_liveClient.communicatorLiveClient();
    QPointer<QObject> self(this);
    m_liveCall = LiveCall::open(
        m_tracker, self, options, *stub.value(),
        LiveCall::Handlers{[this, generation](communicator::ProtoCommand envelope) {
                               onLiveEnvelope(generation, std::move(envelope));
                           },
                           [this, generation] {
                               if (generation != m_generation || m_disposed)
                                   return;
                               AppLogger::warning(QStringLiteral(
                                   "[GrpcGatewayService] Unlesbare Nachricht im LiveStream übersprungen"));
                               // An unreadable message still proves that the server answers, so it
                               // completes a start and ends the silent episode. It leaves
                               // m_lastHeartbeat alone, so it does not hold off the watchdog's
                               // heartbeat limit.
                               m_silenceReported = false;
                               onFirstAnswer();
                           },
                           [this, generation](grpc::Status status) { onLiveDone(generation, status); },
                           [this, generation] { onCallUp(generation); }});
    m_callStartedAt = now();
    // One heartbeat asks the server for its first answer; the others follow
    // once the call is up, so that a call that waits for the server does
    // not pile them up.
    sendFirstHeartbeatWhenConnected();
    // Armed only now, so the time spent on building the call options does not count against the
    // limit. onFirstAnswer(), failStart() and dispose() stop it.
    m_startLimitTimer.start(m_timings.startTimeout);
}

void GatewayLiveStream::sendFirstHeartbeatWhenConnected() {
    // Written before the connection is up, the heartbeat would wait in the
    // call and reach the server with the time the call was opened (seconds
    // old after an outage): it is written, and stamped, once it can leave.
    if (m_disposed || !m_liveCall) {
        m_connectionTimer.stop();
        return;
    }
    if (!m_liveClient.isConnected()) {
        // Each tick of the connection timer comes back here until the connection is up. The check
        // keeps a running timer from being started over.
        if (!m_connectionTimer.isActive())
            m_connectionTimer.start(m_timings.connectionCheck);
        return;
    }
    m_connectionTimer.stop();
    sendHeartbeat();
}

void GatewayLiveStream::dropCall() {
    // Without a call there is nothing to write the first heartbeat on, so the polling for its
    // connection ends too.
    m_connectionTimer.stop();
    if (m_liveCall) {
        m_liveCall->cancel();
        m_liveCall.reset();
    }
}

void GatewayLiveStream::onFirstAnswer() {
    // Reached for each message of the current call, readable or not; the flag lets only the first
    // one complete the start. No status is emitted here: connected is announced through
    // confirmConnected(), which waits for a heartbeat.
    if (!m_liveStarting)
        return;
    m_liveStarting = false;
    m_liveActive = true;
    m_startLimitTimer.stop();
    // Gives the watchdog a fresh starting point, since m_lastHeartbeat may still date from an
    // earlier call.
    m_activeSince = now();
    m_watchdogTimer.start(m_timings.watchdogInterval);
    if (m_reconnecting) {
        AppLogger::info(QStringLiteral("[GrpcGatewayService] Reconnect erfolgreich."),
                        systemLog("_handleReconnect"));
        stopReconnectLoop();
    }
    deliverStartOutcome(Status::ok({}));
}

void GatewayLiveStream::deliverStartOutcome(const Status& outcome) {
    // The exchange empties the member before the first delivery, so a start requested meanwhile
    // queues into a fresh list and cannot disturb this loop.
    for (auto& [guard, done] : std::exchange(m_startWaiters, {}))
        deliver<Status>(guard, std::move(done), outcome);
}

void GatewayLiveStream::failStart(const Failure& failure, const std::optional<grpc::Status>& callEnd) {
    // Copied first: the slots run by emitStatus() may request another start, and beginStart()
    // would overwrite m_startKind before the checks below.
    const StartKind kind = m_startKind;
    m_liveStarting = false;
    m_liveActive = false;
    m_startLimitTimer.stop();
    m_watchdogTimer.stop();
    dropCall();
    if (kind != StartKind::quiet) {
        emitStatus(GatewayConnectionStatus::offline);
        AppLogger::error(QStringLiteral("[GrpcGatewayService] Start fehlgeschlagen"),
                         {.error = failure.message});
    }
    if (kind == StartKind::loop)
        AppLogger::error(QStringLiteral("[GrpcGatewayService] Reconnect fehlgeschlagen"),
                         systemError("_handleReconnect", failure.message));
    deliverStartOutcome(Status::fail(failure));
    // An attempt of the loop goes on to the loop's next step even when no call was opened; UNKNOWN
    // then stands for the missing call status and asks for no token renewal. A plain start begins
    // the loop only when a call was opened, so a failed initialisation or failed options do not
    // begin one.
    if (kind != StartKind::plain)
        afterLiveFailure(callEnd.value_or(grpc::Status(grpc::StatusCode::UNKNOWN, "")), true);
    else if (callEnd)
        afterLiveFailure(*callEnd, false);
}

void GatewayLiveStream::onLiveEnvelope(quint64 generation, communicator::ProtoCommand envelope) {
    if (generation != m_generation || m_disposed)
        return;
    m_silenceReported = false;
    // Comes before the heartbeat branch because any envelope completes a start, and because
    // confirmConnected() may start the companion check, which gives up at its first tick unless
    // m_liveActive is set.
    onFirstAnswer();
    const bool heartbeat =
        envelope.has_meta() && envelope.meta().system_action() == communicator::SYSTEM_ACTION_HEARTBEAT;
    if (heartbeat) {
        m_lastHeartbeat = now();
        emit heartbeatReceived();
        confirmConnected();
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

void GatewayLiveStream::onLiveDone(quint64 generation, const grpc::Status& status) {
    if (generation != m_generation || m_disposed)
        return;
    // The call has ended by itself, so its handle is released without a cancel.
    m_liveCall.reset();
    m_connectionTimer.stop();
    // An end before the first answer is a failed start. The status goes along so that a refused
    // token is recognised and renewed before the next attempt.
    if (m_liveStarting) {
        failStart(statusFailure(status), status);
        return;
    }
    m_watchdogTimer.stop();
    emitStatus(GatewayConnectionStatus::offline);
    m_liveActive = false;
    // An end without an error is only logged differently. It continues into afterLiveFailure()
    // like any other end, so the stream is opened again.
    if (status.ok())
        AppLogger::info(QStringLiteral("[GrpcGatewayService] Stream beendet."));
    else
        AppLogger::error(QStringLiteral("[GrpcGatewayService] Stream-Fehler: ") + statusText(status),
                         {.error = statusText(status)});
    afterLiveFailure(status, false);
}

void GatewayLiveStream::onStartSilent() {
    if (m_disposed || !m_liveStarting || !m_liveCall)
        return;
    const AppDuration waited = now() - m_callStartedAt;
    warnSilence(QStringLiteral("[GrpcGatewayService] Keine Antwort auf den LiveStream-Start nach ") +
                elapsedText(waited));
    // The call is given up; its own end, when it comes, is not reported.
    const grpc::Status silent(grpc::StatusCode::DEADLINE_EXCEEDED, "Keine Antwort vom Server");
    // The status is made here, not received. Its code is not UNAUTHENTICATED, so the failure leads
    // to a reconnect without a token renewal.
    failStart(statusFailure(silent), silent);
}

void GatewayLiveStream::warnSilence(const QString& message) {
    if (m_silenceReported)
        return;
    m_silenceReported = true;
    AppLogger::warning(message);
}

void GatewayLiveStream::afterLiveFailure(const grpc::Status& status, bool fromLoop) {
    // A failed attempt of the loop is followed by its next one; anything
    // else begins a loop unless one runs.
    auto next = [this, fromLoop] {
        if (fromLoop)
            scheduleReconnectAttempt();
        else
            beginReconnectLoop();
    };
    // Only a refused token needs work before the next attempt; every other code, OK included, goes
    // straight to the loop.
    if (status.error_code() != grpc::StatusCode::UNAUTHENTICATED) {
        next();
        return;
    }
    AppLogger::info(QStringLiteral("[GrpcGatewayService] Token abgelaufen – versuche Refresh..."));
    m_liveClient.tokens().renewRefused(m_callBearer, this, [this, next](bool refreshed) {
        if (m_disposed)
            return;
        if (!refreshed) {
            AppLogger::error(QStringLiteral("[GrpcGatewayService] Token-Refresh fehlgeschlagen."));
            // Without a new token further attempts would be refused as well, so the loop ends
            // here. The stream then stays down until someone starts it, for example through
            // restartIfDown().
            stopReconnectLoop();
            return;
        }
        AppLogger::info(QStringLiteral("[GrpcGatewayService] Token erneuert. Reconnect..."));
        next();
    });
}

void GatewayLiveStream::beginReconnectLoop() {
    // A plain start that fails while the loop is waiting also arrives here. Returning keeps the
    // loop's count and its armed timer as they are.
    if (m_reconnecting || m_disposed)
        return;
    m_reconnecting = true;
    m_givenUp = false;
    m_reconnectAttempt = 0;
    AppLogger::info(QStringLiteral("[GrpcGatewayService] Versuche Reconnect..."),
                    systemLog("_handleReconnect"));
    scheduleReconnectAttempt();
}

void GatewayLiveStream::scheduleReconnectAttempt() {
    if (m_disposed || !m_reconnecting)
        return;
    // At least one attempt is assumed. With a setting of 0 the loop would give up at count 0, and
    // each later wait would be 0 times the step, so attempts would follow one another without a
    // pause.
    const int attempts = std::max(1, m_timings.reconnectAttempts);
    if (!m_givenUp && m_reconnectAttempt >= attempts) {
        AppLogger::error(
            QStringLiteral("[GrpcGatewayService] Reconnect aufgegeben nach %1 Versuchen.").arg(attempts),
            systemError("_handleReconnect", QString()));
        m_givenUp = true;
    }
    // After the give-up every attempt waits as long as the last one did.
    if (!m_givenUp)
        ++m_reconnectAttempt;
    m_liveActive = false;
    // With the default step of 2 s and 5 attempts the waits are 2, 4, 6, 8 and 10 s. The sixth
    // call finds the count at 5, gives up and leaves it there, so each further wait is 10 s.
    m_reconnectTimer.start(m_timings.reconnectStep * m_reconnectAttempt);
}

void GatewayLiveStream::reconnectAttempt() {
    if (m_disposed || !m_reconnecting)
        return;
    // Before the give-up a skipped attempt still raises the count, so it uses up one of the
    // attempts and lengthens the next wait. If the running start succeeds, stopReconnectLoop()
    // cancels that wait.
    if (m_liveStarting) {
        // Another start runs; this attempt is skipped.
        scheduleReconnectAttempt();
        return;
    }
    // A server that came back is reached now, not after gRPC's own pause
    // between connection attempts, which grows far beyond our waits.
    m_liveClient.reconnectNow();
    reconnectCompanions();
    beginStart(false, m_givenUp ? StartKind::quiet : StartKind::loop);
}

void GatewayLiveStream::stopReconnectLoop() {
    // The attempt count is left as it is; beginReconnectLoop() sets it back to zero for the next
    // loop.
    m_reconnecting = false;
    m_givenUp = false;
    m_reconnectTimer.stop();
}

void GatewayLiveStream::onCallUp(quint64 generation) {
    // The message factory below runs off the UI thread, so it captures nothing and uses only a
    // static function and the clock. Keep it free of this object's members, which are used without
    // a lock.
    if (generation != m_generation || m_disposed || !m_liveCall)
        return;
    // The later beats leave from gRPC's threads: a view whose build holds
    // the UI thread for a second must not make the server see a gap.
    m_liveCall->keepBeating(m_timings.heartbeatInterval,
                            [] { return systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, now()); });
}

void GatewayLiveStream::sendHeartbeat() {
    send(systemMessage(communicator::SYSTEM_ACTION_HEARTBEAT, now()));
}

void GatewayLiveStream::send(const communicator::ProtoCommand& command) {
    // After dispose(), without a call, or when the call refuses the write, the message is lost.
    // Nothing is queued for the next call.
    if (m_disposed || !m_liveCall || !m_liveCall->send(command))
        AppLogger::info(QStringLiteral("[GrpcGatewayService] Drop message: controller closed"),
                        systemLog("send"));
}

void GatewayLiveStream::watchdogTick() {
    // m_lastHeartbeat is empty until the first heartbeat of this object's life, and before that
    // there is nothing to measure from.
    if (m_disposed || !m_liveActive || !m_lastHeartbeat)
        return;
    // Measured from the later of the last heartbeat and the moment the
    // current call answered, so a new call gets the whole limit.
    const AppInstant reference = std::max(*m_lastHeartbeat, m_activeSince);
    // With the default limit of 7 s, a last heartbeat at second 100 and a new call that answered
    // at second 130, the reference is 130. The call is left alone up to and including second 137,
    // and the next tick after that restarts it.
    if (now() - reference <= m_timings.heartbeatTimeout)
        return;
    warnSilence(QStringLiteral("[GrpcGatewayService] Heartbeat Timeout: ") +
                elapsedText(now() - *m_lastHeartbeat));
    m_watchdogTimer.stop();
    // Emitted while m_liveActive is still set, so a slot that asks for a start is told ok instead
    // of opening a second call next to the one begun below.
    emitStatus(GatewayConnectionStatus::connecting);
    m_liveActive = false;
    dropCall();
    // Called directly because no caller waits for this restart. Being a plain start, it begins the
    // reconnect loop if the new call fails.
    beginStart(false, StartKind::plain);
}

void GatewayLiveStream::dispose() {
    // The destructor comes here again after an explicit dispose(); the second run must do nothing.
    if (m_disposed)
        return;
    AppLogger::info(QStringLiteral("[GrpcGatewayService] dispose() – Cleaning up resources"),
                    systemLog("dispose"));
    m_watchdogTimer.stop();
    m_reconnectTimer.stop();
    m_startLimitTimer.stop();
    m_companionTimer.stop();
    m_connectionTimer.stop();
    // Set before the call is closed and the waiters are told: late callbacks then return at their
    // first check, and a start requested in response is refused.
    m_disposed = true;
    if (m_liveCall) {
        // The notice is the call's last message; the call then ends on its
        // own, with nobody waiting for it.
        if (m_liveCall->isOpen())
            m_liveCall->finish(systemMessage(communicator::SYSTEM_ACTION_INACTIVE, now()),
                               m_timings.closeGrace);
        else
            m_liveCall->cancel();
        m_liveCall.reset();
    }
    m_tracker->close();
    m_liveActive = false;
    m_liveStarting = false;
    m_reconnecting = false;
    m_givenUp = false;
    // A start still under way can no longer reach failStart(), since its callbacks stop at the
    // disposed check, so its waiters get their failure here.
    deliverStartOutcome(Status::fail(QStringLiteral("LiveStream beendet")));
}

} // namespace orv
