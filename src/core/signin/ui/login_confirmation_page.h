#pragma once

#include <chrono>

#include "core/auth/confirmation_countdown.h"
#include "core/signin/ui/auth_template.h"

class QLabel;
class QPushButton;

namespace orv {

class AppClock;
class AppTextField;
class AuthNotifier;
class BusyButton;
class LoginFormNotifier;

// The confirmation page at "/login-confirmation": the code the server sent,
// accepted within the 60-second window of the sign-in answer; after it a
// new code or the way back. The store-review account may skip the code.
class LoginConfirmationPage : public AuthTemplate {
    Q_OBJECT

public:
    static constexpr const char* signInLocation = "/";

    struct Options {
        // Null: the process-wide clock (AppTime's).
        const AppClock* clock = nullptr;
        // The store-review account; empty matches no one.
        QString reviewAccountUserName;
        // How often the countdown reads the clock (tests go faster).
        std::chrono::milliseconds tick = ConfirmationCountdown::defaultInterval;
    };

    // The options of this build: the process-wide clock and the configured
    // review account.
    static Options configuredOptions();

    LoginConfirmationPage(AuthNotifier& auth, LoginFormNotifier& loginForm, AuthNavigate navigate,
                          Options options, QWidget* parent = nullptr);

    // Code form.
    QWidget* codeForm() const { return m_codeForm; }
    QLabel* countdownLabel() const { return m_countdownText; }
    AppTextField* codeField() const { return m_codeField; }
    QLabel* errorLabel() const { return m_error; }
    BusyButton* confirmButton() const { return m_confirm; }
    BusyButton* newCodeButton() const { return m_newCode; }
    QPushButton* backButton() const { return m_back; }
    // Review-account view.
    QWidget* reviewView() const { return m_review; }
    QLabel* greetingLabel() const { return m_greeting; }
    QPushButton* reviewBackButton() const { return m_reviewBack; }
    QPushButton* skipButton() const { return m_skip; }

    // The code as typed, trimmed.
    QString code() const { return m_code; }

    void submit();
    void requestNewCode();
    void backToSignIn();
    void skipConfirmation();

protected:
    void showEvent(QShowEvent* event) override;

private:
    void startWindow();
    void clearCode();
    void onAuthChanged();
    void refresh();
    void buildCodeForm();
    void buildReviewView();

    AuthNotifier& m_auth;
    LoginFormNotifier& m_form;
    AuthNavigate m_navigate;
    Options m_options;
    ConfirmationCountdown m_countdown;
    // The user name of the step being confirmed; kept while a request runs,
    // so the page does not switch views in between.
    QString m_username;
    QString m_code;
    bool m_requestingNewCode = false;
    bool m_submitting = false;
    bool m_navigated = false;

    QWidget* m_codeForm = nullptr;
    QLabel* m_countdownText = nullptr;
    AppTextField* m_codeField = nullptr;
    QLabel* m_error = nullptr;
    BusyButton* m_confirm = nullptr;
    BusyButton* m_newCode = nullptr;
    QPushButton* m_back = nullptr;
    QWidget* m_review = nullptr;
    QLabel* m_greeting = nullptr;
    QLabel* m_reviewHint = nullptr;
    QPushButton* m_reviewBack = nullptr;
    QPushButton* m_skip = nullptr;
};

} // namespace orv
