#pragma once

#include <QWidget>

#include "app/frame/widgets/app_frame_host.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/theme/ui/ui_context.h"

namespace orv {

// The program's window as main() opens it, once the zone and the
// configuration are set: the window options, the user interface inside the
// resettable dependency scope, and the frame with the program's pages.
class ProgramWindow {
public:
    // modules: the configure step of each scope, which plugs the modules in.
    explicit ProgramWindow(ResettableProviderScope::Configure modules = {});

    // Shows the window and focuses it a moment later; returns at once.
    void show();

    QWidget& window() { return m_window; }
    ResettableProviderScope& scopes() { return m_scopes; }

private:
    // In this order: the frame goes first, then the scope, then the window.
    QWidget m_window;
    ResettableProviderScope m_scopes;
    UiContext m_ui;
    AppFrameHost m_frame;
};

} // namespace orv
