/*
 * Runs the confirmation step of the sign-in: the user enters a code while a countdown runs, or
 * asks for a new one once it has closed. The sign-in state, the countdown and a few flags decide
 * what is shown, and refresh() derives the controls from them after each change. submit() and
 * requestNewCode() raise a flag, hand the work to the notifier and lower the flag in the callback.
 * Success arrives as a state change, on which onAuthChanged() goes to the dashboard. For the
 * review account, a view offering to skip the step replaces the code form.
 */
#include "core/signin/ui/login_confirmation_page.h"

#include <QBoxLayout>
#include <QEvent>
#include <QLabel>
#include <QLineEdit>

#include "core/auth/auth_notifier.h"
#include "core/auth/login_form_state.h"
#include "core/components/widgets/app_text_field.h"
#include "core/config/app_config.h"
#include "core/navigation/app_tab.h"
#include "core/signin/ui/busy_button.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

// Null in any other state. The pointer leads into the state itself, so it must not be used once
// that state has been replaced.
const AuthAwaitingConfirmation* awaitingOf(const AuthState& state) {
    return std::get_if<AuthAwaitingConfirmation>(&state);
}

QString capitalized(const QString& name) {
    return name.isEmpty() ? name : name.left(1).toUpper() + name.mid(1);
}

// The hint shows only in a focused field: unfocused, the label sits where
// the hint would be.
class FocusHint : public QObject {
public:
    // The edit is the parent, so the filter lives as long as the field and nobody has to keep a
    // pointer to it.
    FocusHint(QLineEdit* edit, QString hint) : QObject(edit), m_hint(std::move(hint)) {
        edit->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::FocusIn)
            static_cast<QLineEdit*>(watched)->setPlaceholderText(m_hint);
        else if (event->type() == QEvent::FocusOut)
            static_cast<QLineEdit*>(watched)->setPlaceholderText(QString());
        // The event is only observed: false lets the field handle its focus change as usual.
        return false;
    }

private:
    QString m_hint;
};

} // namespace

LoginConfirmationPage::Options LoginConfirmationPage::configuredOptions() {
    Options options;
    // instance() is asked only once the configuration exists. An empty name keeps the review view
    // off in refresh().
    if (AppConfig::isInitialized())
        options.reviewAccountUserName = AppConfig::instance().reviewAccountUserName;
    return options;
}

// The countdown is built from m_options because the options parameter has already been moved from.
// Members are initialised in the order of their declaration, so m_options has to stay declared
// before m_countdown.
LoginConfirmationPage::LoginConfirmationPage(AuthNotifier& auth, LoginFormNotifier& loginForm,
                                             AuthNavigate navigate, Options options, QWidget* parent)
    : AuthTemplate(QStringLiteral("Login bestätigen"), std::nullopt, productLogo(), parent), m_auth(auth),
      m_form(loginForm), m_navigate(std::move(navigate)), m_options(std::move(options)),
      m_countdown(m_options.clock, m_options.tick) {
    if (const auto* awaiting = awaitingOf(m_auth.state()))
        m_username = awaiting->username;
    buildCodeForm();
    buildReviewView();

    connect(&m_countdown, &ConfirmationCountdown::changed, this, &LoginConfirmationPage::refresh);
    connect(&m_countdown, &ConfirmationCountdown::windowClosed, this, &LoginConfirmationPage::clearCode);
    connect(&m_auth, &StateHolder::changed, this, &LoginConfirmationPage::onAuthChanged);
    bindUi(this, [this] {
        const TextStyle body = BuildContextX::textStyle(this, UITextRole::body, UIRegion::content);
        applyTextStyle(m_countdownText, body);
        applyTextStyle(m_error, body.withColor(BuildContextX::colors(this).error));
        applyTextStyle(m_greeting, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));
        applyTextStyle(m_reviewHint, body);
        const ButtonStyle filled = BuildContextX::filledButtonStyle(this, UIRegion::content);
        const ButtonStyle outlined = BuildContextX::outlinedButtonStyle(this, UIRegion::content);
        applyButtonStyle(m_confirm, filled);
        applyButtonStyle(m_newCode, filled);
        applyButtonStyle(m_skip, filled);
        applyButtonStyle(m_back, outlined);
        applyButtonStyle(m_reviewBack, outlined);
    });
    // Comes last, when the widgets exist and the signals are connected, since refresh() touches
    // nearly all of them. onAuthChanged() is called by hand for the state that already holds; the
    // signal reports later changes.
    startWindow();
    onAuthChanged();
}

