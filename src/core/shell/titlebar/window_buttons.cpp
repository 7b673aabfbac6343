/*
 * Draws three flat icon buttons and applies their clicks to the top-level window they sit in. That
 * window is looked up through window() at each click, so the row serves whichever window it is
 * placed in. The maximised state is cached in m_maximized, and refreshMaximized() derives the
 * middle button's icon and tip from it. An event filter, put on the window when the row is shown,
 * keeps the cache in step with state changes made elsewhere.
 */
#include "core/shell/titlebar/window_buttons.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QPainter>

#include "core/shell/titlebar/delayed_tool_tip.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr char16_t kMinimizeGlyph = 0xe15b;   // remove: a short dash
constexpr char16_t kMaximizeGlyph = 0xe3c6;   // crop_square: a square
constexpr char16_t kRestoreGlyph = 0xe3e0;    // filter_none: two overlapping squares
constexpr char16_t kCloseGlyph = 0xe5cd;      // close: a cross
// These are ARGB values: an alpha of 0x22 is 34 of 255, about 13 percent, so the bar shows through
// the tint. The close colour has full alpha and covers it.
constexpr QRgb kHoverLight = 0x22FFFFFF;      // on the dark title bar
constexpr QRgb kHoverOnLightBar = 0x22000000; // on the light title bar
constexpr QRgb kCloseHover = 0xFFFF4D4D;

constexpr std::chrono::milliseconds kTipWait{500};
constexpr std::chrono::milliseconds kTipShown{5000};

} // namespace

WinButton::WinButton(char16_t glyph, const QString& tip, QColor hoverColor, QWidget* parent)
    : QAbstractButton(parent), m_glyph(glyph), m_hover(hoverColor) {
    setFixedSize(kWidth, kHeight);
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint the button when the pointer enters or leaves; paintEvent() reads
    // underMouse() and depends on that.
    setAttribute(Qt::WA_Hover);
    // A click here leaves the keyboard focus in the field the user was working in.
    setFocusPolicy(Qt::NoFocus);
    setToolTip(tip);
    setAccessibleName(tip);
    new DelayedToolTip(this, kTipWait, kTipShown);
}

void WinButton::setGlyph(char16_t glyph) {
    m_glyph = glyph;
    update();
}

void WinButton::paintEvent(QPaintEvent*) {
    QPainter p(this);
    // White icons are what the dark bar shows; on the light bar they would
    // vanish, so there the icons and the hover tint are dark.
    const bool darkBar = BuildContextX::theme(this).brightness == Brightness::dark;
    const bool hovered = underMouse() || isDown();
    if (hovered) {
        QColor fill = m_hover;
        // The tint is matched by value: 0x22FFFFFF turns into 0x22000000 on a light bar, while the
        // close button's red does not match and stays as it is.
        if (!darkBar && fill.rgba() == kHoverLight)
            fill = QColor::fromRgba(kHoverOnLightBar);
        p.fillRect(rect(), fill);
    }
    const QColor icon = darkBar || (hovered && m_hoverIconWhite)
                            ? QColor(Qt::white)
                            : toQColor(BuildContextX::colors(this).onSurface);
    const QPixmap pm = materialIconPixmap(m_glyph, kIconSize, icon, devicePixelRatioF());
    // Logical pixels, whatever the screen's scale: (46 - 16) / 2 = 15 from the left and (40 - 16)
    // / 2 = 12 from the top.
    p.drawPixmap((width() - kIconSize) / 2, (height() - kIconSize) / 2, pm);
}

WindowButtons::WindowButtons(QWidget* parent) : QWidget(parent) {
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    const QColor hover = QColor::fromRgba(kHoverLight);
    m_minimize = new WinButton(kMinimizeGlyph, QStringLiteral("Minimize"), hover, this);
    m_maximize = new WinButton(kMaximizeGlyph, QStringLiteral("Maximize"), hover, this);
    m_close = new WinButton(kCloseGlyph, QStringLiteral("Close"), QColor::fromRgba(kCloseHover), this);
    m_close->setHoverIconWhite(true);
    row->addWidget(m_minimize);
    row->addWidget(m_maximize);
    row->addWidget(m_close);

    connect(m_minimize, &QAbstractButton::clicked, this, [this] {
        if (QWidget* w = window())
            w->showMinimized();
    });
    connect(m_maximize, &QAbstractButton::clicked, this, &WindowButtons::toggleMaximize);
    connect(m_close, &QAbstractButton::clicked, this, [this] {
        if (QWidget* w = window())
            w->close();
    });
    bindUi(this, [this] { update(); });
    // The row may still be moved into another window after this, so showEvent() reads the state
    // again.
    refreshMaximized();
}

void WindowButtons::toggleMaximize() {
    QWidget* w = window();
    if (w->isMaximized())
        w->showNormal();
    else
        w->showMaximized();
    // Read back at once, so the icon and isMaximized() do not depend on the event filter being
    // installed.
    refreshMaximized();
}

void WindowButtons::refreshMaximized() {
    m_maximized = window()->isMaximized();
    m_maximize->setGlyph(m_maximized ? kRestoreGlyph : kMaximizeGlyph);
    const QString tip = m_maximized ? QStringLiteral("Restore") : QStringLiteral("Maximize");
    m_maximize->setToolTip(tip);
    m_maximize->setAccessibleName(tip);
}

void WindowButtons::showEvent(QShowEvent* event) {
    watchWindow();
    refreshMaximized();
    QWidget::showEvent(event);
}

void WindowButtons::watchWindow() {
    // The window also changes state without these buttons (a double click
    // on the title bar, the desktop's own keys): follow it.
    QWidget* w = window();
    if (w == m_window)
        return;
    // The pointer is a QPointer: it is null once the old window is destroyed, and then there is no
    // filter to remove.
    if (m_window)
        m_window->removeEventFilter(this);
    m_window = w;
    // Without a parent, window() is this widget itself, which needs no filter on itself.
    if (m_window && m_window != this)
        m_window->installEventFilter(this);
}

bool WindowButtons::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_window && event->type() == QEvent::WindowStateChange)
        refreshMaximized();
    return QWidget::eventFilter(watched, event);
}

} // namespace orv
