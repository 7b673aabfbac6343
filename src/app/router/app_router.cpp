/*
 * Keeps the program's current location and tells listeners of changes through locationChanged.
 * go() replaces the base location and closes what was pushed, push() lays a location over the
 * current one, and pop() uncovers the one below and answers the caller that pushed it. Requested
 * locations first pass guarded(), which applies appRedirect() for the update and sign-in state.
 * Each branch also remembers its last base location, which goBranch() returns to.
 */
#include "app/router/app_router.h"

#include "core/navigation/module_registry.h"

namespace orv {

namespace {
const QString kUpdate = QStringLiteral("/update");
const QString kLogin = QStringLiteral("/");
const QString kConfirmation = QStringLiteral("/login-confirmation");

// Cuts the query off, so "/update?x=1" counts as "/update" when the redirect rules compare paths.
QString pathOf(const QString& location) {
    const int q = location.indexOf(QLatin1Char('?'));
    return q < 0 ? location : location.left(q);
}
} // namespace

// One step of the redirect rules: the location to go to instead, or nullopt to stay. The order of
// the checks matters, as a required update outranks every sign-in state.
std::optional<QString> appRedirect(const QString& location, bool updateRequired, const AuthState& auth) {
    const QString path = pathOf(location);
    const bool signedIn = std::holds_alternative<AuthAuthenticated>(auth);
    if (updateRequired)
        return path == kUpdate ? std::nullopt : std::optional<QString>(kUpdate);
    // With no update due, the update page has no reason to stay open. The login path returned here
    // need not be final: for a user awaiting confirmation the next step leads on to the
    // confirmation page, which is why guarded() loops.
    if (path == kUpdate)
        return signedIn ? tabById(AppTabId::dashboard).path : kLogin;
    if (std::holds_alternative<AuthFailure>(auth) || std::holds_alternative<AuthUnauthenticated>(auth))
        return path == kLogin ? std::nullopt : std::optional<QString>(kLogin);
    if (std::holds_alternative<AuthAwaitingConfirmation>(auth))
        return path == kConfirmation ? std::nullopt : std::optional<QString>(kConfirmation);
    return std::nullopt;
}

// The search branch has a path of its own and is answered before the tabs are asked. An index
// without a tab gives an empty string.
QString branchStart(int branch) {
    if (branch == kSearchBranchIndex)
        return kSearchPath;
    const std::optional<AppTabItem> tab = tabByBranchIndex(branch);
    return tab ? tab->path : QString();
}

QList<RouteDef> appRoutes(const ModuleRegistry& modules) {
    QList<RouteDef> routes = {
        {QStringLiteral("/update"), QStringLiteral("update")},
        {QStringLiteral("/"), QStringLiteral("login")},
        {QStringLiteral("/forgot-password"), QStringLiteral("forgot_password")},
        {QStringLiteral("/login-confirmation"), QStringLiteral("login_confirmation")},
        {QStringLiteral("/help/licenses"), QStringLiteral("help_licenses")},
    };
    // A module's page is found by its route's name.
    for (const RouteDef& route : modules.routes()) {
        // The view looks builders up by route name, so a nameless page could only end in its
        // fallback; the table is refused instead.
        if (route.name.isEmpty())
            throw RouteTableError("module route without a name: " + route.path.toStdString());
        routes.append(route);
    }
    // Branches whose start path no route so far matches get a nameless route, which the view shows
    // with its fallback builder. So a branch can be opened even if no module supplies its page.
    const RouteTable given(routes);
    for (int branch = 0; branch < kBranchCount; ++branch) {
        const QString start = branchStart(branch);
        if (!given.match(start))
            routes.append({start, QString(), branch});
    }
    return routes;
}

AppRouter::AppRouter(QList<RouteDef> routes, AuthState auth, std::function<bool()> updateRequired,
                     QObject* parent)
    : QObject(parent), m_table(std::move(routes)), m_auth(std::move(auth)),
      m_updateRequired(std::move(updateRequired)) {
    // Filled before go(), which may already record a location for the branch it enters. The signal
    // from that first go() reaches nobody, since no one can connect during construction; a
    // listener has to read current() after connecting, as RouterView::attach() does.
    for (int i = 0; i < kBranchCount; ++i)
        m_branchLocations[i] = branchStart(i);
    go(initialLocation(m_auth));
}

// Callers of pages still pushed hear that no answer comes.
AppRouter::~AppRouter() = default;

// Only a first proposal. While awaiting confirmation it gives "/", and the guards in go() turn
// that into "/login-confirmation".
QString AppRouter::initialLocation(const AuthState& auth) {
    return std::holds_alternative<AuthAuthenticated>(auth) ? tabById(AppTabId::dashboard).path : kLogin;
}

QString AppRouter::guarded(const QString& requested) const {
    QString location = requested;
    // Repeats until the rules accept the location; the limit keeps rules that point at each other
    // from looping forever. An accepted request comes back unchanged, query included.
    for (int i = 0; i < maxRedirects; ++i) {
        const auto next = appRedirect(location, m_updateRequired && m_updateRequired(), m_auth);
        if (!next || *next == location)
            break;
        location = *next;
    }
    return location;
}

// Answers each caller with an empty value, the page on top first. It leaves m_current alone and
// sends no signal; go() does both afterwards.
void AppRouter::leavePushed() {
    // Outermost last, as if each had been closed in turn.
    while (!m_pushed.empty()) {
        m_pushed.back().answer->finish(QVariant());
        m_pushed.pop_back();
    }
}

void AppRouter::go(const QString& requested, const QVariant& extra) {
    const QString location = guarded(requested);
    std::optional<RouteMatch> match = m_table.match(location);
    if (!match)
        return; // an unknown location changes nothing
    // A value meant for the page asked for never reaches another.
    if (location == requested)
        match->extra = extra;
    // Recorded even if the call ends early below. push() doesn't do this, so a branch never
    // reopens at a pushed page.
    if (match->route.branch >= 0)
        m_branchLocations[match->route.branch] = match->location;
    // Read before leavePushed() empties the list: once pages were closed, listeners must hear of
    // it even if the location stays the same.
    const bool hadPushed = !m_pushed.empty();
    leavePushed();
    // The same place again shows nothing new, unless it carries a value.
    if (!hadPushed && m_current && m_current->samePlace(*match) && !match->extra.isValid())
        return;
    m_base = std::move(match);
    m_current = m_base;
    emit locationChanged(*m_current);
}

// True means that the name gave a location, not that it was reached: the guards may still lead
// elsewhere.
bool AppRouter::goNamed(const QString& name, const QMap<QString, QString>& params,
                        const QMap<QString, QString>& query, const QVariant& extra) {
    const auto location = m_table.locationFor(name, params, query);
    if (!location)
        return false;
    go(*location, extra);
    return true;
}

bool AppRouter::push(const QString& location, QObject* context, Callback<QVariant> done,
                     const QVariant& extra) {
    auto answer = PendingCallback<QVariant>::make(context, std::move(done), QVariant());
    const QString target = guarded(location);
    // The redirect closes the pushed pages too and drops the extra value, which was meant for the
    // refused page. False tells the caller that nothing was pushed.
    if (target != location) {
        // The guards send it elsewhere: that is a navigation of its own.
        go(target);
        return false;
    }
    std::optional<RouteMatch> match = m_table.match(location);
    if (!match)
        return false;
    match->extra = extra;
    // The base stays untouched for pop(). The entry is added before the signal because the view
    // compares depth() with its own pages to tell a push from a way back.
    m_pushed.push_back({*match, std::move(answer)});
    m_current = std::move(match);
    emit locationChanged(*m_current);
    return true;
}

bool AppRouter::pushNamed(const QString& name, const QMap<QString, QString>& params,
                          const QMap<QString, QString>& query, QObject* context, Callback<QVariant> done,
                          const QVariant& extra) {
    const auto location = m_table.locationFor(name, params, query);
    if (!location) {
        PendingCallback<QVariant>::make(context, std::move(done), QVariant());
        return false;
    }
    return push(*location, context, std::move(done), extra);
}

// With A and then B pushed, the first call returns to A, the second to the base, and a third gives
// false, so the caller can choose another way back.
bool AppRouter::pop(const QVariant& result) {
    if (m_pushed.empty())
        return false;
    Pushed top = std::move(m_pushed.back());
    m_pushed.pop_back();
    m_current = m_pushed.empty() ? m_base : m_pushed.back().match;
    // The state is already updated here, so a callback that navigates starts from the uncovered
    // location, and the signal below reports wherever that led.
    top.answer->finish(result);
    emit locationChanged(*m_current);
    return true;
}

void AppRouter::goBranch(int branch, bool initialLocation) {
    if (branch < 0 || branch >= kBranchCount)
        return;
    // The parameter hides the static method of the same name. Either way leads through go(), so
    // the guards apply and pushed pages are closed.
    go(initialLocation ? branchStart(branch) : m_branchLocations[branch]);
}

// Checks the current location against the guards again. Nothing here watches m_updateRequired, so
// this has to be called when its answer may have changed; a location still allowed sends no
// signal.
void AppRouter::refresh() {
    if (!m_current) {
        go(initialLocation(m_auth));
        return;
    }
    const QString target = guarded(m_current->location);
    if (target != m_current->location)
        go(target);
}

QString AppRouter::branchLocation(int branch) const {
    return branch >= 0 && branch < kBranchCount ? m_branchLocations[branch] : QString();
}

} // namespace orv
