#include "core/navigation/shell_controller.h"

#include <algorithm>
#include <cmath>

#include "core/scope/app_scope.h"

namespace orv {

void ShellController::setDrawerWidth(double width) {
    // A broken drag computation must not leave the drawer without a width.
    if (std::isnan(width))
        return;
    setState(
        state().withDrawerWidth(std::clamp(width, ShellState::kMinDrawerWidth, ShellState::kMaxDrawerWidth)));
}

const Family<ShellController, QString> shellControllerProvider{
    QStringLiteral("shellControllerProvider"),
    [](AppScope&, const QString& permissionKey) { return std::make_unique<ShellController>(permissionKey); }};

} // namespace orv
