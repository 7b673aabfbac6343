#pragma once

#include <optional>

#include <QString>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

// What the user typed into the sign-in form; lives until the scope is
// replaced. The password stays only while the confirmation step may need
// it for a new code.
struct LoginFormState {
    QString email; // the user name as typed
    QString password;

    LoginFormState copyWith(std::optional<QString> newEmail = std::nullopt,
                            std::optional<QString> newPassword = std::nullopt) const {
        return {newEmail ? *newEmail : email, newPassword ? *newPassword : password};
    }

    bool operator==(const LoginFormState&) const = default;
};

class LoginFormNotifier : public Notifier<LoginFormState> {
public:
    using Notifier::Notifier;

    void setEmail(const QString& email) { setState(state().copyWith(email)); }
    void setPassword(const QString& password) { setState(state().copyWith(std::nullopt, password)); }
    void clearPassword() {
        if (!state().password.isEmpty())
            setState(state().copyWith(std::nullopt, QString()));
    }
};

extern const Provider<LoginFormNotifier> loginFormProvider;

} // namespace orv
