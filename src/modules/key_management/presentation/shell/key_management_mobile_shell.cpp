/*
 * Puts a narrow page frame around key management, in one of two builds chosen by the root flag.
 * The root build creates the result view and the add button and follows the tenant, the
 * permissions and the tenant's drawer state; the other build frames the given child and binds
 * nothing. Changes to these three end in refresh(), which caches the selected key set and decides
 * whether the button shows. A tap on the button uses that cache: the draft goes into the notifier
 * first, then the page for the draft's id is pushed.
 */
#include "modules/key_management/presentation/shell/key_management_mobile_shell.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/components/widgets/mobile_floating_action_button.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/module_keys.h"
#include "core/session/module_tenant.h"
#include "core/session/session_manager.h"
#include "core/shell/views/shell_views.h"
#include "core/theme/ui/build_context.h"
#include "modules/key_management/key_management_routes.h"
#include "modules/key_management/models/key_distribution.h"
#include "modules/key_management/presentation/shell/key_management_result_view.h"
#include "modules/key_management/state/key_management_command_bars.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "shared/layout/widgets/narrow_fallback_page.h"

namespace orv {

KeyManagementMobileShell::KeyManagementMobileShell(AppScope& scope, const AppTabItem& tab, QWidget* child,
                                                   bool root, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_tenant(scope.read(moduleTenantProvider, ModuleKeys::keyManagement)) {
    setObjectName(QStringLiteral("keyManagementMobileShell"));
    const ShellViews& views = scope.read(shellViewsProvider);
    NarrowFallbackPage::Parts parts{
        .searchButton = views.createTopBarButton(ShellViews::TopBarButton::mobileSearch, nullptr),
        .accountButton = views.createTopBarButton(ShellViews::TopBarButton::mobileAccount, nullptr)};
    if (root) {
        m_results = new KeyManagementResultView(scope, nullptr, true);
        parts.body = m_results;
        parts.drawer = tab.drawer ? views.createModuleView(*tab.drawer, nullptr) : nullptr;
    } else {
        parts.body = child;
        // The callback captures the scope rather than the shell, so the scope must outlive the
        // page that holds it.
        parts.back = [&scope] { goToKeyManagementRoot(scope); };
    }
    // parts is used up by this move. The result view stays reachable through m_results.
    m_page = new NarrowFallbackPage(std::move(parts), this);
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(0, 0, 0, 0);
    column->addWidget(m_page);
    bindUi(m_page->titleLabel(), [label = m_page->titleLabel()] {
        label->setText(BuildContextX::l10n(label).pick(u"Schlüsselverwaltung", u"Key management",
                                                       u"Gestion des clés", u"Gestione chiavi"));
    });

    if (root) {
        // The button is a child of the shell and not in the column, so no layout places it:
        // refresh() and resizeEvent() have to.
        m_addButton = new MobileFloatingActionButton([this] { addDistribution(); }, std::nullopt,
                                                     QStringLiteral("mobile_floating_action_button"), this);
        bindUi(m_addButton, [button = m_addButton] {
            button->setToolTip(BuildContextX::l10n(button).pick(u"Neue Ausgabe", u"New distribution",
                                                                u"Nouvelle remise", u"Nuova consegna"));
        });
        m_addButton->hide();
        connect(&m_tenant, &StateHolder::changed, this, [this] { bindTenant(); });
        connect(&scope.read(actionPermissionsManagerProvider), &StateHolder::changed, this,
                [this] { refresh(); });
        bindTenant();
    }
}

void KeyManagementMobileShell::bindTenant() {
    rebindTenantWatch(m_state, m_scope, keyManagementDrawerProvider, m_tenant.state(), this,
                      [this] { refresh(); });
    refresh();
}

// Without a tenant there is no level to ask for, and the answer is no. A level of 1 is refused, 2
// and above pass.
bool KeyManagementMobileShell::mayWrite() const {
    const std::optional<int> tenant = m_tenant.state();
    return tenant && m_scope.read(actionPermissionsManagerProvider)
                             .checkPermission(ModuleKeys::keyManagement, *tenant) >= 2;
}

void KeyManagementMobileShell::refresh() {
    // Cleared first, so that a state without a value leaves no earlier key set behind for a draft.
    m_selectedKey.reset();
    if (m_state && m_state->state().hasValue())
        m_selectedKey = m_state->state().value().selectedKey;
    if (!m_addButton)
        return;
    m_addButton->setVisible(m_selectedKey && mayWrite());
    // isVisible() is also false while the shell itself is not on screen. The button is then placed
    // by resizeEvent().
    if (m_addButton->isVisible()) {
        m_addButton->placeInCorner();
        m_addButton->raise();
    }
}

void KeyManagementMobileShell::addDistribution() {
    // The level may have dropped since the button showed.
    const std::optional<int> tenant = m_tenant.state();
    if (!tenant || !m_selectedKey || !mayWrite())
        return;
    const KeyDistribution draft = KeyDistribution::newDraft(*m_selectedKey);
    // The draft is in the notifier before its page opens, and both calls use the same draft, so
    // the ids match.
    m_scope.read(keyManagementDrawerProvider, *tenant).startNewDistributionDraft(draft);
    pushKeyDistributionPage(m_scope, draft.schluesselausgabeId, this);
}

void KeyManagementMobileShell::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    if (m_addButton)
        m_addButton->placeInCorner();
}

} // namespace orv
