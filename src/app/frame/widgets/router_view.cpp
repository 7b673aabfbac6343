#include "app/frame/widgets/router_view.h"

#include <algorithm>
#include <optional>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLabel>

#include "app/router/app_router_provider.h"

namespace orv {

namespace {

// Where a widget sits in its page: per level down from the page, its class
// and its place among the siblings of that class.
using WidgetPath = std::vector<std::pair<QByteArray, int>>;

int placeAmongKin(const QWidget* w) {
    int place = 0;
    for (const QObject* sibling : w->parentWidget()->children()) {
        if (sibling == w)
            return place;
        if (sibling->isWidgetType() && sibling->metaObject() == w->metaObject())
            ++place;
    }
    return place;
}

std::optional<WidgetPath> pathIn(const QWidget* page, const QWidget* w) {
    WidgetPath path;
    for (; w && w != page; w = w->parentWidget())
        path.emplace_back(w->metaObject()->className(), placeAmongKin(w));
    if (w != page)
        return std::nullopt;
    std::reverse(path.begin(), path.end());
    return path;
}

QWidget* widgetAt(QWidget* page, const WidgetPath& path) {
    QWidget* w = page;
    for (const auto& [className, place] : path) {
        QWidget* next = nullptr;
        int seen = 0;
        for (QObject* child : w->children()) {
            if (!child->isWidgetType() || child->metaObject()->className() != className)
                continue;
            if (seen++ == place) {
                next = static_cast<QWidget*>(child);
                break;
            }
        }
        if (!next)
            return nullptr;
        w = next;
    }
    return w;
}

// The widget of the window that has or last had the keyboard focus.
QWidget* focusedIn(const QWidget* page) {
    QWidget* focus = QApplication::focusWidget();
    if (!focus || !page->isAncestorOf(focus))
        focus = page->window()->focusWidget();
    return focus && page->isAncestorOf(focus) ? focus : nullptr;
}

} // namespace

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
    dropPushed(0);
    dropBranches();
    connect(router, &AppRouter::locationChanged, this, &RouterView::show);
    if (router->current())
        show(*router->current());
}

QWidget* RouterView::build(const RouteMatch& match, QWidget* parent) {
    auto it = match.route.name.isEmpty() ? m_builders.end() : m_builders.find(match.route.name);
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

void RouterView::dropPushed(int keep) {
    while (int(m_pushed.size()) > keep) {
        QPointer<QWidget> page = m_pushed.back();
        m_pushed.pop_back();
        if (!page)
            continue;
        if (auto* stack = qobject_cast<QStackedWidget*>(page->parentWidget()))
            stack->removeWidget(page);
        page->hide();
        // Later: the pop may come from the page itself.
        page->deleteLater();
    }
}

void RouterView::ensureBranchShell() {
    if (m_branchShell)
        return;
    m_branchStack = new QStackedWidget;
    for (int i = 0; i < kBranchCount; ++i)
        m_branchStack->addWidget(new QWidget);
    m_branchShell =
        m_branchShellBuilder ? m_branchShellBuilder(m_branchStack, *m_router, this) : m_branchStack.data();
    addWidget(m_branchShell);
}

void RouterView::show(const RouteMatch& match) {
    // A new location of a tab builds its page anew, the list the user
    // works in too: the keyboard stays at the same place in the new page
    // (a click on a row, then the arrow keys) rather than going on to the
    // next widget of the window. Another tab keeps its own, and the pages
    // outside the tabs (sign-in) place it themselves.
    QWidget* before =
        match.route.branch >= 0 && m_shownBranch == match.route.branch ? currentPage() : nullptr;
    const QWidget* focused = before ? focusedIn(before) : nullptr;
    const std::optional<WidgetPath> focusPath = focused ? pathIn(before, focused) : std::nullopt;
    showPage(match);
    m_shownBranch = match.route.branch;
    QWidget* after = currentPage();
    if (focusPath && after && after != before) {
        QWidget* same = widgetAt(after, *focusPath);
        if (same && same->isVisible() && same->isEnabled() && same->focusPolicy() != Qt::NoFocus)
            same->setFocus(Qt::OtherFocusReason);
    }
    emit pageShown(match);
}

void RouterView::showPage(const RouteMatch& match) {
    const int depth = m_router ? m_router->depth() : 0;
    dropPushed(depth);
    if (depth > int(m_pushed.size())) {
        showPushed(match);
    } else if (depth > 0) {
        // Back to a page pushed earlier, as it was left.
        QWidget* page = m_pushed.back();
        if (m_branchStack && page->parentWidget() == m_branchStack) {
            setCurrentWidget(m_branchShell);
            m_branchStack->setCurrentWidget(page);
        } else {
            setCurrentWidget(page);
        }
    } else {
        showBase(match);
    }
}

void RouterView::showPushed(const RouteMatch& match) {
    if (match.route.branch >= 0) {
        ensureBranchShell();
        QWidget* page = build(match, m_branchStack);
        m_branchStack->addWidget(page);
        setCurrentWidget(m_branchShell);
        m_branchStack->setCurrentWidget(page);
        m_pushed.push_back(page);
        return;
    }
    QWidget* page = build(match, this);
    addWidget(page);
    setCurrentWidget(page);
    m_pushed.push_back(page);
}

void RouterView::showBase(const RouteMatch& match) {
    const int branch = match.route.branch;
    if (branch < 0) {
        dropBranches();
        // Back from a pushed page: the page underneath as it was left.
        if (m_page && m_pageLocation == match.location && !match.extra.isValid()) {
            setCurrentWidget(m_page);
            return;
        }
        QWidget* old = m_page;
        m_page = build(match, this);
        m_pageLocation = match.location;
        addWidget(m_page);
        setCurrentWidget(m_page);
        if (old) {
            removeWidget(old);
            old->deleteLater();
        }
        return;
    }

    if (m_page) {
        removeWidget(m_page);
        m_page->deleteLater();
        m_page = nullptr;
    }
    ensureBranchShell();
    setCurrentWidget(m_branchShell);

    // A branch shows a new page only when its location changed (or the
    // navigation carries a value for the page); switching back to a branch
    // finds its page as it was left.
    if (m_branchPageLocations[branch] != match.location || !m_branchPages[branch] || match.extra.isValid()) {
        QWidget* slot = m_branchStack->widget(branch);
        QWidget* page = build(match, m_branchStack);
        m_branchStack->insertWidget(branch, page);
        m_branchStack->removeWidget(slot);
        slot->deleteLater();
        m_branchPages[branch] = page;
        m_branchPageLocations[branch] = match.location;
    }
    m_branchStack->setCurrentIndex(branch);
}

QWidget* RouterView::branchPage(int branch) const {
    return branch >= 0 && branch < kBranchCount ? m_branchPages[branch].data() : nullptr;
}

QWidget* RouterView::currentPage() const {
    if (!m_pushed.empty() && m_pushed.back())
        return m_pushed.back();
    if (m_page)
        return m_page;
    return m_branchStack ? m_branchStack->currentWidget() : nullptr;
}

QList<QWidget*> RouterView::pushedPages() const {
    QList<QWidget*> out;
    for (const QPointer<QWidget>& page : m_pushed)
        out.append(page.data());
    return out;
}

} // namespace orv
