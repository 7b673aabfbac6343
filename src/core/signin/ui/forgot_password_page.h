#pragma once

#include "core/signin/ui/auth_template.h"

class QPushButton;

namespace orv {

class EmailField;

// The password page at "/forgot-password". The sign-in server offers no
// reset, so the button says that the function is not available here
// instead of pretending to have sent an e-mail.
class ForgotPasswordPage : public AuthTemplate {
    Q_OBJECT

public:
    static constexpr char16_t lockResetIcon = 0xeade;

    // noticeFor: how long the answer to the button stays (tests go faster).
    explicit ForgotPasswordPage(AuthNavigate navigate, std::chrono::milliseconds noticeFor = noticeDuration,
                                QWidget* parent = nullptr);

    EmailField* userNameField() const { return m_userName; }
    QPushButton* resetButton() const { return m_reset; }
    QPushButton* backButton() const { return m_back; }

    void reset();

private:
    AuthNavigate m_navigate;
    std::chrono::milliseconds m_noticeFor;
    EmailField* m_userName = nullptr;
    QPushButton* m_reset = nullptr;
    QPushButton* m_back = nullptr;
};

} // namespace orv
