#pragma once

namespace orv {

// The live stream's state as the status bar shows it. Every heartbeat
// emits connected again.
enum class GatewayConnectionStatus { connecting, connected, offline };

} // namespace orv
