#include "shared/layout/widgets/feature_shell_guard.h"

#include <QLabel>
#include <QVBoxLayout>

#include "core/live/failed_load_retry.h"
#include "core/navigation/shell_controller.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/shell/views/shell_views.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "shared/layout/widgets/narrow_fallback_page.h"

namespace orv {

FeatureShellGuard::FeatureShellGuard(AppScope& scope, Args args, QWidget* parent)
    : QWidget(parent), m_scope(&scope), m_permissionKey(std::move(args.permissionKey)),
      m_title(std::move(args.title)), m_desktopBuilder(std::move(args.desktopBuilder)),
      m_mobileBuilder(std::move(args.mobileBuilder)), m_onActivated(std::move(args.onActivated)),
      m_checksAccess(args.checksAccess), m_child(args.child), m_tenant(&scope.read(activeTenantIdProvider)),
      m_permissions(&scope.read(actionPermissionsManagerProvider)),
      m_shell(&scope.read(shellControllerProvider, m_permissionKey)) {
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 0, 0, 0);
    m_column->setSpacing(0);
    if (m_child) {
        m_child->setParent(this);
        m_child->hide();
    }
    m_lastTick = m_shell->state().activationTick;
    connect(m_tenant, &StateHolder::changed, this, &FeatureShellGuard::rebuild);
    connect(m_permissions, &StateHolder::changed, this, &FeatureShellGuard::rebuild);
    connect(m_shell, &StateHolder::changed, this, &FeatureShellGuard::followShellState);
    rebuild();
}

std::optional<int> FeatureShellGuard::activeTenant() const {
    return m_tenant ? m_tenant->state() : std::nullopt;
}

bool FeatureShellGuard::isAllowed(int tenantId) const {
    return m_permissions && m_permissions->checkPermission(m_permissionKey, tenantId) > 0;
}

void FeatureShellGuard::rebuild() {
    const std::optional<int> tenant = activeTenant();
    const std::optional<AppTabItem> tab = getTabForAction(m_permissionKey);
    Showing next = Showing::frame;
    if (m_checksAccess && (!tenant || !isAllowed(*tenant)))
        next = Showing::nothing;
    else if (!tab)
        next = Showing::noTab;
    // Another tenant in which the module is allowed as well keeps the frame
    // and everything the user arranged in it.
    const bool framed = (m_showing == Showing::frame || m_showing == Showing::fallback) && m_frame;
    if (next == Showing::frame ? framed : next == m_showing)
        return;

    clear();
    m_showing = next;
    if (next == Showing::noTab) {
        m_noTab = new QLabel(this);
        m_noTab->setAlignment(Qt::AlignCenter);
        m_noTab->setWordWrap(true);
        bindUi(m_noTab, [label = m_noTab] {
            label->setText(BuildContextX::l10n(label).pick(u"Kein Tab gefunden", u"No tab found",
                                                           u"Aucun onglet trouvé", u"Scheda non trovata"));
            applyTextStyle(label, BuildContextX::textStyle(label, UITextRole::body, UIRegion::content));
        });
        m_column->addWidget(m_noTab);
        m_noTab->show();
        return;
    }
    if (next == Showing::frame) {
        // Hidden while it waited in the guard: shown again before the frame
        // takes it, so that the frame decides from then on (the members'
        // area keeps it hidden behind a placeholder).
        if (m_child)
            m_child->show();
        m_frame = buildFrame(*tab);
    }
    // A frame that did not take it leaves it waiting, hidden.
    if (m_child && !(m_frame && m_frame->isAncestorOf(m_child)))
        m_child->hide();
    if (!m_frame) {
        m_showing = Showing::nothing;
        return;
    }
    m_column->addWidget(m_frame);
    m_frame->show();
}

QWidget* FeatureShellGuard::buildFrame(const AppTabItem& tab) {
    const bool desktop = !m_scope || isDesktopLayout(m_scope->read(deviceTypeProvider));
    if (desktop)
        return m_desktopBuilder ? m_desktopBuilder(this, tab, m_child) : nullptr;
    if (m_mobileBuilder)
        return m_mobileBuilder(this, tab, m_child);
    m_showing = Showing::fallback;
    return buildFallback(tab);
}

QWidget* FeatureShellGuard::buildFallback(const AppTabItem& tab) {
    const ShellViews& views = m_scope->read(shellViewsProvider);
    auto* page = new NarrowFallbackPage(
        {.title = m_title,
         .body = m_child,
         .drawer = tab.drawer ? views.createModuleView(*tab.drawer, nullptr) : nullptr,
         .searchButton = views.createTopBarButton(ShellViews::TopBarButton::mobileSearch, nullptr),
         .accountButton = views.createTopBarButton(ShellViews::TopBarButton::mobileAccount, nullptr)},
        this);
    return page;
}

void FeatureShellGuard::setTitle(const QString& title) {
    m_title = title;
    if (auto* page = m_showing == Showing::fallback ? qobject_cast<NarrowFallbackPage*>(m_frame) : nullptr)
        page->titleLabel()->setText(title);
}

QWidget* FeatureShellGuard::takeChild() {
    clear();
    QWidget* child = m_child;
    m_child = nullptr;
    if (child)
        child->setParent(nullptr);
    return child;
}

void FeatureShellGuard::clear() {
    // The main view is the guard's: take it back before its frame goes.
    if (m_child && m_child->parentWidget() != this) {
        m_child->setParent(this);
        m_child->hide();
    }
    // Later, not now: the change that led here may come from inside them.
    for (QWidget* gone : {static_cast<QWidget*>(m_frame), static_cast<QWidget*>(m_noTab)}) {
        if (gone) {
            m_column->removeWidget(gone);
            gone->hide();
            gone->deleteLater();
        }
    }
    m_frame = nullptr;
    m_noTab = nullptr;
    m_showing = Showing::nothing;
}

void FeatureShellGuard::followShellState() {
    if (!m_shell)
        return;
    const int tick = m_shell->state().activationTick;
    if (tick == m_lastTick)
        return;
    m_lastTick = tick;
    // After the current event: the switch that raised the tick finishes
    // first. Every tick runs its own work, also while an earlier one runs.
    // The work knows when the tab was shown: what fails until it runs
    // came after.
    const Moment shown = momentNow();
    QMetaObject::invokeMethod(
        this, [this, shown] { runActivation(shown); }, Qt::QueuedConnection);
}

void FeatureShellGuard::runActivation(Moment shown) {
    // Showing the tab again is the moment to run what failed before while
    // the server was out of reach.
    if (m_scope)
        if (FailedLoadRetry* retry = m_scope->existing(failedLoadRetryProvider))
            retry->retry(shown);
    const std::optional<int> tenant = activeTenant();
    if (tenant && isAllowed(*tenant) && m_onActivated && m_scope)
        m_onActivated(*m_scope, *tenant);
}

} // namespace orv