void LoginConfirmationPage::buildCodeForm() {
    m_codeForm = new QWidget;
    auto* column = new QVBoxLayout(m_codeForm);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_countdownText = new QLabel;
    m_countdownText->setAlignment(Qt::AlignCenter);
    column->addWidget(m_countdownText);
    column->addSpacing(12);
    m_codeField = new AppTextField(QStringLiteral("Bestätigungscode"));
    m_codeField->lineEdit()->setInputMethodHints(Qt::ImhDigitsOnly);
    new FocusHint(m_codeField->lineEdit(), QStringLiteral("Gib deinen Code ein"));
    column->addWidget(m_codeField);
    column->addSpacing(4);
    m_error = new QLabel;
    m_error->setWordWrap(true);
    column->addWidget(m_error);
    column->addSpacing(24);
    m_confirm = new BusyButton(QStringLiteral("Bestätigen"));
    column->addWidget(m_confirm);
    m_newCode = new BusyButton(QStringLiteral("Neuen Code anfordern"));
    column->addWidget(m_newCode);
    column->addSpacing(16);
    m_back = new QPushButton(QStringLiteral("Zurück zum Login"));
    column->addWidget(m_back, 0, Qt::AlignHCenter);
    form()->addWidget(m_codeForm);

    connect(m_codeField, &AppTextField::textChanged, this, [this](const QString& text) {
        // Trimmed, so a code of nothing but spaces counts as empty and leaves the confirm button
        // disabled.
        m_code = text.trimmed();
        refresh();
    });
    // The field's submit signal and the button share one slot, so submit() has to check the
    // conditions itself and cannot rely on the button being disabled.
    connect(m_codeField, &AppTextField::submitted, this, &LoginConfirmationPage::submit);
    connect(m_confirm, &QPushButton::clicked, this, &LoginConfirmationPage::submit);
    connect(m_newCode, &QPushButton::clicked, this, &LoginConfirmationPage::requestNewCode);
    connect(m_back, &QPushButton::clicked, this, &LoginConfirmationPage::backToSignIn);
}

void LoginConfirmationPage::buildReviewView() {
    m_review = new QWidget;
    auto* column = new QVBoxLayout(m_review);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    m_greeting = new QLabel(QStringLiteral("Hello ") + capitalized(m_options.reviewAccountUserName) +
                            QStringLiteral(" \U0001F44B"));
    m_greeting->setWordWrap(true);
    column->addWidget(m_greeting);
    column->addSpacing(8);
    m_reviewHint = new QLabel(QStringLiteral("You can skip this step."));
    m_reviewHint->setWordWrap(true);
    column->addWidget(m_reviewHint);
    column->addSpacing(32);
    auto* row = new QHBoxLayout;
    m_reviewBack = new QPushButton(QStringLiteral("Zurück"));
    m_skip = new QPushButton(QStringLiteral("Skip confirmation"));
    row->addWidget(m_reviewBack);
    row->addStretch(1);
    row->addWidget(m_skip);
    column->addLayout(row);
    form()->addWidget(m_review);

    connect(m_reviewBack, &QPushButton::clicked, this, &LoginConfirmationPage::backToSignIn);
    connect(m_skip, &QPushButton::clicked, this, &LoginConfirmationPage::skipConfirmation);
}

void LoginConfirmationPage::startWindow() {
    // The window is the sign-in answer's: a page opened late shows less.
    const auto* awaiting = awaitingOf(m_auth.state());
    // When the state carries no expiry time, a full window is counted from now, read from the
    // clock given in the options as the countdown's is.
    if (awaiting && awaiting->codeExpiresAt)
        m_countdown.start(*awaiting->codeExpiresAt);
    else
        m_countdown.start(AppClock::orCurrent(m_options.clock).now() +
                          std::chrono::duration_cast<AppDuration>(ConfirmationCodeCooldown::window));
}

void LoginConfirmationPage::clearCode() {
    m_codeField->setText(QString());
    // Cleared here as well, so the stored code is empty without relying on the field's textChanged
    // signal.
    m_code.clear();
}

void LoginConfirmationPage::onAuthChanged() {
    const AuthState& state = m_auth.state();
    // The last known name is kept when the state moves on to loading or failure, so refresh() does
    // not switch between the review view and the code form midway.
    if (const auto* awaiting = awaitingOf(state))
        m_username = awaiting->username;
    // The state may be reported more than once while signed in; the flag limits this page to one
    // navigation.
    if (std::holds_alternative<AuthAuthenticated>(state) && !m_navigated) {
        m_navigated = true;
        // After this frame, and only while the page is there.
        QTimer::singleShot(0, this, [this] {
            if (m_navigate)
                m_navigate(tabById(AppTabId::dashboard).path);
        });
    }
    refresh();
}

void LoginConfirmationPage::showEvent(QShowEvent* event) {
    AuthTemplate::showEvent(event);
    // The code is what the page asks for: typing goes there at once.
    if (m_codeForm->isVisible() && m_codeField->isEnabled())
        m_codeField->setFocus();
}

