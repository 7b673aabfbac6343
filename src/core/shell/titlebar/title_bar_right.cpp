/*
 * Shows the theme switch and the account chip, and opens the account menu under them. Session
 * changes run through sync(), which shows or hides the row and fills the chip; theme changes run
 * through syncTheme(), which sets the switch's icon and tooltip. The two meet in
 * m_themeIconPending: an icon skipped while the row was hidden is drawn by the sync() that shows
 * the row. The menu belongs to the window rather than to this widget, so m_menu, m_menuOpen and
 * m_menuSerial track it from outside.
 */
#include "core/shell/titlebar/title_bar_right.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>
#include <QToolButton>

#include "core/shell/titlebar/anchored_menu.h"
#include "core/shell/titlebar/delayed_tool_tip.h"
#include "core/shell/views/shell_views.h"
#include "core/theme/theme_controller.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/utils/string_super_utils.h"

namespace orv {

namespace {

constexpr char16_t kSunGlyph = 0xe518;  // light_mode
constexpr char16_t kMoonGlyph = 0xe51c; // dark_mode
constexpr int kSpinnerSize = 14;
constexpr int kChipRadius = 8;

} // namespace

AccountAvatar::AccountAvatar(QWidget* parent) : QWidget(parent) {
    setFixedSize(2 * kRadius, 2 * kRadius);
    m_spin.setInterval(50);
    connect(&m_spin, &QTimer::timeout, this, [this] {
        // 30 degrees every 50 ms makes 12 steps, a full turn in 600 ms.
        m_angle = (m_angle + 30) % 360;
        update();
    });
}

void AccountAvatar::setLoading() {
    m_loading = true;
    m_text.clear();
    // A hidden avatar only remembers m_loading; showEvent() starts the timer later.
    if (isVisible())
        m_spin.start();
    update();
}

void AccountAvatar::showEvent(QShowEvent* event) {
    // The spinner turns only while someone can see it.
    if (m_loading)
        m_spin.start();
    QWidget::showEvent(event);
}

void AccountAvatar::hideEvent(QHideEvent* event) {
    // m_loading stays set, so the spinner resumes when the avatar is shown again.
    m_spin.stop();
    QWidget::hideEvent(event);
}

void AccountAvatar::setText(const QString& text) {
    m_loading = false;
    m_text = text;
    m_spin.stop();
    update();
}

void AccountAvatar::paintEvent(QPaintEvent*) {
    const ColorScheme& s = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setPen(Qt::NoPen);
    p.setBrush(toQColor(s.primaryContainer));
    p.drawEllipse(rect());
    if (m_loading) {
        QPen pen(toQColor(s.onPrimaryContainer), 2);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        // The 2 pixel pen is centred on the arc's line, so the rectangle is 1 pixel smaller on
        // each side: 12 wide, with the stroke reaching the full 14.
        const QRectF r((width() - kSpinnerSize) / 2.0 + 1, (height() - kSpinnerSize) / 2.0 + 1,
                       kSpinnerSize - 2, kSpinnerSize - 2);
        // drawArc() counts in sixteenths of a degree, counter-clockwise. The negated start angle
        // therefore turns the arc clockwise, and the span of 270 degrees leaves a quarter open.
        p.drawArc(r, -m_angle * 16, 270 * 16);
        return;
    }
    TextStyle label = BuildContextX::textStyle(this, UITextRole::label, UIRegion::titleBar);
    QFont font = toQFont(label);
    font.setPixelSize(12);
    font.setWeight(QFont::DemiBold);
    p.setFont(font);
    p.setPen(toQColor(s.onPrimaryContainer));
    p.drawText(rect(), Qt::AlignCenter, m_text);
}

AccountChip::AccountChip(QWidget* parent) : QAbstractButton(parent) {
    setCursor(Qt::PointingHandCursor);
    // Has Qt repaint the chip when the pointer enters or leaves, which the underMouse() test in
    // paintEvent() relies on.
    setAttribute(Qt::WA_Hover);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(6, 4, 6, 4);
    row->setSpacing(8);
    m_name = new QLabel(this);
    // Lets the mouse through to the chip, so a press on the name or the avatar counts as a click
    // on the button.
    m_name->setAttribute(Qt::WA_TransparentForMouseEvents);
    m_avatar = new AccountAvatar(this);
    m_avatar->setAttribute(Qt::WA_TransparentForMouseEvents);
    row->addWidget(m_name);
    row->addWidget(m_avatar);
    bindUi(this, [this] {
        TextStyle label = BuildContextX::textStyle(this, UITextRole::label, UIRegion::titleBar);
        applyTextStyle(m_name, label.withColor(BuildContextX::colors(this).onSurface));
    });
    // The chip is its parent and deletes it, so no pointer is kept.
    new DelayedToolTip(this, std::chrono::seconds(2), std::chrono::seconds(5),
                       DelayedToolTip::Placement::below);
}

QSize AccountChip::sizeHint() const {
    return layout()->sizeHint();
}

void AccountChip::paintEvent(QPaintEvent*) {
    if (!underMouse() && !isDown())
        return;
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QColor fill = toQColor(BuildContextX::colors(this).onSurface);
    fill.setAlphaF(isDown() ? 0.12 : 0.08);
    QPainterPath path;
    path.addRoundedRect(QRectF(rect()), kChipRadius, kChipRadius);
    p.fillPath(path, fill);
}

TitleBarRight::TitleBarRight(ShellSessionNotifier& session, ThemeController& theme, const ShellViews& views,
                             QWidget* parent)
    : QWidget(parent), m_session(&session), m_theme(&theme), m_views(views) {
    auto* outer = new QHBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    // The row is the account menu's anchor.
    m_row = new QWidget(this);
    outer->addWidget(m_row);
    auto* row = new QHBoxLayout(m_row);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);

