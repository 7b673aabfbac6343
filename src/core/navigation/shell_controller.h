#pragma once

#include <QString>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

// The drawer of one module workspace and how often the user switched to it.
struct ShellState {
    static constexpr double kInitialDrawerWidth = 260;
    static constexpr double kMinDrawerWidth = 180;
    static constexpr double kMaxDrawerWidth = 600;

    bool isCollapsed = false;
    // Logical pixels; kept within 180..600 by the controller.
    double drawerWidth = kInitialDrawerWidth;
    // Grows by one each time the main shell switches to the module; the
    // module's feature-shell guard runs its activation callback on a change.
    int activationTick = 0;

    ShellState withCollapsed(bool collapsed) const {
        ShellState s = *this;
        s.isCollapsed = collapsed;
        return s;
    }
    ShellState withDrawerWidth(double width) const {
        ShellState s = *this;
        s.drawerWidth = width;
        return s;
    }
    ShellState withActivationTick(int tick) const {
        ShellState s = *this;
        s.activationTick = tick;
        return s;
    }

    friend bool operator==(const ShellState&, const ShellState&) = default;
};

// The drawer state of one module, keyed by its permission key. It belongs
// to the module, not to a screen: every screen of the module reaches the
// same controller, and the state lasts as long as the scope.
class ShellController : public Notifier<ShellState> {
    Q_OBJECT

public:
    explicit ShellController(QString permissionKey, QObject* parent = nullptr)
        : Notifier(ShellState{}, parent), m_permissionKey(std::move(permissionKey)) {}

    const QString& permissionKey() const { return m_permissionKey; }

    // The width clamped to 180..600.
    void setDrawerWidth(double width);
    void expandDrawer() { setState(state().withCollapsed(false)); }
    void collapseDrawer() { setState(state().withCollapsed(true)); }
    void toggleDrawer() { setState(state().withCollapsed(!state().isCollapsed)); }
    void markActivated() { setState(state().withActivationTick(state().activationTick + 1)); }

private:
    QString m_permissionKey;
};

// Called with the module's permission key (ModuleKeys; the main shell also
// uses the dashboard's).
extern const Family<ShellController, QString> shellControllerProvider;

} // namespace orv
