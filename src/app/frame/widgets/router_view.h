#pragma once

#include <array>
#include <functional>
#include <map>
#include <optional>
#include <vector>

#include <QPointer>
#include <QStackedWidget>

#include "app/router/app_router.h"

namespace orv {

class AppRouterHolder;

// Shows the page of the router's current location. Pages outside the
// branches are built anew at each visit; each branch keeps its page while
// another branch is shown, and the branches sit in the branch shell (the
// main shell) that the frame supplies. A pushed page lies over the page it
// was pushed on (in the branch area for a branch's route), which stays as
// it is underneath until the pushed one is popped.
class RouterView : public QStackedWidget {
    Q_OBJECT

public:
    // Builds the page of a route (a route outside the branches, or a page
    // inside a branch).
    using PageBuilder = std::function<QWidget*(const RouteMatch& match, QWidget* parent)>;
    // Builds the shell around the branches: it receives the container with
    // one page stack per branch and switches branches through the router.
    using BranchShellBuilder =
        std::function<QWidget*(QStackedWidget* branches, AppRouter& router, QWidget* parent)>;

    RouterView(AppRouterHolder& routers, QWidget* parent = nullptr);

    // Shows the router's location and follows it; call after the builders
    // are set.
    void start();

    void setPageBuilder(const QString& routeName, PageBuilder builder);
    // Used for routes without a builder of their own.
    void setFallbackBuilder(PageBuilder builder) { m_fallback = std::move(builder); }
    void setBranchShellBuilder(BranchShellBuilder builder) { m_branchShellBuilder = std::move(builder); }

    // The widget now shown for a branch (tests, the main shell); pushed
    // pages are not a branch's.
    QWidget* branchPage(int branch) const;
    QWidget* currentPage() const;
    // The pushed pages, the one on top last.
    QList<QWidget*> pushedPages() const;

signals:
    void pageShown(const orv::RouteMatch& match);

private:
    void attach(AppRouter* router);
    void show(const RouteMatch& match);
    void showPage(const RouteMatch& match);
    void showBase(const RouteMatch& match);
    void showPushed(const RouteMatch& match);
    QWidget* build(const RouteMatch& match, QWidget* parent);
    void ensureBranchShell();
    void dropBranches();
    void dropPushed(int keep);

    AppRouterHolder& m_routers;
    QPointer<AppRouter> m_router;
    std::map<QString, PageBuilder> m_builders;
    PageBuilder m_fallback;
    BranchShellBuilder m_branchShellBuilder;

    QPointer<QWidget> m_page; // the page outside the branches
    QString m_pageLocation;
    QPointer<QWidget> m_branchShell; // the main shell, while in the branches
    QPointer<QStackedWidget> m_branchStack;
    std::array<QPointer<QWidget>, kBranchCount> m_branchPages{};
    std::array<QString, kBranchCount> m_branchPageLocations{};
    std::vector<QPointer<QWidget>> m_pushed;
    std::optional<int> m_shownBranch; // the branch of the location shown
};

} // namespace orv
