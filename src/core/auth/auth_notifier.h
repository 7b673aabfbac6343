#pragma once

#include <functional>

#include <QString>

#include "core/auth/auth_state.h"
#include "core/auth/login_form_state.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/time/app_clock.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

class AuthRepository;

// The holder of the sign-in state.
class AuthBaseNotifier : public Notifier<AuthState> {
public:
    explicit AuthBaseNotifier(QObject* parent = nullptr) : Notifier(AuthLoading{}, parent) {}

    // Back from the confirmation step to the sign-in page: true when the
    // state was AuthAwaitingConfirmation and is now AuthUnauthenticated;
    // false, and no change, otherwise.
    virtual bool cancelLoginConfirmation();
};

// Carries out every step of signing in and out through the sign-in client
// and publishes where the user stands. Starts in AuthLoading and checks the
// stored tokens at once.
//
// Operations take an optional (context, done) last: done runs later on the
// UI thread, exactly once while context lives, after the state was set.
// They do not guard against each other; the screens disable their actions
// while the state is AuthLoading.
class AuthNotifier : public AuthBaseNotifier {
public:
    static constexpr const char* invalidCredentialsText = "Ungültige Anmeldedaten";
    static constexpr const char* confirmationFailedText = "Bestätigung fehlgeschlagen";
    static constexpr const char* skipFailedText = "Skip fehlgeschlagen";

    // resetScope replaces the dependency scope (it must not do so on the
    // caller's stack); clock null: the process-wide one.
    AuthNotifier(AuthRepository& repository, LoginFormNotifier& form, std::function<void()> resetScope,
                 const AppClock* clock = nullptr, QObject* parent = nullptr);

    // Ends in AuthAuthenticated when the stored access token has not
    // expired (no margin) or a refresh succeeds, else AuthUnauthenticated.
    void checkAuthStatus(QObject* context = nullptr, Callback<Unit> done = {});
    // Ends in AuthAwaitingConfirmation with a new code window, or
    // AuthFailure.
    void login(const QString& username, const QString& password, QObject* context = nullptr,
               Callback<Unit> done = {});
    // Ends in AuthAuthenticated, or back in AuthAwaitingConfirmation with
    // the error and the window unchanged.
    void confirmLogin(const QString& code, qint64 userId, QObject* context = nullptr,
                      Callback<Unit> done = {});
    // Signs in again for a new code; true when a new window began.
    void resendConfirmationCode(const QString& password, qint64 userId, const QString& stateUsername,
                                const QString& formUsername, QObject* context = nullptr,
                                Callback<bool> done = {});
    // The review account's way past the code; the server decides. Ends in
    // AuthAuthenticated or AuthFailure.
    void confirmLoginBypassed(qint64 userId, QObject* context = nullptr, Callback<Unit> done = {});

    bool cancelLoginConfirmation() override;

    // Deletes the stored tokens and has the whole scope replaced after the
    // current frame; the state stays as it is until then. done hears of it
    // before the scope goes. When the tokens cannot be deleted, done gets
    // the failure and the user stays signed in, with the scope kept.
    void logout(QObject* context = nullptr, Callback<Status> done = {});

    // Now plus the 60-second code window.
    AppInstant newConfirmationCodeExpiry() const;

private:
    // The state of a finished step; a signed-in or failed sign-in no
    // longer needs the typed password.
    void settle(AuthState next);

    AuthRepository& m_repository;
    LoginFormNotifier& m_form;
    std::function<void()> m_resetScope;
    const AppClock* m_clock;
};

// The scope's sign-in state; its sign-out replaces the scope through
// resetScopeProvider.
extern const Provider<AuthNotifier> authNotifierProvider;

} // namespace orv
