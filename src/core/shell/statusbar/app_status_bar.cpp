/*
 * Draws a strip of labels and a coloured dot from two notifiers, the shell session and the gateway
 * status. Changes in either one lead to sync(), which rereads both states and rewrites the texts
 * and the dot, so the order of signals does not matter. A heartbeat takes the same path with
 * m_flash set, and the flash timer clears the flag and syncs once more. Colours and fonts come
 * separately, through the bindUi() callback and paintEvent().
 */
#include "core/shell/statusbar/app_status_bar.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>

#include "core/config/app_info.h"
#include "core/navigation/shell_session.h"
#include "core/scope/app_scope.h"
#include "core/status/gateway_status_notifier.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr char16_t kBuildingGlyph = 0xe84f; // account_balance: a public building
constexpr char16_t kInfoGlyph = 0xe88f;     // info_outline
constexpr int kIconSize = 15;

// The leading FF is the alpha that fromRgba() reads; with 00 there the dot would be painted
// invisibly.
constexpr QRgb kOrange = 0xFFFF9800;
constexpr QRgb kGreen = 0xFF4CAF50;
constexpr QRgb kLightGreen = 0xFF8BC34A;
constexpr QRgb kRed = 0xFFF44336;

} // namespace

ConnectionDotWidget::ConnectionDotWidget(QWidget* parent) : QWidget(parent) {
    setFixedSize(kSize, kSize);
}

void ConnectionDotWidget::setDot(ConnectionDot dot) {
    // sync() calls this on every state change, so an equal dot must end here: no repaint, and
    // dotChanged means a real change.
    if (dot == m_dot)
        return;
    m_dot = dot;
    update();
    // Emitted after m_dot is stored, so a slot that asks dot() gets the new value.
    emit dotChanged(dot);
}

QColor ConnectionDotWidget::colorOf(ConnectionDot dot) {
    switch (dot) {
    case ConnectionDot::green:
        return QColor::fromRgba(kGreen);
    case ConnectionDot::lightGreen:
        return QColor::fromRgba(kLightGreen);
    case ConnectionDot::red:
        return QColor::fromRgba(kRed);
    // Orange leaves the switch for the return below, which also catches a value outside the enum.
    case ConnectionDot::orange:
        break;
    }
    return QColor::fromRgba(kOrange);
}

void ConnectionDotWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(colorOf(m_dot));
    p.drawEllipse(rect());
}

AppStatusBar::AppStatusBar(AppScope& scope, QWidget* parent)
    : QWidget(parent), m_session(&scope.read(shellSessionProvider)),
      m_status(&scope.read(gatewayStatusProvider)) {
    setObjectName(QStringLiteral("appStatusBar"));
    setFixedHeight(kHeight);

    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 0, 10, 0);
    row->setSpacing(0);
    m_buildingIcon = new QLabel(this);
    m_tenant = new QLabel(this);
    m_dot = new ConnectionDotWidget(this);
    m_connection = new QLabel(this);
    m_infoIcon = new QLabel(this);
    // The version is read once here; neither sync() nor the theme callback changes its text.
    m_version = new QLabel(scope.read(appVersionLabelProvider), this);
    row->addWidget(m_buildingIcon);
    row->addSpacing(5);
    row->addWidget(m_tenant);
    row->addSpacing(20);
    row->addWidget(m_dot);
    row->addSpacing(6);
    row->addWidget(m_connection);
    // The stretch takes all spare width and so keeps the version at the right edge.
    row->addStretch(1);
    row->addWidget(m_infoIcon);
    row->addSpacing(5);
    row->addWidget(m_version);

    m_flashTimer.setSingleShot(true);
    m_flashTimer.setInterval(kFlash);
    connect(&m_flashTimer, &QTimer::timeout, this, [this] {
        m_flash = false;
        sync();
    });
    connect(m_session, &StateHolder::changed, this, &AppStatusBar::sync);
    connect(m_status, &StateHolder::changed, this, &AppStatusBar::sync);
    connect(m_status, &GatewayStatusNotifier::heartbeat, this, &AppStatusBar::onHeartbeat);

    bindUi(this, [this] {
        const ColorScheme& s = BuildContextX::colors(this);
        const QColor fg = toQColor(s.onPrimary);
        TextStyle text = BuildContextX::textStyle(this, UITextRole::label, UIRegion::content);
        text = text.withSize(12, text.lineHeight).withColor(s.onPrimary);
        for (QLabel* l : {m_tenant, m_connection, m_version})
            applyTextStyle(l, text);
        // The colour is drawn into the pixmap, so a changed colour scheme needs both icons made
        // anew. The device pixel ratio keeps them sharp on scaled screens.
        m_buildingIcon->setPixmap(materialIconPixmap(kBuildingGlyph, kIconSize, fg, devicePixelRatioF()));
        m_infoIcon->setPixmap(materialIconPixmap(kInfoGlyph, kIconSize, fg, devicePixelRatioF()));
        update();
    });
    // The signals report later changes only; without this call the labels would start empty.
    sync();
}

void AppStatusBar::onHeartbeat() {
    // A new heartbeat within the flash restarts it: the dot stays light
    // green until the flash time after the last one.
    m_flash = true;
    // start() on a running timer begins the interval again: with heartbeats at 0 and 100 ms the
    // flash ends at 280 ms, not at 180.
    m_flashTimer.start();
    sync();
}

void AppStatusBar::sync() {
    m_tenant->setText(m_session ? statusBarTenantText(m_session->state()) : QStringLiteral("Keine Pfarrei"));
    // Both notifiers are held by QPointer and read as null once destroyed; the bar then shows the
    // loading state instead of reading a dead object.
    const ConnectionIndicator indicator = connectionIndicator(
        m_status ? m_status->state() : AsyncValue<GatewayConnectionStatus>::loading(), m_flash);
    m_connection->setText(indicator.text);
    m_dot->setDot(indicator.dot);
}

QString AppStatusBar::tenantText() const {
    return m_tenant->text();
}

QString AppStatusBar::connectionText() const {
    return m_connection->text();
}

ConnectionDot AppStatusBar::dot() const {
    return m_dot->dot();
}

QString AppStatusBar::versionText() const {
    return m_version->text();
}

void AppStatusBar::paintEvent(QPaintEvent*) {
    const ColorScheme& s = BuildContextX::colors(this);
    QPainter p(this);
    p.fillRect(rect(), toQColor(s.primary));
    // An outlineVariant of 0 counts as not set, and onSurface takes its place. The line is painted
    // after the background so that its half alpha blends with the primary colour.
    QColor line = toQColor(s.outlineVariant ? s.outlineVariant : s.onSurface);
    line.setAlphaF(0.5);
    p.fillRect(QRect(0, 0, width(), 1), line);
}

} // namespace orv