    m_themeSwitch = new QToolButton(m_row);
    m_themeSwitch->setObjectName(QStringLiteral("themeSwitch"));
    m_themeSwitch->setAutoRaise(true);
    m_themeSwitch->setCursor(Qt::PointingHandCursor);
    m_themeSwitch->setFixedSize(32, 32);
    row->addWidget(m_themeSwitch);
    row->addSpacing(20);
    m_chip = new AccountChip(m_row);
    m_chip->setObjectName(QStringLiteral("accountChip"));
    row->addWidget(m_chip);

    connect(m_themeSwitch, &QToolButton::clicked, this, [this] {
        if (!m_theme)
            return;
        // Asks for the look in effect, not the stored mode: in the system mode on a dark desktop a
        // click goes to light.
        if (BuildContextX::theme(this).brightness == Brightness::dark)
            m_theme->setLight();
        else
            m_theme->setDark();
    });
    connect(m_chip, &QAbstractButton::clicked, this, &TitleBarRight::toggleOverlay);
    connect(&session, &StateHolder::changed, this, &TitleBarRight::sync);
    // Runs before the theme binding because syncTheme() looks at whether the row is hidden, and
    // that is decided here.
    sync();
    bindUi(this, [this] { syncTheme(); });
}

TitleBarRight::~TitleBarRight() {
    // The menu's parent is the window, so it would otherwise stay open after its anchor is gone.
    if (m_menu)
        m_menu->close();
}

