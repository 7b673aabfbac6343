#pragma once

#include "core/scope/provider.h"

namespace orv {

// Kinds of device the screens lay themselves out for.
enum class DeviceType { desktop, tablet, mobile };

// The desktop arrangement is for the desktop; the others get the narrow one.
constexpr bool isDesktopLayout(DeviceType type) {
    return type == DeviceType::desktop;
}

// The device the screens lay themselves out for: the desktop, which this
// client always is. A scope may override it (tests, a narrow build); the
// feature-shell guard and the result views choose their arrangement by it.
extern const Provider<DeviceType> deviceTypeProvider;

} // namespace orv
