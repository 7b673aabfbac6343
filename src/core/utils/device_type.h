#pragma once

#include "core/scope/provider.h"

namespace orv {

// Kinds of device; this program only ever runs as desktop.
enum class DeviceType { desktop, tablet, mobile };

// Always DeviceType::desktop; result views read it to pick their desktop
// behaviour.
extern const Provider<DeviceType> deviceTypeProvider;

} // namespace orv
