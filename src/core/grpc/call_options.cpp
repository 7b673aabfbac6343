/*
 * Builds the metadata and deadline of a call as a plain value and copies them onto a ClientContext
 * when an attempt starts. Both builders go through withBearer(), which first obtains a token, then
 * lets the builder's fill function add its own keys, and finally passes the options to done.
 * Without a token, done receives the failure and fill never runs.
 */
#include "core/grpc/call_options.h"

#include <grpcpp/client_context.h>

#include "core/auth/token_source.h"
#include "core/time/app_clock.h"

namespace orv {

// Returns the first match; the comparison is case-sensitive, so keys must be spelled as they were
// set.
std::optional<std::string> CallOptions::value(const std::string& key) const {
    for (const auto& [k, v] : metadata) {
        if (k == key)
            return v;
    }
    return std::nullopt;
}

QString CallOptions::bearerToken() const {
    const std::string authorization = value("authorization").value_or(std::string());
    const std::string prefix = "Bearer ";
    // rfind() from position 0 can match only at the very start, which makes this a prefix test:
    // "Bearer abc" yields "abc", while another scheme yields an empty string.
    if (authorization.rfind(prefix, 0) != 0)
        return {};
    return QString::fromStdString(authorization.substr(prefix.size()));
}

void CallOptions::set(const std::string& key, std::string value) {
    // Removing every earlier pair first keeps the key unique; the new pair goes to the end of the
    // list.
    std::erase_if(metadata, [&](const auto& kv) { return kv.first == key; });
    metadata.emplace_back(key, std::move(value));
}

void CallOptions::applyTo(grpc::ClientContext& context) const {
    for (const auto& [k, v] : metadata)
        context.AddMetadata(k, v);
    // The deadline is an absolute instant computed here, so each attempt that applies the same
    // options gets the full timeout again.
    if (timeout)
        context.set_deadline(std::chrono::system_clock::now() + *timeout);
    if (waitForReady)
        context.set_wait_for_ready(true);
}

QString newCorrelationId() {
    return QString::number(AppClock::current().now().microsecondsSinceEpoch());
}

namespace {
// Waits for a valid token and hands on options carrying it as the bearer,
// completed by fill; a token failure fails before anything is sent.
void withBearer(TokenSource& tokens, QObject* context, std::function<void(CallOptions&)> fill,
                Callback<Result<CallOptions>> done) {
    tokens.getValidAccessToken(context,
                               [fill = std::move(fill), done = std::move(done)](Result<QString> token) {
                                   if (!token) {
                                       // No call can go out until the session is renewed.
                                       Failure failure = token.failure();
                                       // Overwrites whatever cause the token source reported, so
                                       // callers see each token failure as a session matter; the
                                       // rest of the failure is kept.
                                       failure.cause = FailureCause::session;
                                       done(Result<CallOptions>::fail(std::move(failure)));
                                       return;
                                   }
                                   CallOptions options;
                                   options.set("authorization", "Bearer " + token.value().toStdString());
                                   // Runs after the bearer is set, so a fill that set
                                   // "authorization" would replace it.
                                   fill(options);
                                   done(Result<CallOptions>::ok(std::move(options)));
                               });
}
} // namespace

void CallOptionsBuilderData::build(TokenSource& tokens, QString correlationId, int tenantId,
                                   std::chrono::milliseconds timeout, QObject* context,
                                   Callback<Result<CallOptions>> done) {
    // The values are captured by copy or move because the token may arrive after build() has
    // returned.
    withBearer(
        tokens, context,
        [correlationId = std::move(correlationId), tenantId, timeout](CallOptions& options) {
            options.set("tenant-id", std::to_string(tenantId));
            options.set("correlation-id", correlationId.toStdString());
            // Stored as a duration that starts to count in applyTo(), so time spent waiting for
            // the token does not use it up.
            options.timeout = timeout;
        },
        std::move(done));
}

void CallOptionsBuilderLive::build(TokenSource& tokens, QString isAppNewStarted, QObject* context,
                                   Callback<Result<CallOptions>> done) {
    // Leaves timeout empty, so applyTo() sets no deadline on the context.
    withBearer(
        tokens, context,
        [isAppNewStarted = std::move(isAppNewStarted)](CallOptions& options) {
            options.set("is-app-new-started", isAppNewStarted.toStdString());
        },
        std::move(done));
}

} // namespace orv
