/*
 * Fills the sign-in frame with an e-mail field and two buttons. The reset button is answered with
 * a notice in the user's language; the field's text is not read for it and no request is made. The
 * back button hands "/" to the navigation callback.
 */
#include "core/signin/ui/forgot_password_page.h"

#include <QBoxLayout>
#include <QPushButton>

#include "core/components/widgets/text_fields.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

ForgotPasswordPage::ForgotPasswordPage(AuthNavigate navigate, std::chrono::milliseconds noticeFor,
                                       QWidget* parent)
    : AuthTemplate(QStringLiteral("Passwort vergessen"), lockResetIcon, QPixmap(), parent),
      m_navigate(std::move(navigate)), m_noticeFor(noticeFor) {
    // Created without a parent: adding the controls to form() hands them to the column's widget,
    // which then owns them.
    m_userName = new EmailField;
    form()->addWidget(m_userName);
    form()->addSpacing(24);
    m_reset = new QPushButton(QStringLiteral("Zurücksetzen"));
    form()->addWidget(m_reset);
    form()->addSpacing(16);
    m_back = new QPushButton(QStringLiteral("Zurück zum Login"));
    // The alignment keeps this button at its natural width, while the reset button stretches
    // across the column.
    form()->addWidget(m_back, 0, Qt::AlignHCenter);

    connect(m_reset, &QPushButton::clicked, this, &ForgotPasswordPage::reset);
    connect(m_back, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so a page made without navigation ignores
        // the click.
        if (m_navigate)
            m_navigate(QStringLiteral("/"));
    });
    bindUi(this, [this] {
        applyButtonStyle(m_reset, BuildContextX::filledButtonStyle(this, UIRegion::content));
        applyButtonStyle(m_back, BuildContextX::outlinedButtonStyle(this, UIRegion::content));
    });
}

// The text is picked at the time of the click, in the language in use then, and stays for
// m_noticeFor.
void ForgotPasswordPage::reset() {
    showNotice(
        BuildContextX::l10n(this).pick(u"Das Zurücksetzen des Passworts ist hier nicht verfügbar.",
                                       u"Password reset is not available here.",
                                       u"La réinitialisation du mot de passe n'est pas disponible ici.",
                                       u"Il ripristino della password non è disponibile qui."),
        m_noticeFor);
}

} // namespace orv
