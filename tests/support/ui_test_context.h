#pragma once

#include "core/scope/resettable_provider_scope.h"
#include "core/theme/ui/ui_context.h"

namespace orv {

// What widget tests show their widgets in: a UI context with German texts
// and the light theme, applied to the application as the frame applies it,
// in a dependency scope of its own. Make one per test so that a theme
// change does not carry over.
struct UiTestContext {
    ResettableProviderScope scopes;
    UiContext ui{scopes, UiContext::Options{true, Brightness::light}};
};

} // namespace orv
