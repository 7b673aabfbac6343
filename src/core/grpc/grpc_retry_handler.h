#pragma once

#include <chrono>
#include <functional>
#include <memory>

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
class GrpcRetryHandler {
public:
    template <class Resp> using Done = std::function<void(grpc::Status, Resp)>;
    // One attempt of a unary call with the given options.
    template <class Resp> using Attempt = std::function<void(const CallOptions&, Done<Resp>)>;

    using StreamAttempt =
        std::function<StreamHandle(const CallOptions&, std::function<void(communicator::ProtoQuery)> onItem,
                                   std::function<void(grpc::Status)> onDone)>;

    static bool isTransientTransportError(const StatusError& error);
    static bool isUpdateRequiredError(const StatusError& error);

    // The pause before a transport retry (tests shorten it).
    static std::chrono::milliseconds retryDelay;

    template <class Resp>
    static void execute(TokenSource& tokens, Attempt<Resp> attempt, CallOptions options,
                        bool retryTransientTransport, QObject* context, Done<Resp> done);

    // Repeats happen only before the first item: a stream that has delivered
    // records is never re-run, since the consumer would get them twice.
    class Stream;
    static std::shared_ptr<Stream> executeStream(TokenSource& tokens, StreamAttempt attempt,
                                                 CallOptions options, QObject* context,
                                                 std::function<void(communicator::ProtoQuery)> onItem,
                                                 std::function<void(grpc::Status)> onDone);

    // Options with "authorization" replaced by the stored access token.
    static CallOptions withFreshBearer(TokenSource& tokens, CallOptions options);
};

class GrpcRetryHandler::Stream : public std::enable_shared_from_this<GrpcRetryHandler::Stream> {
public:
    void cancel();

private:
    friend class GrpcRetryHandler;
    void start(const CallOptions& options, bool mayRetry);
    void onDone(const grpc::Status& status, bool mayRetry);

    TokenSource* m_tokens = nullptr;
    StreamAttempt m_attempt;
    CallOptions m_options;
    QPointer<QObject> m_context;
    std::function<void(communicator::ProtoQuery)> m_onItem;
    std::function<void(grpc::Status)> m_onDone;
    StreamHandle m_current;
    bool m_delivered = false;
    bool m_cancelled = false;
};

template <class Resp>
void GrpcRetryHandler::execute(TokenSource& tokens, Attempt<Resp> attempt, CallOptions options,
                               bool retryTransientTransport, QObject* context, Done<Resp> done) {
    QPointer<QObject> guard(context);
    TokenSource* tokenSource = &tokens;
    attempt(options, [=](grpc::Status status, Resp answer) mutable {
        if (status.ok() || !guard) {
            if (guard)
                done(status, std::move(answer));
            return;
        }
        const StatusError error = StatusError::from(status);
        if (error.code == grpc::StatusCode::UNAUTHENTICATED) {
            tokenSource->tryRefresh(guard, [=](bool refreshed) mutable {
                if (!refreshed) {
                    done(status, Resp());
                    return;
                }
                attempt(withFreshBearer(*tokenSource, options), done);
            });
            return;
        }
        if (isUpdateRequiredError(error))
            UpdateGate::instance().requireUpdate();
        if (retryTransientTransport && isTransientTransportError(error)) {
            QTimer::singleShot(retryDelay, guard, [=]() mutable { attempt(options, done); });
            return;
        }
        done(status, std::move(answer));
    });
}

} // namespace orv
