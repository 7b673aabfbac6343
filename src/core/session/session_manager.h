#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QList>
#include <QObject>
#include <QTimer>

#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/session/session_model.h"
#include "core/utils/result.h"

class QSettings;

namespace orv {

class AuthBaseNotifier;
class AuthRepository;
class PermissionService;
class TokenSource;

// The pauses of the session build.
struct SessionTimings {
    // How often the sign-in state is read again while the user signs in.
    std::chrono::milliseconds signInPollInterval{300};
    // Attempts to build the session before its failure is reported.
    int maxAttempts = 5;
    // The pause after a failed attempt.
    std::chrono::milliseconds retryDelay{2000};
};

// The real pauses; tests shorten them with an override.
extern const Provider<SessionTimings> sessionTimingsProvider;

// What the session manager works with; everything but the two functions
// lives in the same scope and outlives the manager.
struct SessionDependencies {
    AuthBaseNotifier& auth;
    TokenSource& tokens;
    PermissionService& permissions;
    QSettings& preferences;
    // Tells when the sign-in server refuses a refresh; null: never.
    AuthRepository* refreshes = nullptr;
    // Starts the upload of client log entries; a failure fails the attempt.
    std::function<Status()> startLogUpload = {};
    // Replaces the whole scope after the current frame.
    std::function<void()> resetScope = {};
    // Signs the user out as the sign-in state does: the stored tokens go,
    // and the scope is replaced after the current frame.
    std::function<void()> signOut = {};
    // The scope the manager lives in: a session of another user than the
    // last one built in it has the scope replaced first. Null: never.
    QObject* life = nullptr;
    SessionTimings timings = {};
};

// Builds the session as soon as the user is signed in: the permitted
// tenants, the active tenant, the permissions, the client-log upload and
// the user's id and name. Rebuilds on every change of the sign-in state;
// the result of a build overtaken by a newer one is dropped.
//
// A failed attempt is tried again after a pause, up to maxAttempts times;
// the last failure becomes the state. Not being signed in fails at once.
// A token that is not genuine (damaged or forged) signs the user out: no
// retry can mend it, and only the sign-in page can. So does a refresh the
// sign-in server refuses while the user is signed in (access revoked).
class SessionManager : public Notifier<AsyncValue<SessionModel>> {
public:
    static constexpr const char* activeTenantKey = "active_tenant_id";
    static constexpr const char* notSignedInText = "Nicht eingeloggt";
    static constexpr const char* noPermissionsText = "Keine Berechtigungen gefunden";

    explicit SessionManager(SessionDependencies dependencies, QObject* parent = nullptr);

    // Starts the build anew (also the retry of the no-connection screen).
    void build();

    // The remembered tenant when it is permitted, else the lowest permitted
    // one. Writes nothing.
    int getActiveTenant(const QList<int>& tenantIds) const;

    // Switches to a permitted tenant other than the active one: publishes
    // the new session, then remembers the tenant. Anything else does nothing.
    void setActiveTenant(int tenantId);

    // None while loading or after an error.
    std::optional<int> activeTenantId() const;
    // The signed-in user's id of a session value: none while it is being
    // built, when it failed or names no user.
    static std::optional<int> userIdOf(const AsyncValue<SessionModel>& session);

private:
    void followSignInState();
    void startAttempt();
    void createSession(const QString& accessToken);
    void attemptFailed(const QString& message);
    void signOutWithInvalidToken(const QString& reason);
    void refreshRefused();
    // Whether the scope has held another user's session; remembers this one.
    bool isAnotherUsersLife(int userId, const QString& userName);

    SessionDependencies m_deps;
    QTimer m_pollTimer;
    QTimer m_retryTimer;
    // The context of the running build's requests: replaced by the next
    // build, so nothing of an older one arrives.
    std::unique_ptr<QObject> m_build;
    int m_attempt = 0;
};

extern const Provider<SessionManager> sessionManagerProvider;

// The session's active tenant id alone: changed() only when it changes, so
// readers of the tenant are not rebuilt by anything else of the session.
class ActiveTenantIdNotifier : public Notifier<std::optional<int>> {
public:
    explicit ActiveTenantIdNotifier(const SessionManager& session);

protected:
    // A stand-in that sets its tenant itself, without a session.
    explicit ActiveTenantIdNotifier(std::optional<int> tenantId) : Notifier(tenantId) {}
};

extern const Provider<ActiveTenantIdNotifier> activeTenantIdProvider;

} // namespace orv
