/*
 * Keeps one command bar in step with two signals: a change of tenant claims that tenant's holder
 * and rebuilds, a change of the holder only rebuilds. start() has to run from the subclass's
 * constructor, because bindTenant() reaches pure virtual methods that the base constructor cannot
 * call.
 */
#include "shared/controls/command_bar/widgets/tenant_command_bar.h"

#include <QHBoxLayout>

#include "core/session/session_manager.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"

namespace orv {

TenantCommandBarBase::TenantCommandBarBase(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_tenant(scope.read(activeTenantIdProvider)), m_row(new QHBoxLayout(this)) {
    m_row->setContentsMargins(0, 0, 0, 0);
}

TenantCommandBarBase::~TenantCommandBarBase() = default;

void TenantCommandBarBase::start() {
    // The tenant holder lives in the scope, which outlives the bar.
    connect(&m_tenant, &StateHolder::changed, this, &TenantCommandBarBase::bindTenant);
    bindTenant();
}

void TenantCommandBarBase::bindTenant() {
    // Without this, claiming the same holder again would connect it twice and rebuild twice per
    // change.
    if (m_holder)
        m_holder->disconnect(this);
    m_holder = claimHolder(m_tenant.state());
    if (m_holder)
        connect(m_holder, &StateHolder::changed, this, &TenantCommandBarBase::rebuild);
    rebuild();
    // Released last: until rebuild() has deleted the old bar, that bar still draws the previous
    // holder's controller.
    dropPrevious();
}

void TenantCommandBarBase::dropBar() {
    // The QPointer turns null by itself, so a repeated call deletes null; m_bar is a plain pointer
    // and needs the reset.
    delete m_frame;
    m_bar = nullptr;
}

void TenantCommandBarBase::rebuild() {
    dropBar();
    SuperCommandBarControllerBase* controller = currentController();
    if (!controller) {
        // Without a tenant: an empty box of size zero.
        setFixedHeight(0);
        return;
    }
    // Undoes setFixedHeight(0), which pinned both the minimum and the maximum.
    setMinimumHeight(0);
    setMaximumHeight(QWIDGETSIZE_MAX);
    m_bar = new SuperCommandbar(controller);
    m_frame = new ContentCommandBarTemplate(m_bar, this);
    m_row->addWidget(m_frame);
}

} // namespace orv
