#pragma once

#include <QPointer>
#include <QWidget>

namespace orv {

class ModuleTenantNotifier;
class AppScope;
class EventsMainNotifier;
class FailedLoadView;
class LoadStateView;
class MobileFloatingActionButton;
class ModuleBootstrapNotifier;

// The events module's main page for the active tenant: its calendar (or,
// in the list view, the event list), a progress indicator while no tenant
// is active, and the failure of the module's start-up in the tenant (with
// the offer to load again) while it stands. Narrow layouts add a floating
// button for a new appointment.
class EventsMain : public QWidget {
    Q_OBJECT

public:
    explicit EventsMain(AppScope& scope, QWidget* parent = nullptr);

    enum class Showing { waiting, calendar, list, failure };
    Showing showing() const { return m_showing; }
    // The calendar area or the list; none while waiting or failed.
    QWidget* content() const { return m_content; }
    FailedLoadView* failure() const;
    // Narrow layouts only.
    MobileFloatingActionButton* addButton() const { return m_addButton; }

    // Opens the editor for a new appointment of the tenant over context's
    // window, starting where the tenant's calendar points.
    static void openNewAppointment(AppScope& scope, QWidget* context, int tenantId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followTenant();
    // The tenant's start-up, once the shell has started it.
    void followStartup();
    void rebuild();
    void placeAddButton();

    AppScope& m_scope;
    ModuleTenantNotifier& m_tenant;
    QPointer<EventsMainNotifier> m_main;
    QPointer<ModuleBootstrapNotifier> m_startup;
    LoadStateView* m_state = nullptr;
    // The start-up's sentence for the list that failed, in the language it
    // ran in.
    QString m_startupFailure;
    QPointer<QWidget> m_content;
    int m_contentTenant = 0;
    Showing m_showing = Showing::waiting;
    MobileFloatingActionButton* m_addButton = nullptr;
};

} // namespace orv
