#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/navigation/app_tab.h"
#include "core/utils/result.h"

class QLabel;
class QVBoxLayout;

namespace orv {

class ActionPermissionsManager;
class ActiveTenantIdNotifier;
class AppScope;
class ShellController;

// Shows a module only where the user may see it: nothing without an active
// tenant or without a permission above none for the module's key in it,
// "Kein Tab gefunden" when no tab has the key, else the module's frame
// around the module's main view: on the desktop (deviceTypeProvider) the
// one its desktop builder makes, elsewhere the one of its narrow builder
// or, without one, the narrow fallback page (title bar, the main view, the
// tab's drawer sliding in). Each time the main shell switches to the module
// (the activation tick of its shell controller grows), the module's
// start-up work runs once, after the current event, for the tenant active
// then.
//
// The main view stays the guard's: it survives a tenant in which the
// module is not allowed and comes back, with its state, when it is again.
class FeatureShellGuard : public QWidget {
    Q_OBJECT

public:
    // Builds the frame around child for the tab; parent is the guard.
    using FrameBuilder = std::function<QWidget*(QWidget* parent, const AppTabItem& tab, QWidget* child)>;
    // The module's start-up work for a tenant; it starts what it needs and
    // returns.
    using ActivationWork = std::function<void(AppScope& scope, int tenantId)>;

    struct Args {
        // One of the module keys (ModuleKeys).
        QString permissionKey;
        QWidget* child = nullptr;
        // The module's title, shown by the narrow fallback page.
        QString title = {};
        FrameBuilder desktopBuilder;
        FrameBuilder mobileBuilder = {};
        ActivationWork onActivated = {};
        // False: the frame shows whatever the tenant and the permissions
        // (the dashboard, where every signed-in user lands; its page waits
        // for a tenant itself).
        bool checksAccess = true;
    };

    // frame: what a builder made; fallback: the narrow fallback page.
    enum class Showing { nothing, noTab, frame, fallback };

    FeatureShellGuard(AppScope& scope, Args args, QWidget* parent = nullptr);

    Showing showing() const { return m_showing; }
    // The frame while one is shown.
    QWidget* frame() const { return m_frame; }
    // The "no tab" text while it is shown.
    QLabel* noTabLabel() const { return m_noTab; }
    QWidget* child() const { return m_child; }
    // A new module title (the language changed); the narrow fallback page
    // shows it at once.
    void setTitle(const QString& title);
    // Gives the main view up (the guard then shows nothing of it); the
    // caller owns it.
    QWidget* takeChild();

private:
    std::optional<int> activeTenant() const;
    bool isAllowed(int tenantId) const;
    void rebuild();
    QWidget* buildFrame(const AppTabItem& tab);
    QWidget* buildFallback(const AppTabItem& tab);
    void clear();
    void followShellState();
    void runActivation(Moment shown);

    QPointer<AppScope> m_scope;
    QString m_permissionKey;
    QString m_title;
    FrameBuilder m_desktopBuilder;
    FrameBuilder m_mobileBuilder;
    ActivationWork m_onActivated;
    bool m_checksAccess;
    QPointer<QWidget> m_child;
    QPointer<ActiveTenantIdNotifier> m_tenant;
    QPointer<ActionPermissionsManager> m_permissions;
    QPointer<ShellController> m_shell;
    int m_lastTick = 0;

    QVBoxLayout* m_column = nullptr;
    Showing m_showing = Showing::nothing;
    QPointer<QWidget> m_frame;
    QLabel* m_noTab = nullptr;
};

} // namespace orv
