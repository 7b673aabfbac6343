#pragma once

#include <array>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QVariant>

#include "app/router/route_table.h"
#include "core/auth/auth_state.h"
#include "core/navigation/app_tab.h"
#include "core/utils/callback.h"
#include "core/utils/pending_callback.h"

namespace orv {

class ModuleRegistry;

// The guards: where a location goes instead, or nothing.
std::optional<QString> appRedirect(const QString& location, bool updateRequired, const AuthState& auth);

// The first location of a navigation branch: the path of its tab, or the
// full search page for the search branch; empty for any other index.
QString branchStart(int branch);

// The program's route table: the frame's own routes (update, sign-in pages,
// licences), then every route the modules registered; a branch whose first
// location no route matches gets an unnamed placeholder route there, so
// its tab leads somewhere until its module gives its routes. Throws
// RouteTableError for a route name given twice or a module route without
// a name.
QList<RouteDef> appRoutes(const ModuleRegistry& modules);

// Keeps the current location, applies the guards to every navigation and
// remembers each branch's own last location. Pages may be pushed over the
// current one and hand an answer back to whoever pushed them.
class AppRouter : public QObject {
    Q_OBJECT

public:
    static constexpr int maxRedirects = 5;

    // Throws RouteTableError when a route name is given twice.
    AppRouter(QList<RouteDef> routes, AuthState auth, std::function<bool()> updateRequired,
              QObject* parent = nullptr);
    ~AppRouter() override;

    // The first location: "/dashboard" when signed in, "/" otherwise.
    static QString initialLocation(const AuthState& auth);

    // Shows a location in place of the current one; pushed pages are left
    // (their callers hear no answer). An unknown location changes nothing.
    // extra reaches the page with its match.
    void go(const QString& location, const QVariant& extra = {});
    bool goNamed(const QString& name, const QMap<QString, QString>& params = {},
                 const QMap<QString, QString>& query = {}, const QVariant& extra = {});

    // Shows a location over the current page, which stays as it is
    // underneath. done receives the answer the pushed page gives to pop():
    // later, once, while context lives; an invalid value when the page went
    // without one (another navigation left it, the router went). False
    // when the location is unknown or the guards send it elsewhere; done
    // then hears the invalid value.
    bool push(const QString& location, QObject* context, Callback<QVariant> done, const QVariant& extra = {});
    bool pushNamed(const QString& name, const QMap<QString, QString>& params,
                   const QMap<QString, QString>& query, QObject* context, Callback<QVariant> done,
                   const QVariant& extra = {});
    // Takes the pushed page on top away and hands result to its caller.
    // Refused (false, nothing changes) when no page was pushed.
    bool pop(const QVariant& result = {});
    // Pages pushed over the location that go() showed.
    int depth() const { return int(m_pushed.size()); }

    // Shows a branch at the location it was last left at (or its first);
    // with initialLocation at its first location, forgetting the other.
    void goBranch(int branch, bool initialLocation = false);
    // Evaluates the guards again (the update gate changed).
    void refresh();

    // The page on top: the last pushed one, else the one go() showed.
    const std::optional<RouteMatch>& current() const { return m_current; }
    int currentBranch() const { return m_current ? m_current->route.branch : -1; }
    QString branchLocation(int branch) const;
    const AuthState& authState() const { return m_auth; }
    const RouteTable& table() const { return m_table; }

signals:
    void locationChanged(const orv::RouteMatch& match);

private:
    struct Pushed {
        RouteMatch match;
        std::shared_ptr<PendingCallback<QVariant>> answer;
    };

    // Where the guards let a navigation to requested go.
    QString guarded(const QString& requested) const;
    void leavePushed();

    RouteTable m_table;
    AuthState m_auth;
    std::function<bool()> m_updateRequired;
    // What go() showed, and the page on top.
    std::optional<RouteMatch> m_base;
    std::optional<RouteMatch> m_current;
    std::vector<Pushed> m_pushed;
    std::array<QString, kBranchCount> m_branchLocations;
};

} // namespace orv
