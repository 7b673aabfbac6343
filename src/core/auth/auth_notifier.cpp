/*
 * Drives the sign-in state: each step calls AuthRepository and maps its answer to an AuthState.
 * The asynchronous steps share one pattern: wrap the caller's callback, publish AuthLoading (the
 * start-up check is already in it), call the repository with this notifier as context, settle the
 * next state, then finish the callback. Whatever must survive a failed confirmation step is copied
 * out of the state before AuthLoading overwrites it. Signing out sets no state; it removes the
 * tokens and asks for a new scope.
 */
#include "core/auth/auth_notifier.h"

#include "core/auth/auth_repository.h"
#include "core/auth/confirmation_code_cooldown.h"
#include "core/logging/app_logger.h"
#include "core/scope/app_scope.h"
#include "core/scope/resettable_provider_scope.h"
#include "core/utils/pending_callback.h"

namespace orv {

namespace {

QString orDefault(const QString& message, const char* fallback) {
    return message.isEmpty() ? QString::fromUtf8(fallback) : message;
}

} // namespace

bool AuthBaseNotifier::cancelLoginConfirmation() {
    // While a confirmation is being sent the state is AuthLoading, so a cancel then returns false
    // and the answer still decides the next state.
    if (!std::holds_alternative<AuthAwaitingConfirmation>(state()))
        return false;
    setState(AuthUnauthenticated{});
    return true;
}

const Provider<AuthNotifier> authNotifierProvider{
    QStringLiteral("authNotifierProvider"), [](AppScope& scope) {
        AuthRepository& repository = scope.read(authRepositoryProvider);
        LoginFormNotifier& form = scope.read(loginFormProvider);
        // The notifier lives in the scope, so the scope outlives it.
        return std::make_unique<AuthNotifier>(repository, form,
                                              [&scope] { scope.read(resetScopeProvider)(); });
    }};

AuthNotifier::AuthNotifier(AuthRepository& repository, LoginFormNotifier& form,
                           std::function<void()> resetScope, const AppClock* clock, QObject* parent)
    : AuthBaseNotifier(parent), m_repository(repository), m_form(form), m_resetScope(std::move(resetScope)),
      m_clock(clock) {
    // With a usable stored token this settles before the constructor returns, so the first state a
    // reader sees may already be AuthAuthenticated. It touches m_repository and m_form, which are
    // set by then.
    checkAuthStatus();
}

AppInstant AuthNotifier::newConfirmationCodeExpiry() const {
    return AppClock::orCurrent(m_clock).now() +
           std::chrono::duration_cast<AppDuration>(ConfirmationCodeCooldown::window);
}

// AuthAwaitingConfirmation leaves the typed password in the form, because resendConfirmationCode
// has to sign in with it again. AuthUnauthenticated leaves it too; cancelLoginConfirmation clears
// it itself.
void AuthNotifier::settle(AuthState next) {
    const bool passwordDone =
        std::holds_alternative<AuthAuthenticated>(next) || std::holds_alternative<AuthFailure>(next);
    setState(std::move(next));
    if (passwordDone)
        m_form.clearPassword();
}

void AuthNotifier::checkAuthStatus(QObject* context, Callback<Unit> done) {
    auto pending = PendingCallback<Unit>::make(context, std::move(done), Unit{});
    const std::optional<QString> token = m_repository.getAccessToken();
    // No margin here: a token that still works is good enough to start.
    if (token && !m_repository.isExpired(*token)) {
        settle(AuthAuthenticated{*token});
        pending->finish({});
        return;
    }
    // True means the new tokens are already stored, so the access token is read back from the
    // repository instead of being passed along.
    m_repository.tryRefresh(this, [this, pending](bool refreshed) {
        if (refreshed)
            settle(AuthAuthenticated{m_repository.getAccessToken().value_or(QString())});
        else
            settle(AuthUnauthenticated{});
        pending->finish({});
    });
}

void AuthNotifier::login(const QString& username, const QString& password, QObject* context,
                         Callback<Unit> done) {
    auto pending = PendingCallback<Unit>::make(context, std::move(done), Unit{});
    setState(AuthLoading{});
    m_repository.login(username, password, this, [this, username, pending](LoginDto answer) {
        // A success without a user id counts as a failure, since the confirmation step needs the
        // id. Requests that got no usable answer also arrive here, with their text in message, so
        // the fallback text shows only when message is empty.
        if (answer.isSuccess && answer.userId != 0)
            settle(
                AuthAwaitingConfirmation{answer.userId, username, std::nullopt, newConfirmationCodeExpiry()});
        else
            settle(AuthFailure{orDefault(answer.message, invalidCredentialsText)});
        pending->finish({});
    });
}

void AuthNotifier::confirmLogin(const QString& code, qint64 userId, QObject* context, Callback<Unit> done) {
    auto pending = PendingCallback<Unit>::make(context, std::move(done), Unit{});
    QString username;
    std::optional<AppInstant> expiry;
    // Copied before setState, which replaces the object awaiting points to. In any other state the
    // name stays empty and the expiry unset.
    if (const auto* awaiting = std::get_if<AuthAwaitingConfirmation>(&state())) {
        username = awaiting->username;
        expiry = awaiting->codeExpiresAt;
    }
    setState(AuthLoading{});
    m_repository.confirmLogin(
        code, userId, this, [this, userId, username, expiry, pending](std::optional<AuthDto> answer) {
            if (answer && answer->isSuccess)
                settle(AuthAuthenticated{answer->accessToken});
            else
                settle(AuthAwaitingConfirmation{
                    userId, username, orDefault(answer ? answer->message : QString(), confirmationFailedText),
                    expiry});
            pending->finish({});
        });
}

// formUsername is the name that is sent and, on success, the one the new state carries;
// stateUsername and userId only restore the earlier confirmation step when the request fails.
void AuthNotifier::resendConfirmationCode(const QString& password, qint64 userId,
                                          const QString& stateUsername, const QString& formUsername,
                                          QObject* context, Callback<bool> done) {
    auto pending = PendingCallback<bool>::make(context, std::move(done), false);
    std::optional<AppInstant> expiry;
    if (const auto* awaiting = std::get_if<AuthAwaitingConfirmation>(&state()))
        expiry = awaiting->codeExpiresAt;
    setState(AuthLoading{});
    m_repository.login(formUsername, password, this,
                       [this, userId, stateUsername, formUsername, expiry, pending](LoginDto answer) {
                           if (answer.isSuccess && answer.userId != 0) {
                               // Takes the user id from this answer, not the old one, as the form
                               // may now name another user.
                               settle(AuthAwaitingConfirmation{answer.userId, formUsername, std::nullopt,
                                                               newConfirmationCodeExpiry()});
                               pending->finish(true);
                               return;
                           }
                           settle(AuthAwaitingConfirmation{userId, stateUsername,
                                                           orDefault(answer.message, invalidCredentialsText),
                                                           expiry});
                           pending->finish(false);
                       });
}

void AuthNotifier::confirmLoginBypassed(qint64 userId, QObject* context, Callback<Unit> done) {
    auto pending = PendingCallback<Unit>::make(context, std::move(done), Unit{});
    setState(AuthLoading{});
    m_repository.loginConfirmationBypassed(userId, this, [this, pending](std::optional<AuthDto> answer) {
        if (answer && answer->isSuccess)
            settle(AuthAuthenticated{answer->accessToken});
        else
            settle(AuthFailure{QString::fromUtf8(skipFailedText)});
        pending->finish({});
    });
}

bool AuthNotifier::cancelLoginConfirmation() {
    if (!AuthBaseNotifier::cancelLoginConfirmation())
        return false;
    // Only after the base class has really left the confirmation step; a refused cancel keeps the
    // password.
    m_form.clearPassword();
    return true;
}

void AuthNotifier::logout(QObject* context, Callback<Status> done) {
    // Runs synchronously and comes first, so the scope is replaced only once the tokens are gone
    // from the store.
    Status removed = m_repository.logout();
    if (!removed) {
        AppLogger::error(QStringLiteral("Abmelden fehlgeschlagen"),
                         {.source = QStringLiteral("AuthNotifier/logout"), .error = removed.errorMessage()});
        if (done)
            deliver<Status>(context, std::move(done), std::move(removed));
        return;
    }
    // Posted before the reset, so it arrives while the caller still lives.
    if (done)
        deliver<Status>(context, std::move(done), Status::ok({}));
    // The reset runs from the event loop, after this frame: the scope that
    // owns this notifier is never destroyed on its own stack.
    if (m_resetScope)
        m_resetScope();
}

} // namespace orv
