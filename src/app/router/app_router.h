#pragma once

#include <array>
#include <functional>
#include <optional>

#include <QObject>

#include "app/router/route_table.h"
#include "core/auth/auth_state.h"

namespace orv {

// The navigation branches of the signed-in part, in index order; 0 to 5
// are the module tabs.
enum class AppBranch { dashboard, members, events, documents, worktime, keyManagement, fullSearch };
inline constexpr int appBranchCount = 7;

// The guards: where a location goes instead, or nothing.
std::optional<QString> appRedirect(const QString& location, bool updateRequired, const AuthState& auth);

// The program's route table: the sign-in pages, the update page, and the
// main routes of each branch.
QList<RouteDef> appRoutes();

// Keeps the current location, applies the guards to every navigation and
// remembers each branch's own last location.
class AppRouter : public QObject {
    Q_OBJECT

public:
    static constexpr int maxRedirects = 5;

    AppRouter(QList<RouteDef> routes, AuthState auth, std::function<bool()> updateRequired,
              QObject* parent = nullptr);

    // The first location: "/dashboard" when signed in, "/" otherwise.
    static QString initialLocation(const AuthState& auth);

    void go(const QString& location);
    bool goNamed(const QString& name, const QMap<QString, QString>& params = {},
                 const QMap<QString, QString>& query = {});
    // Shows a branch at the location it was last left at (or its first);
    // with initialLocation at its first location, forgetting the other.
    void goBranch(int branch, bool initialLocation = false);
    // Evaluates the guards again (the update gate changed).
    void refresh();

    const std::optional<RouteMatch>& current() const { return m_current; }
    int currentBranch() const { return m_current ? m_current->route.branch : -1; }
    QString branchLocation(int branch) const;
    const AuthState& authState() const { return m_auth; }
    const RouteTable& table() const { return m_table; }

signals:
    void locationChanged(const orv::RouteMatch& match);

private:
    RouteTable m_table;
    AuthState m_auth;
    std::function<bool()> m_updateRequired;
    std::optional<RouteMatch> m_current;
    std::array<QString, appBranchCount> m_branchLocations;
};

} // namespace orv
