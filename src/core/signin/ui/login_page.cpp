/*
 * Builds the sign-in form and sends its credentials. Edits go into the shared form notifier, whose
 * stored values also fill the fields when the page is built; submit passes the entries to the auth
 * notifier. Each change of that notifier runs refresh, which derives the button and the error text
 * from the auth state and the page's own submitting flag. The login callback navigates on only
 * when the state is then awaiting confirmation.
 */
#include "core/signin/ui/login_page.h"

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>

#include "core/auth/auth_notifier.h"
#include "core/auth/login_form_state.h"
#include "core/components/widgets/text_fields.h"
#include "core/signin/ui/busy_button.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

LoginPage::LoginPage(AuthNotifier& auth, LoginFormNotifier& loginForm, AuthNavigate navigate, QWidget* parent)
    : AuthTemplate(QString(), std::nullopt, productLogo(), parent), m_auth(auth), m_form(loginForm),
      m_navigate(std::move(navigate)) {
    // Both fields are filled before their textChanged signals are connected below, so restoring
    // saved text does not write back into the form notifier.
    m_userName = new EmailField;
    m_userName->setText(m_form.state().email);
    form()->addWidget(m_userName);
    form()->addSpacing(16);
    m_password = new PasswordField;
    m_password->setText(m_form.state().password);
    form()->addWidget(m_password);
    form()->addSpacing(4);
    m_error = new QLabel;
    m_error->setWordWrap(true);
    form()->addWidget(m_error);
    form()->addSpacing(12);
    m_signIn = new BusyButton;
    form()->addWidget(m_signIn);

    connect(m_userName, &AppTextField::textChanged, this, [this](const QString& t) { m_form.setEmail(t); });
    connect(m_userName, &AppTextField::submitted, this, [this] { m_password->setFocus(); });
    connect(m_password, &AppTextField::textChanged, this,
            [this](const QString& t) { m_form.setPassword(t); });
    connect(m_password, &AppTextField::submitted, this, &LoginPage::submit);
    connect(m_signIn, &QPushButton::clicked, this, &LoginPage::submit);
    connect(&m_auth, &StateHolder::changed, this, &LoginPage::refresh);

    bindUi(this, [this] { retranslate(); });
    // The changed signal reports later changes only; this call shows the state the auth notifier
    // already holds.
    refresh();
}

void LoginPage::retranslate() {
    const AppLocalizations& l = BuildContextX::l10n(this);
    const QString title = l.pick(u"Anmelden", u"Sign in", u"Se connecter", u"Accedi");
    setTitle(title);
    m_signIn->setText(title);
    m_userName->setLabel(l.pick(u"Benutzername", u"Username", u"Nom d'utilisateur", u"Nome utente"));
    applyButtonStyle(m_signIn, BuildContextX::filledButtonStyle(this, UIRegion::content));
    applyTextStyle(m_error, BuildContextX::textStyle(this, UITextRole::body, UIRegion::content)
                                .withColor(BuildContextX::colors(this).error));
}

void LoginPage::refresh() {
    const AuthState& state = m_auth.state();
    // Either condition keeps the button busy: the flag spans the time from submit to its callback,
    // whatever the auth state does in between.
    const bool busy = std::holds_alternative<AuthLoading>(state) || m_submitting;
    m_signIn->setEnabled(!busy);
    m_signIn->setBusy(busy);
    // Any state but a failure gives an empty message, which hides the label.
    const auto* failure = std::get_if<AuthFailure>(&state);
    const QString message = failure ? failure->message : QString();
    m_error->setText(message);
    m_error->setVisible(!message.isEmpty());
}

void LoginPage::submit() {
    // Disabling the button does not stop Enter in the password field, which calls submit directly,
    // so a repeated request is refused here.
    if (std::holds_alternative<AuthLoading>(m_auth.state()) || m_submitting)
        return;
    m_submitting = true;
    refresh();
    // The form holds what is sent: a failed attempt cleared its password,
    // and a new code later needs the one that worked.
    m_form.setEmail(m_userName->text());
    m_form.setPassword(m_password->text());
    // The page is the context: gone pages neither navigate nor refresh.
    m_auth.login(m_userName->text().trimmed(), m_password->text(), this, [this](Unit) {
        // Cleared before refresh, which would otherwise keep the button busy after the answer.
        m_submitting = false;
        refresh();
        // Last: the frame may replace this page on the spot.
        if (std::holds_alternative<AuthAwaitingConfirmation>(m_auth.state()) && m_navigate)
            m_navigate(QString::fromLatin1(confirmationLocation));
    });
}

} // namespace orv
