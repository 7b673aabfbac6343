#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QObject>
#include <QPointer>
#include <QTimer>

#include "communicator.pb.h"
#include "core/auth/token_source.h"
#include "core/grpc/call_options.h"
#include "core/grpc/grpc_calls.h"
#include "core/grpc/update_gate.h"

namespace orv {

// Recovers a call from an expired token (one refresh, one repeat with the
// new bearer) and from a dropped transport (one repeat after a pause), and
// raises the update gate when the server demands a newer client. All on the
// UI thread; attempts report back there.
//
// Every attempt, the repeats included, answers only while both the caller's
// context and the handler's owner live. The owner lives no longer than the
// token source, so a gone owner also means the token source is not read.
class GrpcRetryHandler {
public:
    template <class Resp> using Done = std::function<void(grpc::Status, Resp)>;
    // One attempt of a unary call with the given options.
    template <class Resp> using Attempt = std::function<void(const CallOptions&, Done<Resp>)>;

    // One attempt of a streamed query: items and the end come back on the
    // UI thread.
    using StreamAttempt =
        std::function<StreamHandle(const CallOptions&, std::function<void(communicator::ProtoQuery)> onItem,
                                   std::function<void(grpc::Status)> onDone)>;

    static constexpr std::chrono::milliseconds defaultRetryDelay{300};

    GrpcRetryHandler(TokenSource& tokens, QObject* owner,
                     std::chrono::milliseconds transportRetryDelay = defaultRetryDelay)
        : m_tokens(&tokens), m_owner(owner), m_retryDelay(transportRetryDelay) {}

    // The pause before a transport retry.
    void setTransportRetryDelay(std::chrono::milliseconds delay) { m_retryDelay = delay; }

    static bool isTransientTransportError(const StatusError& error);
    static bool isUpdateRequiredError(const StatusError& error);

    template <class Resp>
    void execute(Attempt<Resp> attempt, CallOptions options, bool retryTransientTransport, QObject* context,
                 Done<Resp> done) const;

    // Repeats happen only before the first item: a stream that has delivered
    // records is never re-run, since the consumer would get them twice.
    // onItem answers false to stop the stream there.
    class Stream;
    std::shared_ptr<Stream> executeStream(StreamAttempt attempt, CallOptions options, QObject* context,
                                          std::function<bool(communicator::ProtoQuery)> onItem,
                                          std::function<void(grpc::Status)> onDone) const;

    // Options with "authorization" replaced by the stored access token;
    // none when the server refused that token (it is never sent again).
    static std::optional<CallOptions> withFreshBearer(TokenSource& tokens, CallOptions options);

private:
    // Who an answer may still reach.
    struct Guard {
        QPointer<QObject> caller;
        QPointer<QObject> owner;
        bool alive() const { return caller && owner; }
    };

    TokenSource* m_tokens;
    QPointer<QObject> m_owner;
    std::chrono::milliseconds m_retryDelay;
};

class GrpcRetryHandler::Stream : public std::enable_shared_from_this<GrpcRetryHandler::Stream> {
public:
    void cancel();

private:
    friend class GrpcRetryHandler;
    void start(const CallOptions& options, bool mayRetry);
    void onDone(const grpc::Status& status, bool mayRetry);
    bool isSilenced() const { return m_cancelled || !m_guard.alive(); }

    TokenSource* m_tokens = nullptr;
    std::chrono::milliseconds m_retryDelay{};
    StreamAttempt m_attempt;
    CallOptions m_options;
    Guard m_guard;
    std::function<bool(communicator::ProtoQuery)> m_onItem;
    std::function<void(grpc::Status)> m_onDone;
    StreamHandle m_current;
    bool m_delivered = false;
    bool m_cancelled = false;
};

template <class Resp>
void GrpcRetryHandler::execute(Attempt<Resp> attempt, CallOptions options, bool retryTransientTransport,
                               QObject* context, Done<Resp> done) const {
    const Guard guard{context, m_owner};
    TokenSource* tokens = m_tokens;
    const std::chrono::milliseconds delay = m_retryDelay;
    // The repeat's answer passes the same guard as the first one's.
    Done<Resp> repeatDone = [guard, done](grpc::Status status, Resp answer) {
        if (guard.alive())
            done(std::move(status), std::move(answer));
    };
    attempt(options, [=](grpc::Status status, Resp answer) mutable {
        if (!guard.alive())
            return;
        if (status.ok()) {
            done(status, std::move(answer));
            return;
        }
        const StatusError error = StatusError::from(status);
        if (error.code == grpc::StatusCode::UNAUTHENTICATED) {
            tokens->renewRefused(options.bearerToken(), guard.caller, [=](bool refreshed) mutable {
                if (!guard.alive())
                    return;
                std::optional<CallOptions> repeat =
                    refreshed ? withFreshBearer(*tokens, options) : std::nullopt;
                if (!repeat) {
                    done(status, Resp());
                    return;
                }
                attempt(*repeat, repeatDone);
            });
            return;
        }
        if (isUpdateRequiredError(error))
            UpdateGate::instance().requireUpdate();
        if (retryTransientTransport && isTransientTransportError(error)) {
            QTimer::singleShot(delay, guard.caller, [=]() mutable {
                if (guard.alive())
                    attempt(options, repeatDone);
            });
            return;
        }
        done(status, std::move(answer));
    });
}

} // namespace orv
