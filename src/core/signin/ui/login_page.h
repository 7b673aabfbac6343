#pragma once

#include "core/signin/ui/auth_template.h"

class QLabel;

namespace orv {

class AuthNotifier;
class BusyButton;
class EmailField;
class LoginFormNotifier;
class PasswordField;

// The sign-in page at "/": user name and password, sent to the sign-in
// state; on to the confirmation page once the server accepted them.
class LoginPage : public AuthTemplate {
    Q_OBJECT

public:
    static constexpr const char* confirmationLocation = "/login-confirmation";

    LoginPage(AuthNotifier& auth, LoginFormNotifier& loginForm, AuthNavigate navigate,
              QWidget* parent = nullptr);

    EmailField* userNameField() const { return m_userName; }
    PasswordField* passwordField() const { return m_password; }
    QLabel* errorLabel() const { return m_error; }
    BusyButton* signInButton() const { return m_signIn; }

    // What the button and the password field's Enter do.
    void submit();

private:
    void refresh();
    void retranslate();

    AuthNotifier& m_auth;
    LoginFormNotifier& m_form;
    AuthNavigate m_navigate;
    EmailField* m_userName = nullptr;
    PasswordField* m_password = nullptr;
    QLabel* m_error = nullptr;
    BusyButton* m_signIn = nullptr;
    bool m_submitting = false;
};

} // namespace orv
