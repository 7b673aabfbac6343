#include "app/frame/widgets/program_window.h"

#include "app/frame/widgets/app_pages.h"
#include "app/widgets/app_window.h"

namespace orv {

namespace {

// The options are set before anything is built in the window.
QWidget& withWindowOptions(QWidget& window) {
    applyAppWindowOptions(window);
    return window;
}

} // namespace

ProgramWindow::ProgramWindow(ResettableProviderScope::Configure modules)
    : m_scopes(std::move(modules)), m_ui(m_scopes),
      m_frame(withWindowOptions(m_window), m_scopes, registerAppPages) {}

void ProgramWindow::show() {
    showAndFocusAppWindow(m_window);
}

} // namespace orv
