#pragma once

#include <QPointer>
#include <QWidget>

#include "core/navigation/app_tab.h"
#include "core/navigation/module_registry.h"

class QVBoxLayout;

namespace orv {

class AppScope;
class FeatureShellGuard;

// A module's page as its route shows it: inside the module's shell (the
// feature-shell guard, and on the desktop the workspace of the module's tab
// with its drawer, command bars, result list and the debug console) where
// the route's shell rule wants it, else the bare page. It follows the
// window's width across the rule's threshold; the page itself stays the
// same widget throughout.
class ModulePageFrame : public QWidget {
    Q_OBJECT

public:
    struct Args {
        AppTabItem tab;
        ModuleShellRule rule = ModuleShellRule::always;
        // The decoded path of the page's location.
        QString path;
        // Taken over by the frame.
        QWidget* page = nullptr;
        ModuleRoutes::ActivationWork onActivated = {};
        // None: the workspace of the tab.
        ModuleRoutes::FrameBuilder desktopFrame = {};
        // None: the narrow fallback page.
        ModuleRoutes::FrameBuilder mobileFrame = {};
        bool shellChecksAccess = true;
    };

    ModulePageFrame(AppScope& scope, Args args, QWidget* parent = nullptr);

    // The shell while it is shown.
    FeatureShellGuard* guard() const { return m_guard; }
    QWidget* page() const { return m_page; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void arrange();

    QPointer<AppScope> m_scope;
    Args m_args;
    QPointer<QWidget> m_page;
    QVBoxLayout* m_column = nullptr;
    FeatureShellGuard* m_guard = nullptr;
};

} // namespace orv
