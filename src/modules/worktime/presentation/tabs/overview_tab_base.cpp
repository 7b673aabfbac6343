#include "modules/worktime/presentation/tabs/overview_tab_base.h"

#include <QScrollArea>
#include <QVBoxLayout>

#include "core/components/widgets/failed_load_view.h"
#include "core/session/session_manager.h"
#include "core/theme/device_type.h"
#include "core/theme/ui/build_context.h"
#include "modules/worktime/presentation/tabs/overview_texts.h"
#include "modules/worktime/presentation/widgets/date_navigators.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"

namespace orv {

OverviewTabBase::OverviewTabBase(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(scope), m_mobile(!isDesktopLayout(scope.read(deviceTypeProvider))),
      m_tenant(scope.read(activeTenantIdProvider)), m_layout(new QVBoxLayout(this)) {
    m_layout->setContentsMargins(0, 0, 0, 0);
}

void OverviewTabBase::follow() {
    connect(&m_tenant, &StateHolder::changed, this, [this] { tenantChanged(); });
    bindUi(this, [this] { rebuild(); });
    tenantChanged();
}

void OverviewTabBase::tenantChanged() {
    const std::optional<int> tenant = m_tenant.state();
    if (m_following && tenant == m_boundTenant)
        return;
    m_following = true;
    m_boundTenant = tenant;
    bindTenant(tenant);
}

void OverviewTabBase::showLoading() {
    m_loading = true;
    m_errorText.clear();
    replaceBody(OverviewLook::progress());
}

void OverviewTabBase::showError(const Failure& failure) {
    m_loading = false;
    m_errorText = OverviewTexts::errorPrefix(BuildContextX::l10n(this)) + failure.message;
    if (failure.cause == FailureCause::none)
        return replaceBody(OverviewLook::centredText(m_errorText));
    showFailure([message = failure.message](
                    const AppLocalizations& l) { return OverviewTexts::errorPrefix(l) + message; },
                failure.cause);
}

void OverviewTabBase::showFailure(FailedLoadView::Text text, FailureCause cause) {
    m_loading = false;
    auto* view = new FailedLoadView(m_scope);
    view->setFailure(std::move(text), cause);
    replaceBody(view);
}

void OverviewTabBase::showContent(QWidget* content) {
    m_loading = false;
    m_errorText.clear();
    replaceBody(content);
}

YearDateNavigatorWidget* OverviewTabBase::yearNavigator() const {
    return m_yearNavigator;
}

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
    m_yearNavigator = navigator;
}

void OverviewTabBase::replaceBody(QWidget* body) {
    m_yearNavigator = nullptr;
    if (m_body) {
        // Later: the change may come from inside a child's own signal.
        m_layout->removeWidget(m_body);
        m_body->hide();
        m_body->deleteLater();
    }
    m_body = body;
    m_layout->addWidget(body);
    body->show();
}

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
