#include "app/router/app_router.h"

namespace orv {

namespace {
const QString kUpdate = QStringLiteral("/update");
const QString kLogin = QStringLiteral("/");
const QString kConfirmation = QStringLiteral("/login-confirmation");
const QString kDashboard = QStringLiteral("/dashboard");

QString pathOf(const QString& location) {
    const int q = location.indexOf(QLatin1Char('?'));
    return q < 0 ? location : location.left(q);
}

const std::array<QString, appBranchCount> kBranchStarts = {
    QStringLiteral("/dashboard"), QStringLiteral("/members"),  QStringLiteral("/events"),
    QStringLiteral("/documents"), QStringLiteral("/worktime"), QStringLiteral("/key-management"),
    QStringLiteral("/fullsearch")};
} // namespace

std::optional<QString> appRedirect(const QString& location, bool updateRequired, const AuthState& auth) {
    const QString path = pathOf(location);
    const bool signedIn = std::holds_alternative<AuthAuthenticated>(auth);
    if (updateRequired)
        return path == kUpdate ? std::nullopt : std::optional<QString>(kUpdate);
    if (path == kUpdate)
        return signedIn ? kDashboard : kLogin;
    if (std::holds_alternative<AuthFailure>(auth) || std::holds_alternative<AuthUnauthenticated>(auth))
        return path == kLogin ? std::nullopt : std::optional<QString>(kLogin);
    if (std::holds_alternative<AuthAwaitingConfirmation>(auth))
        return path == kConfirmation ? std::nullopt : std::optional<QString>(kConfirmation);
    return std::nullopt;
}

QList<RouteDef> appRoutes() {
    using B = AppBranch;
    auto b = [](B branch) { return int(branch); };
    return {
        {QStringLiteral("/update"), QStringLiteral("update")},
        {QStringLiteral("/"), QStringLiteral("login")},
        {QStringLiteral("/forgot-password"), QStringLiteral("forgot_password")},
        {QStringLiteral("/login-confirmation"), QStringLiteral("login_confirmation")},
        {QStringLiteral("/help/licenses"), QStringLiteral("help_licenses")},
        {QStringLiteral("/dashboard"), QStringLiteral("dashboard"), b(B::dashboard)},
        {QStringLiteral("/members"), QStringLiteral("members"), b(B::members)},
        {QStringLiteral("/members/:id"), QStringLiteral("member_detail"), b(B::members)},
        {QStringLiteral("/events"), QStringLiteral("events"), b(B::events)},
        {QStringLiteral("/documents"), QStringLiteral("documents_result"), b(B::documents)},
        {QStringLiteral("/documents/:id/:ext"), QStringLiteral("documents_detail"), b(B::documents)},
        {QStringLiteral("/worktime"), QStringLiteral("worktime"), b(B::worktime)},
        {QStringLiteral("/key-management"), QStringLiteral("key_management"), b(B::keyManagement)},
        {QStringLiteral("/key-management/distribution/:id"), QStringLiteral("key_distribution"),
         b(B::keyManagement)},
        {QStringLiteral("/fullsearch"), QStringLiteral("fullsearch"), b(B::fullSearch)},
    };
}

AppRouter::AppRouter(QList<RouteDef> routes, AuthState auth, std::function<bool()> updateRequired,
                     QObject* parent)
    : QObject(parent), m_table(std::move(routes)), m_auth(std::move(auth)),
      m_updateRequired(std::move(updateRequired)) {
    for (int i = 0; i < appBranchCount; ++i)
        m_branchLocations[i] = kBranchStarts[i];
    go(initialLocation(m_auth));
}

QString AppRouter::initialLocation(const AuthState& auth) {
    return std::holds_alternative<AuthAuthenticated>(auth) ? kDashboard : kLogin;
}

void AppRouter::go(const QString& requested) {
    QString location = requested;
    for (int i = 0; i < maxRedirects; ++i) {
        const auto next = appRedirect(location, m_updateRequired && m_updateRequired(), m_auth);
        if (!next || *next == location)
            break;
        location = *next;
    }
    std::optional<RouteMatch> match = m_table.match(location);
    if (!match)
        return; // an unknown location changes nothing
    if (match->route.branch >= 0)
        m_branchLocations[match->route.branch] = match->location;
    if (m_current && *m_current == *match)
        return;
    m_current = std::move(match);
    emit locationChanged(*m_current);
}

bool AppRouter::goNamed(const QString& name, const QMap<QString, QString>& params,
                        const QMap<QString, QString>& query) {
    const auto location = m_table.locationFor(name, params, query);
    if (!location)
        return false;
    go(*location);
    return true;
}

void AppRouter::goBranch(int branch, bool initialLocation) {
    if (branch < 0 || branch >= appBranchCount)
        return;
    go(initialLocation ? kBranchStarts[branch] : m_branchLocations[branch]);
}

void AppRouter::refresh() {
    go(m_current ? m_current->location : initialLocation(m_auth));
}

QString AppRouter::branchLocation(int branch) const {
    return branch >= 0 && branch < appBranchCount ? m_branchLocations[branch] : QString();
}

} // namespace orv
