/*
 * Defines deviceTypeProvider with a factory that ignores its scope and returns
 * DeviceType::desktop.
 */
#include "core/theme/device_type.h"

namespace orv {

const Provider<DeviceType> deviceTypeProvider{QStringLiteral("deviceTypeProvider"), [](AppScope&) {
                                                  return std::make_unique<DeviceType>(DeviceType::desktop);
                                              }};

} // namespace orv
