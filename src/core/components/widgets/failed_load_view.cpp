/*
 * Shows a failed load's text and cause beside or above a retry button. The setFailure() overloads
 * store a text function with a cause or an answer message; applyTexts() joins them into m_full in
 * the current language, and showText() puts that into the label, shortened to the width in the
 * line shape. The bindUi() callback runs applyTexts() again, which is why the text is kept as a
 * function and not as a finished string.
 */
#include "core/components/widgets/failed_load_view.h"

#include <QEvent>
#include <QHBoxLayout>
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

namespace {

// The text must not be empty, since back() needs a last character; applyTexts() checks that first.
bool endsSentence(const QString& text) {
    static const QString stops = QStringLiteral(".!?:…");
    return stops.contains(text.back());
}

} // namespace

FailedLoadView::FailedLoadView(AppScope& scope, QWidget* parent, Shape shape)
    : QWidget(parent), m_scope(&scope), m_shape(shape), m_label(new QLabel(this)),
      m_retry(new QPushButton(this)) {
    // A message may contain characters that look like markup; they are shown as they are.
    m_label->setTextFormat(Qt::PlainText);
    m_retry->setObjectName(QStringLiteral("failedLoadRetry"));
    m_retry->setCursor(Qt::PointingHandCursor);
    if (shape != Shape::block) {
        auto* row = new QHBoxLayout(this);
        row->setContentsMargins(0, 0, 0, 0);
        row->setSpacing(8);
        if (shape == Shape::line) {
            // Takes the room there is, however long the text: the line
            // never grows its bar.
            m_label->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
            // The ignored size hint would let the label shrink to nothing; this keeps a little of
            // it.
            m_label->setMinimumWidth(24);
            // Resize and font changes of the label alter how much text fits, so showText() has to
            // run again.
            m_label->installEventFilter(this);
        } else {
            m_label->setWordWrap(true);
        }
        row->addWidget(m_label, 1);
        row->addWidget(m_retry, 0, Qt::AlignVCenter);
    } else {
        auto* column = new QVBoxLayout(this);
        column->setContentsMargins(16, 16, 16, 16);
        column->setSpacing(12);
        column->addStretch(1);
        m_label->setAlignment(Qt::AlignCenter);
        m_label->setWordWrap(true);
        column->addWidget(m_label);
        column->addWidget(m_retry, 0, Qt::AlignHCenter);
        column->addStretch(1);
    }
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
            // Comes after the wait is ended, so that loads started here are not held up by it.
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
    // Otherwise the message of an earlier Failure would show again when the cause is none.
    m_answer.clear();
    applyTexts();
}

void FailedLoadView::setFailure(Text text, const Failure& failure) {
    m_text = std::move(text);
    m_cause = failure.cause;
    // The message is kept only when no cause is known; with a cause, applyTexts() uses its
    // localized wording instead.
    m_answer = failure.cause == FailureCause::none ? failure.message.trimmed() : QString();
    applyTexts();
}

void FailedLoadView::setFailure(const QString& text, FailureCause cause) {
    // A fixed text is wrapped in a function that ignores the language, so it stays the same when
    // texts are applied again.
    setFailure([text](const AppLocalizations&) { return text; }, cause);
}

void FailedLoadView::applyTexts() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    QString own = m_text ? m_text(l10n) : QString();
    const QString why = m_cause == FailureCause::none ? m_answer : l10n.failureCause(m_cause);
    // With "No orders" and the cause "Offline.", a block shows two lines, while the other shapes
    // give "No orders. Offline."
    const QChar between = m_shape == Shape::block ? QLatin1Char('\n') : QLatin1Char(' ');
    // On one line a sentence without its stop (a field's hint text) would
    // run into the cause.
    if (between == QLatin1Char(' ') && !why.isEmpty() && !own.isEmpty() && !endsSentence(own))
        own += QLatin1Char('.');
    // If either part is empty, the other stands alone without a separator.
    m_full = why.isEmpty() || own.isEmpty() ? own + why : own + between + why;
    m_retry->setText(l10n.loadRetry());
    showText();
}

void FailedLoadView::showText() {
    if (m_shape != Shape::line) {
        m_label->setText(m_full);
        return;
    }
    // Always cut from m_full and not from the label's present text, so words come back when the
    // label widens. The tooltip carries the full text only while something is cut.
    const QString shown = m_label->fontMetrics().elidedText(m_full, Qt::ElideRight, m_label->width());
    m_label->setText(shown);
    m_label->setToolTip(shown == m_full ? QString() : m_full);
}

bool FailedLoadView::eventFilter(QObject* watched, QEvent* event) {
    // The label's width does not follow its text in the line shape, so setting the text here does
    // not set off another change of width.
    if (watched == m_label && (event->type() == QEvent::Resize || event->type() == QEvent::FontChange))
        showText();
    return QWidget::eventFilter(watched, event);
}

QString FailedLoadView::text() const {
    // The whole text, even while the label shows a shortened one.
    return m_full;
}

} // namespace orv
