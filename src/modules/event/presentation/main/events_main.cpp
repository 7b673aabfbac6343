#include "modules/event/presentation/main/events_main.h"

#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/components/widgets/failed_load_view.h"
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

namespace {

QWidget* centredProgress(QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    auto* busy = new QProgressBar(box);
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(160);
    column->addWidget(busy, 0, Qt::AlignCenter);
    return box;
}

} // namespace

EventsMain::EventsMain(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(moduleTenantProvider, ModuleKeys::events)) {
    setObjectName(QStringLiteral("eventsMain"));
    m_stack = new QStackedLayout(this);
    m_stack->setContentsMargins(0, 0, 0, 0);
    m_progress = centredProgress(this);
    m_stack->addWidget(m_progress);
    m_failure = new FailedLoadView(scope, this);
    m_stack->addWidget(m_failure);
    if (!isDesktopLayout(scope.read(deviceTypeProvider))) {
        m_addButton = new MobileFloatingActionButton(
            [this] {
                if (const std::optional<int> tenant = m_tenant.state())
                    openNewAppointment(m_scope, this, *tenant);
            },
            std::nullopt, QStringLiteral("mobile_floating_action_button"), this);
        m_addButton->hide();
    }
    connect(&m_tenant, &StateHolder::changed, this, &EventsMain::followTenant);
    followTenant();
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
    m_startup = nullptr;
    rebuild();
}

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
    if (tenant && m_startup && m_startup->state().hasError()) {
        m_failure->setFailure(m_startup->state().errorMessage(), m_startup->state().errorCause());
        next = Showing::failure;
    } else if (tenant && m_main) {
        // The calendar area shows the filter's loading and failure itself.
        const auto& state = m_main->state();
        next = state.hasValue() && state.value().view != EventsMainView::calendar ? Showing::list
                                                                                  : Showing::calendar;
    }
    if (next == m_showing && (!tenant || m_contentTenant == *tenant))
        return;
    if (m_content) {
        m_stack->removeWidget(m_content);
        // A calendar may be inside one of its own handlers.
        m_content->hide();
        m_content->deleteLater();
    }
    m_showing = next;
    m_contentTenant = tenant.value_or(0);
    if (next == Showing::waiting) {
        m_stack->setCurrentWidget(m_progress);
    } else if (next == Showing::failure) {
        m_content = nullptr;
        m_stack->setCurrentWidget(m_failure);
    } else {
        m_content = next == Showing::list ? static_cast<QWidget*>(new EventListWidget(this))
                                          : new EventCalendarWidget(m_scope, *tenant, this);
        m_stack->addWidget(m_content);
        m_stack->setCurrentWidget(m_content);
    }
    if (m_addButton) {
        m_addButton->setVisible(next == Showing::calendar || next == Showing::list);
        m_addButton->raise();
        placeAddButton();
    }
}

void EventsMain::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    placeAddButton();
}

void EventsMain::placeAddButton() {
    if (!m_addButton)
        return;
    m_addButton->placeInCorner();
}

} // namespace orv
