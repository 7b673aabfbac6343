/*
 * Builds the two bars of the key-management views and keeps them in step with language, tenant and
 * selection. The drawer's bar is thrown away and rebuilt when its provider reports a change, while
 * the main bar keeps its command bar and has new labels applied through the controller. In the
 * main bar a tenant change runs through bindTenant() into refresh(), which also answers state and
 * UI changes. A change of the mode switch is written to the same notifier that refresh() reads it
 * from.
 */
#include "modules/key_management/presentation/widgets/key_management_command_bars.h"

#include <QHBoxLayout>

#include "core/components/widgets/mode_switch.h"
#include "core/permissions/module_keys.h"
#include "core/session/module_tenant.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/build_context.h"
#include "modules/key_management/state/key_management_command_bars.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"

namespace orv {

KeyManagementDrawerCommandBar::KeyManagementDrawerCommandBar(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(0, 0, 0, 0);
    connect(&scope.read(keyManagementDrawerCommandBarControllerProvider), &StateHolder::changed, this,
            [this] { rebuild(); });
    rebuild();
}

void KeyManagementDrawerCommandBar::rebuild() {
    // On the first call the QPointer is null and the delete does nothing. Later the old frame has
    // to go before the new one joins the row, or both would stand side by side.
    delete m_frame;
    m_bar = new SuperCommandbar(m_scope.read(keyManagementDrawerCommandBarControllerProvider).controller());
    m_frame = new ContentCommandBarTemplate(m_bar, this);
    m_row->addWidget(m_frame);
}

KeyManagementMainCommandBar::KeyManagementMainCommandBar(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(moduleTenantProvider, ModuleKeys::keyManagement)) {
    auto* inner = new QWidget;
    m_row = new QHBoxLayout(inner);
    m_row->setContentsMargins(0, 0, 16, 0);
    m_row->setSpacing(12);
    m_bar = new SuperCommandbar(&scope.read(keyManagementMainCommandBarControllerProvider), inner);
    m_row->addWidget(m_bar, 1);
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->addWidget(new ContentCommandBarTemplate(inner, this));
    connect(&m_tenant, &StateHolder::changed, this, [this] { bindTenant(); });
    bindUi(this, [this] { refresh(); });
    bindTenant();
}

void KeyManagementMainCommandBar::bindTenant() {
    // Moves the watch to the current tenant's notifier. The direct refresh() below brings labels
    // and switch up to date without waiting for that notifier to change.
    rebindTenantWatch(m_state, m_scope, keyManagementDrawerProvider, m_tenant.state(), this,
                      [this] { refresh(); });
    refresh();
}

void KeyManagementMainCommandBar::refresh() {
    const bool hasValue = m_state && m_state->state().hasValue();
    const bool selected = hasValue && m_state->state().value().selectedKey.has_value();
    m_scope.read(keyManagementMainCommandBarControllerProvider)
        .applyLabels(BuildContextX::l10n(this), selected);
    // Has to run before setValue(), because the first call creates the switch and a later one may
    // replace it.
    rebuildSwitch();
    m_switch->setValue(hasValue ? m_state->state().value().activeDataViewMode
                                : ActiveDataViewMode::activeOnly);
}

void KeyManagementMainCommandBar::rebuildSwitch() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const bool live = m_tenant.state().has_value();
    // The texts are compared by the address of the localizations object, not by their content.
    if (m_switch && m_switchTexts == &l && m_switchLive == live)
        return;
    // Rebuilt only for another language or tenant presence, never from
    // inside the switch's own change.
    delete m_switch;
    std::function<void(ActiveDataViewMode)> onChanged;
    if (live) {
        onChanged = [this](ActiveDataViewMode mode) {
            // The tenant is read at the moment of the change, not captured when the switch is
            // built: going from one tenant straight to another leaves m_switchLive true, so the
            // same switch stays and must write to the new tenant.
            if (const std::optional<int> tenant = m_tenant.state())
                m_scope.read(keyManagementDrawerProvider, *tenant).setActiveDataViewMode(mode);
        };
    }
    m_switch = new ActiveDataViewModeSwitch(
        {.onChanged = std::move(onChanged),
         .activeOnlyLabel = l.pick(u"Aktiv", u"Active", u"Actif", u"Attivo"),
         .allDataLabel = l.pick(u"Alle", u"All", u"Tous", u"Tutti"),
         .activeOnlyTooltip =
             l.pick(u"Nur aktive Datensätze anzeigen", u"Show active records only",
                    u"Afficher uniquement les données actives", u"Mostra solo i record attivi"),
         .allDataTooltip =
             l.pick(u"Aktive und inaktive Datensätze anzeigen", u"Show active and inactive records",
                    u"Afficher les données actives et inactives", u"Mostra record attivi e inattivi")});
    m_row->addWidget(m_switch);
    m_switchTexts = &l;
    m_switchLive = live;
}

} // namespace orv