// Works from the current state, countdown and flags alone, so it may be called after any change
// and as often as needed. A new condition for a control belongs here rather than in the slots, or
// the next call would overwrite it.
void LoginConfirmationPage::refresh() {
    const AuthState& state = m_auth.state();
    const bool loading = std::holds_alternative<AuthLoading>(state);
    const auto* awaiting = awaitingOf(state);
    // An id of 0 counts as no user: the field can be open, but the confirm button stays disabled.
    const bool hasUser = awaiting && awaiting->userId != 0;
    const bool open = m_countdown.isOpen();

    // The check for an empty name matters: m_username is empty until a waiting state has been
    // seen, and two empty names would match.
    const bool review =
        !m_options.reviewAccountUserName.isEmpty() && m_username == m_options.reviewAccountUserName;
    m_review->setVisible(review);
    m_codeForm->setVisible(!review);

    m_countdownText->setText(QStringLiteral("Code gültig für ") + m_countdown.formattedRemaining());
    const bool fieldEnabled = open && !loading && !m_requestingNewCode && !m_submitting;
    // Has to be worked out before setEnabled(), which overwrites the old value. It is true just
    // for the step from disabled to enabled, so the ticking countdown does not pull the focus back
    // each time.
    const bool reopened = fieldEnabled && !m_codeField->isEnabled();
    m_codeField->setEnabled(fieldEnabled);
    // The keyboard goes back to the code whenever the field opens again
    // (after a refused code, a new one).
    if (reopened && !review && isVisible())
        m_codeField->setFocus();

    // An error can come with a state that still waits for a code, or as a failure state of its
    // own. In the other cases the message is empty and the label is hidden.
    QString message;
    if (awaiting && awaiting->errorMessage)
        message = *awaiting->errorMessage;
    else if (const auto* failure = std::get_if<AuthFailure>(&state))
        message = failure->message;
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());

    // The confirm and the new-code button are shown in turn: the first while the window is open,
    // the second once it has closed.
    m_confirm->setVisible(open);
    m_confirm->setEnabled(fieldEnabled && !m_code.isEmpty() && hasUser);
    m_confirm->setBusy(loading || m_submitting);
    m_newCode->setVisible(!open);
    m_newCode->setEnabled(!loading && !m_requestingNewCode);
    m_newCode->setBusy(m_requestingNewCode);
    // Requesting a new code does not block the way back; only the loading state does.
    m_back->setEnabled(!loading);
    m_reviewBack->setEnabled(!loading);
    m_skip->setEnabled(!loading);
}

void LoginConfirmationPage::submit() {
    const QString code = m_codeField->text().trimmed();
    // Read the clock now: a code typed after the window closed is never
    // sent, and the page shows the new-code button at once.
    m_countdown.refresh();
    if (!m_countdown.isOpen())
        return;
    const auto* awaiting = awaitingOf(m_auth.state());
    // Repeats the conditions of the confirm button for the field's submit signal. m_submitting
    // stops a second submit from sending the same code twice while the first is still running.
    if (code.isEmpty() || !awaiting || awaiting->userId == 0 || m_requestingNewCode || m_submitting)
        return;
    // Copied because the calls below may change the state that awaiting points into.
    const qint64 userId = awaiting->userId;
    // Raised before the call, so that even a callback run at once would leave it lowered in the
    // end.
    m_submitting = true;
    refresh();
    // The callback carries no result. Whether the code was accepted shows in the sign-in state,
    // which reaches the page through onAuthChanged().
    m_auth.confirmLogin(code, userId, this, [this](Unit) {
        m_submitting = false;
        refresh();
    });
}

void LoginConfirmationPage::requestNewCode() {
    const auto* awaiting = awaitingOf(m_auth.state());
    // No new code is requested while the window is open. The user id and name are both needed for
    // the request, so the call ends here when either is absent.
    if (m_countdown.isOpen() || !awaiting || awaiting->userId == 0 || awaiting->username.isEmpty() ||
        m_requestingNewCode)
        return;
    m_requestingNewCode = true;
    // The request needs the password and e-mail typed on the sign-in form, so they are taken from
    // its state. Like the id and the name below, they are copied before anything can change.
    const LoginFormState typed = m_form.state();
    const qint64 userId = awaiting->userId;
    const QString username = awaiting->username;
    refresh();
    m_auth.resendConfirmationCode(typed.password, userId, username, typed.email.trimmed(), this,
                                  [this](bool renewed) {
                                      // Lowered first, so that the refreshes that follow can
                                      // enable the field again.
                                      m_requestingNewCode = false;
                                      // With a new code the old input goes and the countdown
                                      // starts afresh. Otherwise the window stays closed and the
                                      // new-code button can be pressed again.
                                      if (renewed) {
                                          clearCode();
                                          startWindow();
                                      }
                                      refresh();
                                  });
}

void LoginConfirmationPage::backToSignIn() {
    // The page is left only if the notifier reports that the confirmation was cancelled; on false
    // the user stays here.
    if (m_auth.cancelLoginConfirmation() && m_navigate)
        m_navigate(QString::fromLatin1(signInLocation));
}

void LoginConfirmationPage::skipConfirmation() {
    const auto* awaiting = awaitingOf(m_auth.state());
    if (!awaiting || awaiting->userId == 0)
        return;
    // No code is sent along. As with submit(), going to the dashboard is left to onAuthChanged()
    // once the state says the user is signed in.
    m_auth.confirmLoginBypassed(awaiting->userId);
}

} // namespace orv
