#pragma once

#include <chrono>
#include <memory>
#include <string>

#include "core/utils/result.h"

namespace grpc {
class Channel;
}

namespace orv {

// Where and how a client object reaches the gateway.
struct GatewayEndpoint {
    std::string host;
    int port = 443;
    bool plainText = false; // only honoured on the dev track towards loopback
    bool devTrack = false;
    std::string track; // "x-track" value
    // A connection older than this serves no new call: the next call opens
    // a new one, calls in flight finish on the old.
    std::chrono::milliseconds connectionLifetime = std::chrono::minutes(50);
    // gRPC's first pause after a failed connection attempt (it grows from
    // there to two minutes); zero keeps gRPC's own second. Tests lengthen it.
    std::chrono::milliseconds firstReconnectPause{0};

    // The gateway of this build's track (AppConfig must be initialised).
    static GatewayEndpoint fromConfig();
};

// Makes a new channel for each client object: three independent HTTP/2
// connections to the same host.
struct GrpcChannelFactory {
    // The largest answer a channel takes (grpc++ would stop at 4 MB).
    static constexpr int kMaxReceiveMessageBytes = 32 * 1024 * 1024;

    // Plain HTTP/2 is refused unless the endpoint is the dev track's local
    // machine: tokens never travel unencrypted over a network.
    static Result<std::shared_ptr<grpc::Channel>> create(const GatewayEndpoint& endpoint);

    static bool isLoopbackHost(const std::string& host);
};

} // namespace orv
