/*
 * Maps the connection state and the shell session to what the status bar displays. Both functions
 * depend only on their arguments.
 */
#include "core/status/status_bar_texts.h"

#include "core/grpc/grpc_gateway_service.h"

namespace orv {

// Loading and error are ruled out before value() is read. The flash flag matters only while
// connected; the other states ignore it.
ConnectionIndicator connectionIndicator(const AsyncValue<GatewayConnectionStatus>& status, bool flash) {
    const ConnectionIndicator connecting{QStringLiteral("Verbinde \u2026"), ConnectionDot::orange};
    const ConnectionIndicator offline{QStringLiteral("Offline"), ConnectionDot::red};
    if (status.isLoading())
        return connecting;
    if (status.hasError())
        return offline;
    switch (status.value()) {
    case GatewayConnectionStatus::connecting:
        return connecting;
    case GatewayConnectionStatus::connected:
        return {QStringLiteral("Verbunden"), flash ? ConnectionDot::lightGreen : ConnectionDot::green};
    case GatewayConnectionStatus::offline:
        break;
    }
    return offline;
}

// With active tenant 7 but no matching tenant entry, the result is "Pfarrei 7".
QString statusBarTenantText(const ShellSessionState& state) {
    const std::optional<int> id = state.activeTenantId();
    if (!id)
        return QStringLiteral("Keine Pfarrei");
    if (const std::optional<ShellTenant> tenant = state.activeTenant())
        return tenant->name;
    return QStringLiteral("Pfarrei ") + QString::number(*id);
}

} // namespace orv
