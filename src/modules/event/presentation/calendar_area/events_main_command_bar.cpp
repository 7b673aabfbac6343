/*
 * Shows the command bar of the active tenant, or a busy indicator while there is none. The
 * indicator stays in the stack for good, and rebuild() sets a fresh frame beside it whenever the
 * tenant or the bar's controller changes.
 */
#include "modules/event/presentation/calendar_area/events_main_command_bar.h"

#include <QProgressBar>
#include <QStackedLayout>
#include <QVBoxLayout>

#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/session/module_tenant.h"
#include "core/session/session_manager.h"
#include "modules/event/presentation/calendar_area/events_calendar_providers.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"

namespace orv {

EventsMainCommandBar::EventsMainCommandBar(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_stack(new QStackedLayout(this)) {
    m_progress = new QWidget(this);
    auto* column = new QVBoxLayout(m_progress);
    auto* busy = new QProgressBar;
    // An empty range makes the bar run without a measurable end.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setMaximumWidth(120);
    column->addWidget(busy, 0, Qt::AlignCenter);
    m_stack->addWidget(m_progress);
    connect(&scope.read(moduleTenantProvider, ModuleKeys::events), &StateHolder::changed, this,
            &EventsMainCommandBar::rebuild);
    rebuild();
}

void EventsMainCommandBar::rebuild() {
    if (m_frame) {
        m_stack->removeWidget(m_frame);
        // Deletion is deferred because the change that led here may have started in the old bar,
        // whose code could still be running.
        m_frame->deleteLater();
    }
    const std::optional<int> tenant = m_scope.read(moduleTenantProvider, ModuleKeys::events).state();
    if (!tenant) {
        m_stack->setCurrentWidget(m_progress);
        return;
    }
    // A change of language brings the same holder back, so the connection below must be unique, or
    // each rebuild would add another call of itself.
    EventsCommandBarHolder& holder = m_scope.read(eventsCommandBarControllerProvider, *tenant);
    holder.setDialogContext(this);
    // A new language brings a new bar controller.
    connect(&holder, &StateHolder::changed, this, &EventsMainCommandBar::rebuild, Qt::UniqueConnection);
    m_bar = new SuperCommandbar(holder.controller());
    m_frame = new ContentCommandBarTemplate(m_bar, this);
    m_stack->addWidget(m_frame);
    m_stack->setCurrentWidget(m_frame);
}

} // namespace orv
