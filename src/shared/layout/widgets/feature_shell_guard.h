#pragma once

#include <functional>
#include <optional>

#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/navigation/app_tab.h"

class QLabel;
class QVBoxLayout;

namespace orv {

class ActionPermissionsManager;
class ActiveTenantIdNotifier;
class AppScope;
class ShellController;

// Shows a module only where the user may see it: nothing without an active
// tenant or without a permission above none for the module's key in it,
// "Kein Tab gefunden" when no tab has the key, else the module's frame as
// its builder makes it around the module's main view. Each time the main
// shell switches to the module (the activation tick of its shell
// controller grows), the module's start-up work runs once, after the
// current event, for the tenant active then.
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
        // "personendaten", "raumverwaltung", "dokumentverwaltung", "ovtime"
        // or "schluesselverwaltung".
        QString permissionKey;
        QWidget* child = nullptr;
        FrameBuilder desktopBuilder;
        ActivationWork onActivated = {};
    };

    enum class Showing { nothing, noTab, frame };

    FeatureShellGuard(AppScope& scope, Args args, QWidget* parent = nullptr);

    Showing showing() const { return m_showing; }
    // The frame while one is shown.
    QWidget* frame() const { return m_frame; }
    // The "no tab" text while it is shown.
    QLabel* noTabLabel() const { return m_noTab; }
    QWidget* child() const { return m_child; }

private:
    std::optional<int> activeTenant() const;
    bool isAllowed(int tenantId) const;
    void rebuild();
    void clear();
    void followShellState();
    void runActivation();

    QPointer<AppScope> m_scope;
    QString m_permissionKey;
    FrameBuilder m_desktopBuilder;
    ActivationWork m_onActivated;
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