void TitleBarRight::syncTheme() {
    // The dark look is in effect in the dark mode, and in the system mode on
    // a dark desktop: the UI context has already worked that out.
    const bool dark = BuildContextX::theme(this).brightness == Brightness::dark;
    // Icon and tooltip stand for the look a click leads to: the sun while it is dark, the moon
    // while it is light.
    const char16_t glyph = dark ? kSunGlyph : kMoonGlyph;
    // Drawn once the row shows: the sign-in screens start without a session.
    m_themeIconPending = m_row->isHidden();
    if (!m_themeIconPending)
        m_themeSwitch->setIcon(materialIcon(glyph, BuildContextX::iconButtonSize(this),
                                            toQColor(BuildContextX::colors(this).onSurface)));
    m_themeSwitch->setIconSize(
        QSize(BuildContextX::iconButtonSize(this), BuildContextX::iconButtonSize(this)));
    m_themeSwitch->setProperty("glyph", int(glyph));
    m_themeSwitch->setToolTip(dark ? QStringLiteral("Light Mode") : QStringLiteral("Dark Mode"));
}

void TitleBarRight::sync() {
    const ShellSessionState state = m_session ? m_session->state() : ShellSessionState{};
    m_row->setVisible(state.session.hasValue());
    // isHidden() tells the row's own flag, not whether it is on screen, so the icon is drawn even
    // if the window has yet to show.
    if (m_themeIconPending && !m_row->isHidden())
        syncTheme();
    if (!state.session.hasValue()) {
        // The row, the menu's anchor, has just been hidden; a menu left open would offer account
        // actions without a session.
        if (m_menu)
            m_menu->close();
        return;
    }
    const ShellUser& user = state.session.value();
    m_chip->nameLabel()->setText(user.userName);
    // Loading is asked before the error, so the spinner wins where both hold. In either case the
    // empty tooltip keeps DelayedToolTip from showing anything.
    if (state.tenants.isLoading()) {
        m_chip->avatar()->setLoading();
        m_chip->setToolTip({});
    } else if (state.tenants.hasError()) {
        m_chip->avatar()->setText(QStringLiteral("?"));
        m_chip->setToolTip({});
    } else {
        const std::optional<ShellTenant> tenant = state.activeTenant();
        // The initials are those of the active tenant, not of the user, whose name stands beside
        // them.
        m_chip->avatar()->setText(StringSuperUtils::initials(tenant ? tenant->name : QStringLiteral("?")));
        m_chip->setToolTip(QStringLiteral("User Id: ") + QString::number(user.userId));
    }
    // A new name changes the chip's width. The layouts above must measure again, and
    // DesktopTitleBar moves its search area when the layout request reaches it.
    m_chip->updateGeometry();
}

void TitleBarRight::toggleOverlay() {
    // The flag decides, not m_menu: a closed menu can live on until its deferred deletion, and a
    // click then must open a new one.
    if (m_menuOpen) {
        if (m_menu)
            m_menu->close();
        return;
    }
    showOverlay();
}

void TitleBarRight::showOverlay() {
    m_menuOpen = true;
    QPointer<TitleBarRight> self(this);
    auto* menu = new AnchoredMenu(m_row, [this](AnchoredMenu* menu) {
        // The content may ask to close after the menu has been deleted; the guard is null by then
        // and the request does nothing.
        QPointer<AnchoredMenu> guard(menu);
        return m_views.createAccountMenu({.onShowAccount = [] {},
                                          .onClose =
                                              [guard] {
                                                  if (guard)
                                                      guard->close();
                                              }},
                                         menu);
    });
    m_menu = menu;
    // However the menu goes, the flag follows; a menu that goes late does
    // not clear the flag of the next one.
    const int serial = ++m_menuSerial;
    // If menu 1 is destroyed only after menu 2 has opened, its serial 1 no longer matches 2 and
    // the flag stays true for menu 2.
    const auto clear = [self, serial] {
        if (self && self->m_menuSerial == serial)
            self->m_menuOpen = false;
    };
    connect(menu, &AnchoredMenu::closed, this, clear);
    // A menu that never showed gets no hide event and so never emits closed; its destruction
    // clears the flag instead.
    connect(menu, &QObject::destroyed, this, clear);
    // WA_DeleteOnClose works only through close(), so a menu that could not open has to be deleted
    // here.
    if (!menu->open())
        menu->deleteLater();
}

} // namespace orv
