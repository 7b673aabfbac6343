/*
 * Defines the provider whose factory builds a ThemeController without using its scope.
 */
#include "core/theme/theme_controller.h"

namespace orv {

const Provider<ThemeController> themeControllerProvider{
    QStringLiteral("themeControllerProvider"), [](AppScope&) { return std::make_unique<ThemeController>(); }};

} // namespace orv
