/*
 * Sorts failed calls into those worth repeating and those that are final, and runs streamed
 * queries with at most one repeat. executeStream fills a Stream and starts its first attempt; when
 * that ends, Stream::onDone hands the end to the caller or starts a second attempt, with a renewed
 * token or after a pause. The second attempt may not retry, so its end is final. A stream that is
 * cancelled, or whose caller or owner is gone, reports nothing more.
 */
#include "core/grpc/grpc_retry_handler.h"

#include <QRegularExpression>
#include <QString>

namespace orv {

namespace {
QString lowerMessage(const StatusError& e) {
    return QString::fromStdString(e.message).toLower();
}
} // namespace

// UNAVAILABLE is enough by itself; UNKNOWN counts only with one of these texts, compared in lower
// case, so "HTTP/2 error" matches too.
bool GrpcRetryHandler::isTransientTransportError(const StatusError& error) {
    if (error.code == grpc::StatusCode::UNAVAILABLE)
        return true;
    if (error.code != grpc::StatusCode::UNKNOWN)
        return false;
    const QString m = lowerMessage(error);
    return m.contains(QLatin1String("http/2 error")) || m.contains(QLatin1String("connection error")) ||
           m.contains(QLatin1String("forcefully terminated")) ||
           m.contains(QLatin1String("connection closed"));
}

bool GrpcRetryHandler::isUpdateRequiredError(const StatusError& error) {
    if (error.code != grpc::StatusCode::UNKNOWN)
        return false;
    const QString m = lowerMessage(error);
    if (m.contains(QLatin1String("x-update-required")))
        return true;
    // An HTTP answer with status 426, as the transport reports it; digits
    // 426 elsewhere in a text (an id, a count) mean nothing.
    static const QRegularExpression httpStatus426(QStringLiteral("\\bstatus:?\\s*426\\b"));
    // "status: 426" and "status 426" match; "status 4260" does not, because of the closing word
    // boundary.
    return httpStatus426.match(m).hasMatch();
}

std::optional<CallOptions> GrpcRetryHandler::withFreshBearer(TokenSource& tokens, CallOptions options) {
    const std::optional<QString> token = tokens.getUnrefusedAccessToken();
    // Tells a refused token, which yields none, from a missing one, which still yields options,
    // with an empty bearer.
    if (!token && tokens.getAccessToken())
        return std::nullopt;
    options.set("authorization", "Bearer " + token.value_or(QString()).toStdString());
    return options;
}

std::shared_ptr<GrpcRetryHandler::Stream>
GrpcRetryHandler::executeStream(StreamAttempt attempt, CallOptions options, QObject* context,
                                std::function<bool(communicator::ProtoQuery)> onItem,
                                std::function<void(grpc::Status)> onDone) const {
    auto stream = std::make_shared<Stream>();
    stream->m_tokens = m_tokens;
    // Copied per stream, so a later change of the delay affects new streams only.
    stream->m_retryDelay = m_retryDelay;
    stream->m_attempt = std::move(attempt);
    stream->m_options = std::move(options);
    stream->m_guard = Guard{context, m_owner};
    stream->m_onItem = std::move(onItem);
    stream->m_onDone = std::move(onDone);
    stream->start(stream->m_options, true);
    return stream;
}

void GrpcRetryHandler::Stream::cancel() {
    // Set before the call is cancelled, so that the end this causes is silenced. onDone is not
    // called after a cancel; whoever cancels must report the outcome.
    m_cancelled = true;
    m_current.cancel();
}

void GrpcRetryHandler::Stream::start(const CallOptions& options, bool mayRetry) {
    // The running call keeps the stream alive until it ends.
    auto self = shared_from_this();
    m_current = m_attempt(
        options,
        [self](communicator::ProtoQuery item) {
            if (self->isSilenced())
                return;
            self->m_delivered = true;
            if (!self->m_onItem(std::move(item)))
                self->cancel();
        },
        [self, mayRetry](grpc::Status status) { self->onDone(status, mayRetry); });
}

void GrpcRetryHandler::Stream::onDone(const grpc::Status& status, bool mayRetry) {
    if (isSilenced())
        return;
    // Once an item was delivered, even a refused token or a dropped transport is final. The update
    // gate is still raised on this path.
    if (status.ok() || !mayRetry || m_delivered) {
        if (!status.ok()) {
            const StatusError error = StatusError::from(status);
            if (isUpdateRequiredError(error))
                UpdateGate::instance().requireUpdate();
        }
        m_onDone(status);
        return;
    }
    const StatusError error = StatusError::from(status);
    auto self = shared_from_this();
    if (error.code == grpc::StatusCode::UNAUTHENTICATED) {
        m_tokens->renewRefused(m_options.bearerToken(), m_guard.caller, [self, status](bool refreshed) {
            if (self->isSilenced())
                return;
            std::optional<CallOptions> repeat =
                refreshed ? withFreshBearer(*self->m_tokens, self->m_options) : std::nullopt;
            if (!repeat) {
                // Without a renewed token the caller gets the first attempt's status.
                self->m_onDone(status);
                return;
            }
            self->m_options = std::move(*repeat);
            self->start(self->m_options, false);
        });
        return;
    }
    if (isUpdateRequiredError(error))
        UpdateGate::instance().requireUpdate();
    if (isTransientTransportError(error)) {
        QTimer::singleShot(m_retryDelay, m_guard.caller, [self] {
            // The stream may have been cancelled, or its owner gone, during the pause.
            if (!self->isSilenced())
                self->start(self->m_options, false);
        });
        return;
    }
    m_onDone(status);
}

} // namespace orv
