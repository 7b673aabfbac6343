#include "app/frame/widgets/router_view.h"

#include <QLabel>

#include "app/router/app_router_provider.h"

namespace orv {

RouterView::RouterView(AppRouterHolder& routers, QWidget* parent)
    : QStackedWidget(parent), m_routers(routers) {
    connect(&m_routers, &AppRouterHolder::routerChanged, this, &RouterView::attach);
}

void RouterView::setPageBuilder(const QString& routeName, PageBuilder builder) {
    m_builders[routeName] = std::move(builder);
}

void RouterView::start() {
    attach(&m_routers.router());
}

void RouterView::attach(AppRouter* router) {
    if (m_router)
        disconnect(m_router, nullptr, this, nullptr);
    m_router = router;
    // A new router belongs to a new sign-in state: nothing of the branches
    // of the previous one is kept.
    dropBranches();
    connect(router, &AppRouter::locationChanged, this, &RouterView::show);
    if (router->current())
        show(*router->current());
}

QWidget* RouterView::build(const RouteMatch& match, QWidget* parent) {
    auto it = m_builders.find(match.route.name);
    if (it != m_builders.end())
        return it->second(match, parent);
    if (m_fallback)
        return m_fallback(match, parent);
    auto* label = new QLabel(match.route.name, parent);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

void RouterView::dropBranches() {
    if (m_branchShell) {
        removeWidget(m_branchShell);
        m_branchShell->deleteLater();
    }
    m_branchShell = nullptr;
    m_branchStack = nullptr;
    m_branchPages.fill(nullptr);
    m_branchPageLocations.fill(QString());
}

void RouterView::show(const RouteMatch& match) {
    const int branch = match.route.branch;
    if (branch < 0) {
        dropBranches();
        QWidget* old = m_page;
        m_page = build(match, this);
        addWidget(m_page);
        setCurrentWidget(m_page);
        if (old) {
            removeWidget(old);
            old->deleteLater();
        }
        emit pageShown(match);
        return;
    }

    if (m_page) {
        removeWidget(m_page);
        m_page->deleteLater();
        m_page = nullptr;
    }
    if (!m_branchShell) {
        m_branchStack = new QStackedWidget;
        for (int i = 0; i < appBranchCount; ++i)
            m_branchStack->addWidget(new QWidget);
        m_branchShell = m_branchShellBuilder ? m_branchShellBuilder(m_branchStack, *m_router, this)
                                             : m_branchStack.data();
        addWidget(m_branchShell);
    }
    setCurrentWidget(m_branchShell);

    // A branch shows a new page only when its location changed; switching
    // back to a branch finds its page as it was left.
    if (m_branchPageLocations[branch] != match.location || !m_branchPages[branch]) {
        QWidget* slot = m_branchStack->widget(branch);
        QWidget* page = build(match, m_branchStack);
        m_branchStack->insertWidget(branch, page);
        m_branchStack->removeWidget(slot);
        slot->deleteLater();
        m_branchPages[branch] = page;
        m_branchPageLocations[branch] = match.location;
    }
    m_branchStack->setCurrentIndex(branch);
    emit pageShown(match);
}

QWidget* RouterView::branchPage(int branch) const {
    return branch >= 0 && branch < appBranchCount ? m_branchPages[branch].data() : nullptr;
}

QWidget* RouterView::currentPage() const {
    if (m_page)
        return m_page;
    return m_branchStack ? m_branchStack->currentWidget() : nullptr;
}

} // namespace orv
