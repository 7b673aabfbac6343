/*
 * Makes the ShellHooks of a scope, with every slot still empty.
 */
#include "core/navigation/shell_hooks.h"

namespace orv {

const Provider<ShellHooks> shellHooksProvider{QStringLiteral("shellHooksProvider"),
                                              [](AppScope&) { return std::make_unique<ShellHooks>(); }};

} // namespace orv
