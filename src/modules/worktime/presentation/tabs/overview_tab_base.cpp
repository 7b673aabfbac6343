/*
 * Switches an overview tab between progress, failure and content, and rebinds it when the active
 * tenant changes. A derived tab calls follow() once its members exist, which leads to
 * bindTenant(); its rebuild() then reports a state through the show methods. Each of these drops
 * the old content before showing the next.
 */
#include "modules/worktime/presentation/tabs/overview_tab_base.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/session/session_manager.h"
#include "core/theme/device_type.h"
#include "modules/worktime/presentation/widgets/date_navigators.h"

namespace orv {

OverviewTabBase::OverviewTabBase(AppScope& scope, QWidget* parent, FailedLoadView::Text failed)
    : QWidget(parent), m_scope(scope), m_mobile(!isDesktopLayout(scope.read(deviceTypeProvider))),
      m_tenant(scope.read(activeTenantIdProvider)),
      m_state(new LoadStateView(scope, std::move(failed), this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_state);
}

QString OverviewTabBase::errorText() const {
    return m_state->failureText();
}

bool OverviewTabBase::isLoading() const {
    return m_state->showing() == LoadStateView::Showing::progress;
}

void OverviewTabBase::follow() {
    connect(&m_tenant, &StateHolder::changed, this, [this] { tenantChanged(); });
    bindUi(this, [this] { rebuild(); });
    // Binds at once, without waiting for a change. The call is virtual, so it must not come from
    // this base's constructor.
    tenantChanged();
}

void OverviewTabBase::tenantChanged() {
    const std::optional<int> tenant = m_tenant.state();
    // m_boundTenant starts empty, just like "no tenant". m_following tells the two apart, so the
    // first call still reaches bindTenant() when no tenant is active.
    if (m_following && tenant == m_boundTenant)
        return;
    m_following = true;
    m_boundTenant = tenant;
    bindTenant(tenant);
}

void OverviewTabBase::showLoading() {
    dropContent();
    m_state->showProgress();
}

void OverviewTabBase::showError(const Failure& failure) {
    dropContent();
    m_state->showFailure(failure);
}

void OverviewTabBase::showContent(QWidget* content) {
    dropContent();
    m_content = content;
    m_state->showPage(content);
}

YearDateNavigatorWidget* OverviewTabBase::yearNavigator() const {
    return m_yearNavigator;
}

// On the desktop the navigation is ignored.
void OverviewTabBase::showYearContent(QWidget* content, YearNavigation navigation) {
    if (!m_mobile)
        return showContent(content);
    auto* column = new QWidget;
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* navigator = new YearDateNavigatorWidget(navigation.year, std::move(navigation.previous),
                                                  std::move(navigation.next));
    layout->addWidget(navigator);
    layout->addWidget(content, 1);
    showContent(column);
    // Set only after showContent(), whose dropContent() clears this pointer.
    m_yearNavigator = navigator;
}

void OverviewTabBase::dropContent() {
    m_yearNavigator = nullptr;
    // The progress indicator first: the content's own failure line would
    // say a failure of other data above it.
    if (m_state->showing() == LoadStateView::Showing::page)
        m_state->showProgress();
    m_state->dropPage(m_content);
}

// Installs the layout on content and returns it through column, which must not be null. The area
// owns content but has no parent itself, so the caller must place it.
QScrollArea* OverviewTabBase::scrolling(QWidget* content, QVBoxLayout** column) {
    *column = new QVBoxLayout(content);
    (*column)->setContentsMargins(0, 0, 0, 32);
    (*column)->setSpacing(0);
    auto* area = new QScrollArea;
    area->setFrameShape(QFrame::NoFrame);
    area->setWidgetResizable(true);
    area->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    area->setWidget(content);
    return area;
}

} // namespace orv
