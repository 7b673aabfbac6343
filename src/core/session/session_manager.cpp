#include "core/session/session_manager.h"

#include <QPointer>
#include <QSettings>

#include "core/auth/auth_notifier.h"
#include "core/auth/auth_repository.h"
#include "core/auth/token_source.h"
#include "core/auth/token_source_provider.h"
#include "core/config/app_info.h"
#include "core/grpc/grpc_providers.h"
#include "core/logging/app_logger.h"
#include "core/logging/client_log_sender.h"
#include "core/permissions/permission_service.h"
#include "core/scope/app_scope.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/system/preferences_store.h"

namespace orv {

namespace {

const QString kSource = QStringLiteral("SessionManager");

// Whose session the scope last held. It lives outside every scope so that
// a manager made anew in the same scope still knows; the scope is only
// watched, so a replaced scope counts as a clean one.
struct LastSessionUser {
    QPointer<QObject> life;
    int userId = 0;
    QString userName;
};

LastSessionUser& lastSessionUser() {
    static LastSessionUser last;
    return last;
}

// Hands the scope's log client to the process-wide sender, which from now
// on uploads what is logged (and what waited in its queue).
Status startClientLogUpload(GrpcClientLogClient& client) {
    if (Status ready = client.ensureInitialized(); !ready)
        return ready;
    if (ClientLogSender* sender = ClientLogSender::instance())
        sender->init(&client, AppInfo::getAppVersionString());
    return Status::ok({});
}

} // namespace

SessionManager::SessionManager(SessionDependencies dependencies, QObject* parent)
    : Notifier(AsyncValue<SessionModel>::loading(), parent), m_deps(std::move(dependencies)) {
    m_pollTimer.setInterval(m_deps.timings.signInPollInterval);
    m_retryTimer.setSingleShot(true);
    m_retryTimer.setInterval(m_deps.timings.retryDelay);
    connect(&m_pollTimer, &QTimer::timeout, this, &SessionManager::followSignInState);
    connect(&m_retryTimer, &QTimer::timeout, this, &SessionManager::startAttempt);
    connect(&m_deps.auth, &StateHolder::changed, this, &SessionManager::build);
    if (m_deps.refreshes)
        connect(m_deps.refreshes, &AuthRepository::refreshRefused, this, &SessionManager::refreshRefused);
    build();
}

void SessionManager::build() {
    // Whatever the previous build still awaits is dropped.
    m_build = std::make_unique<QObject>();
    m_attempt = 0;
    m_pollTimer.stop();
    m_retryTimer.stop();
    if (!state().isLoading())
        setState(AsyncValue<SessionModel>::loading());
    followSignInState();
}

void SessionManager::followSignInState() {
    const AuthState& auth = m_deps.auth.state();
    if (std::holds_alternative<AuthFailure>(auth) || std::holds_alternative<AuthUnauthenticated>(auth)) {
        m_pollTimer.stop();
        setState(AsyncValue<SessionModel>::error(QString::fromUtf8(notSignedInText)));
        return;
    }
    if (std::holds_alternative<AuthAuthenticated>(auth)) {
        m_pollTimer.stop();
        startAttempt();
        return;
    }
    // Signing in is under way.
    if (!m_pollTimer.isActive())
        m_pollTimer.start();
}

void SessionManager::startAttempt() {
    ++m_attempt;
    // A valid token, refreshed first when it is about to expire: the one
    // the sign-in state carries may be old by now.
    m_deps.tokens.getValidAccessToken(m_build.get(), [this](Result<QString> token) {
        if (!token) {
            attemptFailed(token.errorMessage());
            return;
        }
        createSession(token.value());
    });
}

void SessionManager::createSession(const QString& accessToken) {
    if (Status genuine = m_deps.permissions.verifyToken(accessToken);
        !genuine && genuine.failure().code == AccessTokenVerifier::notGenuine) {
        signOutWithInvalidToken(genuine.errorMessage());
        return;
    }
    const QList<int> tenantIds = m_deps.permissions.getPermittedTenantIds(accessToken);
    if (tenantIds.isEmpty()) {
        attemptFailed(QString::fromUtf8(noPermissionsText));
        return;
    }
    const int userId = m_deps.permissions.getOwnerUserId(accessToken);
    const QString userName = m_deps.permissions.getOwnerUserName(accessToken);
    if (isAnotherUsersLife(userId, userName) && m_deps.resetScope) {
        // Nothing of the previous user may meet the new one: the scope goes
        // as at sign-out, and the new scope builds this session again.
        AppLogger::info(QStringLiteral("Anderer Benutzer angemeldet, Sitzung wird neu aufgebaut"),
                        {.source = kSource});
        m_deps.resetScope();
        return;
    }
    const int activeTenantId = getActiveTenant(tenantIds);

    m_deps.permissions.loadAllPermissionsFromToken(
        accessToken, m_build.get(), [this, userId, userName, tenantIds, activeTenantId](Status loaded) {
            if (!loaded) {
                attemptFailed(loaded.errorMessage());
                return;
            }
            if (m_deps.startLogUpload) {
                if (Status started = m_deps.startLogUpload(); !started) {
                    attemptFailed(started.errorMessage());
                    return;
                }
            }
            setState(
                AsyncValue<SessionModel>::data(SessionModel{userId, userName, tenantIds, activeTenantId}));
        });
}

void SessionManager::attemptFailed(const QString& message) {
    const int maxAttempts = std::max(1, m_deps.timings.maxAttempts);
    AppLogger::warning(QStringLiteral("Sitzung konnte nicht aufgebaut werden"),
                       {.source = kSource,
                        .data = {{QStringLiteral("attempt"), m_attempt},
                                 {QStringLiteral("maxAttempts"), maxAttempts},
                                 {QStringLiteral("error"), message}}});
    if (m_attempt >= maxAttempts) {
        setState(AsyncValue<SessionModel>::error(message));
        return;
    }
    m_retryTimer.start();
}

void SessionManager::signOutWithInvalidToken(const QString& reason) {
    AppLogger::error(QStringLiteral("Zugangstoken ungültig, Abmeldung"),
                     {.source = kSource, .error = reason});
    // The state stays loading until the new scope shows the sign-in page.
    m_pollTimer.stop();
    m_retryTimer.stop();
    if (m_deps.signOut)
        m_deps.signOut();
    else
        setState(AsyncValue<SessionModel>::error(QString::fromUtf8(notSignedInText)));
}

void SessionManager::refreshRefused() {
    // Only a signed-in user has a session to end; a refusal at the start-up
    // check leaves the sign-in state signed out by itself.
    if (!std::holds_alternative<AuthAuthenticated>(m_deps.auth.state()))
        return;
    signOutWithInvalidToken(QStringLiteral("Token-Refresh abgelehnt"));
}

bool SessionManager::isAnotherUsersLife(int userId, const QString& userName) {
    LastSessionUser& last = lastSessionUser();
    const bool sameLife = m_deps.life && last.life == m_deps.life;
    const bool another = sameLife && (last.userId != userId || last.userName != userName);
    last = LastSessionUser{m_deps.life, userId, userName};
    return another;
}

int SessionManager::getActiveTenant(const QList<int>& tenantIds) const {
    bool isInt = false;
    const int remembered = m_deps.preferences.value(QLatin1String(activeTenantKey)).toInt(&isInt);
    if (isInt && tenantIds.contains(remembered))
        return remembered;
    return tenantIds.isEmpty() ? 0 : tenantIds.first();
}

void SessionManager::setActiveTenant(int tenantId) {
    if (!state().hasValue())
        return;
    const SessionModel session = state().value();
    if (tenantId == session.activeTenantId || !session.tenantIds.contains(tenantId))
        return;
    // Readers switch first; the choice is remembered after.
    setState(AsyncValue<SessionModel>::data(session.copyWith(tenantId)));
    m_deps.preferences.setValue(QLatin1String(activeTenantKey), tenantId);
    m_deps.preferences.sync();
}

std::optional<int> SessionManager::activeTenantId() const {
    if (!state().hasValue())
        return std::nullopt;
    return state().value().activeTenantId;
}

std::optional<int> SessionManager::userIdOf(const AsyncValue<SessionModel>& session) {
    if (session.hasValue() && session.value().userId > 0)
        return session.value().userId;
    return std::nullopt;
}

const Provider<SessionTimings> sessionTimingsProvider{
    QStringLiteral("sessionTimingsProvider"), [](AppScope&) { return std::make_unique<SessionTimings>(); }};

const Provider<SessionManager> sessionManagerProvider{
    QStringLiteral("sessionManagerProvider"), [](AppScope& scope) {
        // The manager lives in the scope, so the scope outlives the functions.
        return std::make_unique<SessionManager>(SessionDependencies{
            .auth = scope.read(authNotifierProvider),
            .tokens = scope.read(tokenSourceProvider),
            .permissions = scope.read(permissionServiceProvider),
            .preferences = scope.read(preferencesStoreProvider),
            .refreshes = &scope.read(authRepositoryProvider),
            .startLogUpload =
                [&scope] { return startClientLogUpload(scope.read(grpcClientLogClientProvider)); },
            .resetScope = [&scope] { scope.read(resetScopeProvider)(); },
            .signOut = [&scope] { scope.read(authNotifierProvider).logout(); },
            .life = &scope,
            .timings = scope.read(sessionTimingsProvider),
        });
    }};

ActiveTenantIdNotifier::ActiveTenantIdNotifier(const SessionManager& session)
    : Notifier(session.activeTenantId()) {
    connect(&session, &StateHolder::changed, this, [this, &session] {
        if (session.activeTenantId() != state())
            setState(session.activeTenantId());
    });
}

const Provider<ActiveTenantIdNotifier> activeTenantIdProvider{
    QStringLiteral("activeTenantIdProvider"), [](AppScope& scope) {
        return std::make_unique<ActiveTenantIdNotifier>(scope.read(sessionManagerProvider));
    }};

} // namespace orv
