#pragma once

#include <QString>

#include "core/navigation/shell_session.h"
#include "core/scope/async_value.h"

namespace orv {

// Declared by the gateway service, whose header brings gRPC and protobuf
// headers; the status bar's widgets include this one.
enum class GatewayConnectionStatus;

enum class ConnectionDot { orange, green, lightGreen, red };

struct ConnectionIndicator {
    QString text;
    ConnectionDot dot = ConnectionDot::orange;

    friend bool operator==(const ConnectionIndicator&, const ConnectionIndicator&) = default;
};

// "Verbinde …" in orange while loading or connecting, "Verbunden" in green
// (light green while a heartbeat flashes), "Offline" in red when offline or
// when the state cannot be had.
ConnectionIndicator connectionIndicator(const AsyncValue<GatewayConnectionStatus>& status, bool flash);

// The active tenant's name; "Pfarrei <id>" while the tenant list is not
// there or lacks the tenant; "Keine Pfarrei" without a session.
QString statusBarTenantText(const ShellSessionState& state);

} // namespace orv
