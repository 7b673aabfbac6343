/*
 * Builds one message card and paints its frame. The constructor creates the parts once, needed or
 * not, and wires both buttons; restyle(), handed to bindUi and also run by setMessage(), then
 * fills in texts, visibility and colours from m_message and the theme. An update therefore keeps
 * the same widgets and leaves a running action alone. Close and a finished action both end in
 * dismissRequested, and the card stays as it is until its owner acts on that.
 */
#include "core/shell/app_message/app_message_card.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QProgressBar>
#include <QPushButton>
#include <QToolButton>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"

namespace orv {

namespace {

constexpr int kAccentWidth = 4;
constexpr int kRadius = 8;
constexpr int kIconSize = 18;
constexpr int kCloseIconSize = 19;
// QProgressBar counts in whole numbers, so a fraction is shown in thousandths: 0.256 becomes 256.
constexpr int kProgressScale = 1000;

constexpr Argb kSuccessGreen = 0xFF4CAF50u;
constexpr Argb kWarningOrange = 0xFFFF9800u;

} // namespace

AppMessageCard::AppMessageCard(const AppMessage& message, QWidget* parent)
    : QFrame(parent), m_message(message) {
    setObjectName(QStringLiteral("appMessageCard"));
    setFixedWidth(kWidth);
    setMinimumHeight(kMinHeight);
    // The background comes from paintEvent(), not from a style sheet.
    setAttribute(Qt::WA_StyledBackground, false);

    auto* row = new QHBoxLayout(this);
    // Padding 12/7/6/7 inside the 4-pixel accent border on the left.
    row->setContentsMargins(kAccentWidth + 12, 7, 6, 7);
    row->setSpacing(0);

    m_icon = new QLabel(this);
    m_icon->setFixedSize(kIconSize, kIconSize);
    row->addWidget(m_icon, 0, Qt::AlignTop);
    row->addSpacing(10);

    auto* body = new QVBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_title = new ElidedLabel(QString(), 1, this);
    body->addWidget(m_title);
    body->addSpacing(2);
    m_text = new ElidedLabel(QString(), 2, this);
    body->addWidget(m_text);

    // Bar, label and the 8 pixels above them share one widget, so hiding it leaves no gap in the
    // body.
    m_progress = new QWidget(this);
    auto* progress = new QVBoxLayout(m_progress);
    progress->setContentsMargins(0, 8, 0, 0);
    progress->setSpacing(4);
    m_progressBar = new QProgressBar(m_progress);
    m_progressBar->setRange(0, kProgressScale);
    m_progressBar->setTextVisible(false);
    m_progressBar->setFixedHeight(4);
    progress->addWidget(m_progressBar);
    m_progressLabel = new QLabel(m_progress);
    progress->addWidget(m_progressLabel);
    body->addWidget(m_progress);

    m_action = new QPushButton(this);
    m_action->setCursor(Qt::PointingHandCursor);
    body->addSpacing(6);
    body->addWidget(m_action, 0, Qt::AlignLeft);
    // Takes the spare height when the card is held at kMinHeight, so the texts stay at the top.
    body->addStretch(1);
    row->addLayout(body, 1);
    row->addSpacing(4);

    m_close = new QToolButton(this);
    m_close->setAutoRaise(true);
    m_close->setMinimumSize(32, 32);
    m_close->setIconSize(QSize(kCloseIconSize, kCloseIconSize));
    m_close->setCursor(Qt::PointingHandCursor);
    row->addWidget(m_close, 0, Qt::AlignTop);

    connect(m_close, &QToolButton::clicked, this, [this] { emit dismissRequested(m_message.id); });
    connect(m_action, &QPushButton::clicked, this, &AppMessageCard::runAction);

    bindUi(this, [this] { restyle(); });
}

// Success and warning have fixed colours, while error and info follow the scheme. Info leaves the
// switch for the final return, which also covers a value outside the enumerators.
Argb AppMessageCard::accentColor(AppMessageType type, const ColorScheme& scheme) {
    switch (type) {
    case AppMessageType::success:
        return kSuccessGreen;
    case AppMessageType::warning:
        return kWarningOrange;
    case AppMessageType::error:
        return scheme.error;
    case AppMessageType::info:
        break;
    }
    return scheme.primary;
}

char16_t AppMessageCard::iconGlyph(AppMessageType type) {
    switch (type) {
    case AppMessageType::success:
        return MaterialIcons::checkCircleOutline;
    case AppMessageType::warning:
        return MaterialIcons::warningAmber;
    case AppMessageType::error:
        return MaterialIcons::errorOutline;
    case AppMessageType::info:
        break;
    }
    return MaterialIcons::infoOutline;
}

// Leaves m_actionRunning untouched, so an update that arrives while the action works does not make
// its button clickable again.
void AppMessageCard::setMessage(const AppMessage& message) {
    m_message = message;
    restyle();
}

void AppMessageCard::restyle() {
    const AppThemeData& theme = BuildContextX::theme(this);
    const ColorScheme& s = theme.colorScheme;
    const AppTextTheme& t = theme.textTheme;
    const QColor accent = toQColor(accentColor(m_message.type, s));

    m_icon->setPixmap(materialIconPixmap(iconGlyph(m_message.type), kIconSize, accent, devicePixelRatioF()));
    m_close->setIcon(materialIcon(MaterialIcons::close, kCloseIconSize, toQColor(s.onSurfaceVariant)));

    m_title->setVisible(m_message.title.has_value());
    if (m_message.title) {
        m_title->setText(*m_message.title);
        applyTextStyle(m_title, t.labelLarge.withWeight(600));
        m_title->setLineHeight(int(std::lround(t.labelLarge.lineHeightPx())));
    }

    const bool hasAction = m_message.hasAction();
    // A text standing alone is set larger and heavier; under a title or above an action button it
    // steps back to the small style.
    const TextStyle textStyle = (m_message.title || hasAction) ? t.bodySmall : t.bodyMedium.withWeight(500);
    m_text->setText(m_message.text);
    applyTextStyle(m_text, textStyle);
    m_text->setLineHeight(int(std::lround(textStyle.lineHeightPx())));

    m_progress->setVisible(m_message.progress.has_value());
    if (m_message.progress) {
        const AppMessageProgress& pr = *m_message.progress;
        // Clamped before scaling, so a value of 1.2 fills the bar at 1000 instead of leaving its
        // range.
        m_progressBar->setValue(int(std::lround(std::clamp(pr.value(), 0.0, 1.0) * kProgressScale)));
        QString label = pr.label();
        if (pr.detail)
            label += QStringLiteral(" · ") + *pr.detail;
        m_progressLabel->setText(label);
        applyTextStyle(m_progressLabel, t.labelSmall);
        m_progressBar->setStyleSheet(
            QStringLiteral("QProgressBar { background-color: %1; border: none; border-radius: 2px; }"
                           " QProgressBar::chunk { background-color: %2; border-radius: 2px; }")
                .arg(cssColor(s.surfaceContainerHighest), cssColor(s.primary)));
    }

    m_action->setVisible(hasAction);
    if (hasAction) {
        // The label is dereferenced without a check of its own: this relies on hasAction() being
        // true only when there is one.
        m_action->setText(*m_message.actionLabel);
        applyButtonStyle(m_action, BuildContextX::textButtonStyle(this, UIRegion::snackbar),
                         ButtonDensity::compact);
        m_action->setEnabled(!m_actionRunning);
    }
    update();
}

void AppMessageCard::runAction() {
    if (!m_message.onAction || m_actionRunning)
        return;
    // Once at a time: a second click while the action works does nothing.
    m_actionRunning = true;
    m_action->setEnabled(false);
    // The id is kept from the moment of the click, since setMessage() may replace m_message before
    // the action finishes.
    const int id = m_message.id;
    // Called through a copy, so replacing m_message during the call does not destroy the function
    // that is running.
    AppMessageAction action = m_message.onAction;
    action(this, [this, id](Unit) {
        // Cleared before the signal, so a restyle() the owner triggers in response already finds
        // the action finished.
        m_actionRunning = false;
        emit dismissRequested(id);
    });
}

void AppMessageCard::paintEvent(QPaintEvent*) {
    const ColorScheme& s = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath shape;
    shape.addRoundedRect(QRectF(rect()), kRadius, kRadius);
    // The clip rounds the left corners of the accent strip too, which is filled below as a plain
    // rectangle.
    p.setClipPath(shape);
    // A surfaceContainerHigh of 0 counts as not set and falls back to surface.
    p.fillRect(rect(), toQColor(s.surfaceContainerHigh ? s.surfaceContainerHigh : s.surface));
    p.fillRect(QRect(0, 0, kAccentWidth, height()), toQColor(accentColor(m_message.type, s)));
}

} // namespace orv
