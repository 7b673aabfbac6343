#include "core/components/widgets/failed_load_view.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "core/auth/auth_repository.h"
#include "core/l10n/app_localizations.h"
#include "core/live/failed_load_retry.h"
#include "core/scope/app_scope.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

FailedLoadView::FailedLoadView(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_scope(&scope), m_label(new QLabel(this)), m_retry(new QPushButton(this)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(16, 16, 16, 16);
    column->setSpacing(12);
    column->addStretch(1);
    m_label->setAlignment(Qt::AlignCenter);
    m_label->setWordWrap(true);
    m_label->setTextFormat(Qt::PlainText);
    column->addWidget(m_label);
    m_retry->setObjectName(QStringLiteral("failedLoadRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    column->addWidget(m_retry, 0, Qt::AlignHCenter);
    column->addStretch(1);
    // Queued: the loads' new state replaces this view, button and all.
    connect(
        m_retry, &QPushButton::clicked, this,
        [this] {
            if (!m_scope)
                return;
            // A click is no hammering: the sign-in server is asked at once,
            // not when the wait after failed refreshes ends.
            if (AuthRepository* auth = m_scope->existing(authRepositoryProvider))
                auth->endRefreshWait();
            m_scope->read(failedLoadRetryProvider).retryNow();
        },
        Qt::QueuedConnection);
    bindUi(this, [this] {
        applyTextStyle(m_label, BuildContextX::textStyle(m_label, UITextRole::body, UIRegion::content));
        applyButtonStyle(m_retry, BuildContextX::textButtonStyle(m_retry, UIRegion::content));
        m_retry->setIcon(
            materialIcon(QStringLiteral("refresh"), 18, toQColor(BuildContextX::colors(m_retry).primary)));
        applyTexts();
    });
}

void FailedLoadView::setFailure(Text text, FailureCause cause) {
    m_text = std::move(text);
    m_cause = cause;
    applyTexts();
}

void FailedLoadView::setFailure(const QString& text, FailureCause cause) {
    setFailure([text](const AppLocalizations&) { return text; }, cause);
}

void FailedLoadView::applyTexts() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const QString own = m_text ? m_text(l10n) : QString();
    const QString why = l10n.failureCause(m_cause);
    m_label->setText(why.isEmpty() || own.isEmpty() ? own + why : own + QLatin1Char('\n') + why);
    m_retry->setText(l10n.loadRetry());
}

QString FailedLoadView::text() const {
    return m_label->text();
}

} // namespace orv
