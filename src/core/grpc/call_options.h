#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <QObject>

#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace grpc {
class ClientContext;
}

namespace orv {

class TokenSource;

// Metadata and deadline of one call. A ClientContext serves one attempt
// only, so options are kept as values and applied to each attempt afresh.
struct CallOptions {
    std::vector<std::pair<std::string, std::string>> metadata;
    std::optional<std::chrono::milliseconds> timeout;
    // Wait for the connection instead of failing at once while it is down
    // (the live stream's reconnects, which bound the wait themselves).
    bool waitForReady = false;

    std::optional<std::string> value(const std::string& key) const;
    // The access token of "authorization"; empty without one.
    QString bearerToken() const;
    // Sets a key, replacing any earlier value.
    void set(const std::string& key, std::string value);
    void applyTo(grpc::ClientContext& context) const;
};

// A correlation id: the current UTC instant in whole microseconds.
QString newCorrelationId();

// Options of data and log calls: bearer token, tenant, correlation id,
// deadline. Fails before anything is sent when no valid token can be had.
struct CallOptionsBuilderData {
    static void build(TokenSource& tokens, QString correlationId, int tenantId,
                      std::chrono::milliseconds timeout, QObject* context,
                      Callback<Result<CallOptions>> done);
};

// Options of the live stream: bearer token and "is-app-new-started"; no
// deadline.
struct CallOptionsBuilderLive {
    static void build(TokenSource& tokens, QString isAppNewStarted, QObject* context,
                      Callback<Result<CallOptions>> done);
};

} // namespace orv
