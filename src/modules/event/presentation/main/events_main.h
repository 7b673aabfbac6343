#pragma once

#include <QPointer>
#include <QWidget>

class QStackedLayout;

namespace orv {

class ActiveTenantIdNotifier;
class AppScope;
class EventsMainNotifier;
class MobileFloatingActionButton;

// The events module's main page for the active tenant: its calendar (or,
// in the list view, the event list), a progress indicator while no tenant
// is active. Narrow layouts add a floating button for a new appointment.
class EventsMain : public QWidget {
    Q_OBJECT

public:
    explicit EventsMain(AppScope& scope, QWidget* parent = nullptr);

    enum class Showing { waiting, calendar, list };
    Showing showing() const { return m_showing; }
    // The calendar area or the list; none while waiting.
    QWidget* content() const { return m_content; }
    // Narrow layouts only.
    MobileFloatingActionButton* addButton() const { return m_addButton; }

    // Opens the editor for a new appointment of the tenant over context's
    // window, starting where the tenant's calendar points.
    static void openNewAppointment(AppScope& scope, QWidget* context, int tenantId);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void followTenant();
    void rebuild();
    void placeAddButton();

    AppScope& m_scope;
    ActiveTenantIdNotifier& m_tenant;
    QPointer<EventsMainNotifier> m_main;
    QStackedLayout* m_stack = nullptr;
    QWidget* m_progress = nullptr;
    QPointer<QWidget> m_content;
    int m_contentTenant = 0;
    Showing m_showing = Showing::waiting;
    MobileFloatingActionButton* m_addButton = nullptr;
};

} // namespace orv
