/*
 * Shows the calendar or the event list of the active tenant, or why its start-up failed.
 * followTenant takes the tenant's main holder and forgets the old start-up; followStartup looks
 * for the new one. Changes of either holder go to rebuild, which works out what should be on show
 * and replaces the content only when that or the tenant differs.
 */
#include "modules/event/presentation/main/events_main.h"

#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/components/widgets/mobile_floating_action_button.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/session/module_tenant.h"
#include "core/session/session_manager.h"
#include "core/startup/module_bootstrap.h"
#include "core/theme/device_type.h"
#include "modules/event/presentation/calendar/event_list_widget.h"
#include "modules/event/presentation/calendar_area/event_calendar_widget.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "modules/event/state/events_main_notifier.h"

namespace orv {

EventsMain::EventsMain(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(moduleTenantProvider, ModuleKeys::events)) {
    setObjectName(QStringLiteral("eventsMain"));
    // The callback reads the member when it is called, so rebuild has to fill m_startupFailure
    // before it shows a failure.
    m_state = new LoadStateView(
        scope, [this](const AppLocalizations&) { return m_startupFailure; }, this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_state);
    if (!isDesktopLayout(scope.read(deviceTypeProvider))) {
        m_addButton = new MobileFloatingActionButton(
            [this] {
                // The tenant is read at the tap, since the button is made once and stays through
                // changes of tenant.
                if (const std::optional<int> tenant = m_tenant.state())
                    openNewAppointment(m_scope, this, *tenant);
            },
            std::nullopt, QStringLiteral("mobile_floating_action_button"), this);
        // With no tenant the first rebuild finds waiting already set and returns early, so it
        // would not hide the button itself.
        m_addButton->hide();
    }
    connect(&m_tenant, &StateHolder::changed, this, &EventsMain::followTenant);
    followTenant();
}

FailedLoadView* EventsMain::failure() const {
    return m_state->failure();
}

void EventsMain::openNewAppointment(AppScope& scope, QWidget* context, int tenantId) {
    const CalendarController* calendar = scope.read(calendarControllerProvider, tenantId).controller();
    openAppointmentEditor(scope, context, {.appointmentId = 0, .startDate = newAppointmentStart(*calendar)});
}

void EventsMain::followTenant() {
    if (m_main)
        m_main->disconnect(this);
    const std::optional<int> tenant = m_tenant.state();
    m_main = tenant ? &m_scope.read(eventsMainProvider, *tenant) : nullptr;
    if (m_main)
        connect(m_main, &StateHolder::changed, this, &EventsMain::rebuild);
    if (m_startup)
        m_startup->disconnect(this);
    // Cleared so that followStartup, called by rebuild, looks up the start-up of the new tenant.
    m_startup = nullptr;
    rebuild();
}

// Called on each rebuild until a start-up is found, as there may be none yet when the tenant
// becomes active. Once found it is kept until the tenant changes.
void EventsMain::followStartup() {
    const std::optional<int> tenant = m_tenant.state();
    if (m_startup || !tenant)
        return;
    // Only looked at: the shell starts it.
    m_startup = m_scope.existing(moduleBootstrapProvider, {ModuleKeys::events, *tenant});
    if (m_startup)
        connect(m_startup, &StateHolder::changed, this, &EventsMain::rebuild);
}

void EventsMain::rebuild() {
    const std::optional<int> tenant = m_tenant.state();
    followStartup();
    Showing next = Showing::waiting;
    std::optional<Failure> failed;
    // Tested before the calendar: a failed start-up takes the page even though the main holder
    // exists.
    if (tenant && m_startup && m_startup->state().hasError()) {
        // The start-up's message is the sentence of the list that failed.
        failed = m_startup->state().failure();
        next = Showing::failure;
    } else if (tenant && m_main) {
        // The calendar area shows the filter's loading and failure itself.
        const auto& state = m_main->state();
        // Without a value the calendar is chosen, not the waiting view.
        next = state.hasValue() && state.value().view != EventsMainView::calendar ? Showing::list
                                                                                  : Showing::calendar;
    }
    // The kind alone is not enough: going from tenant 3 to 5 with the calendar on show leaves next
    // the same, but m_contentTenant is still 3, so a new calendar is made.
    if (next == m_showing && (!tenant || m_contentTenant == *tenant))
        return;
    if (m_content) {
        m_state->showProgress();
        // Later: a calendar may be inside one of its own handlers.
        m_state->dropPage(m_content);
        // Cleared at once, so that content() no longer hands out a page that is about to go.
        m_content = nullptr;
    }
    m_showing = next;
    m_contentTenant = tenant.value_or(0);
    if (next == Showing::waiting) {
        m_state->showProgress();
    } else if (failed) {
        // Set before showFailure, because the view's callback returns this member.
        m_startupFailure = failed->message;
        m_state->showFailure(Failure{QString(), 0, failed->cause});
    } else {
        m_content = next == Showing::list ? static_cast<QWidget*>(new EventListWidget(m_state))
                                          : new EventCalendarWidget(m_scope, *tenant, m_state);
        m_state->showPage(m_content);
    }
    if (m_addButton) {
        m_addButton->setVisible(next == Showing::calendar || next == Showing::list);
        // The button is a sibling of m_state, which fills the page, and has to stay above it to be
        // seen and tapped.
        m_addButton->raise();
        placeAddButton();
    }
}

void EventsMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The button is in no layout, so its place has to be set again after each change of size.
    placeAddButton();
}

void EventsMain::placeAddButton() {
    if (!m_addButton)
        return;
    m_addButton->placeInCorner();
}

} // namespace orv
