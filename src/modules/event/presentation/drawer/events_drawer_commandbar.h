#pragma once

#include <optional>

#include <QPointer>
#include <QWidget>

#include "core/scope/state_holder.h"

namespace orv {

class AppScope;
class EventsDrawerCommandBarHolder;
class EventsDrawerNotifier;
class SuperCommandbar;

// The events drawer's command bar for room overlays, for the active
// tenant: a progress indicator while no tenant is active, nothing while
// the tenant's drawer has no value, else the bar. Its add, update and
// delete actions ask in dialogs and then call the drawer holder.
class EventsDrawerCommandBar : public QWidget {
    Q_OBJECT

public:
    using ActiveTenant = Notifier<std::optional<int>>;

    // For the session's active tenant.
    explicit EventsDrawerCommandBar(AppScope& scope, QWidget* parent = nullptr);
    EventsDrawerCommandBar(AppScope& scope, ActiveTenant& activeTenant, QWidget* parent = nullptr);

    enum class Showing { waiting, empty, bar };
    Showing showing() const { return m_showing; }
    // The bar while it is shown, else null.
    SuperCommandbar* bar() const { return m_bar; }

private:
    void followTenant();
    void rebuild();
    void setContent(QWidget* content, Showing showing);
    void installCallbacks(int tenantId);
    void askForNewOverlay(int tenantId);
    void askForUpdate(int tenantId);
    void askForDelete(int tenantId);

    AppScope& m_scope;
    ActiveTenant& m_tenant;
    QPointer<EventsDrawerNotifier> m_drawer;
    QPointer<EventsDrawerCommandBarHolder> m_barHolder;
    QWidget* m_content = nullptr;
    SuperCommandbar* m_bar = nullptr;
    Showing m_showing = Showing::waiting;
};

} // namespace orv
