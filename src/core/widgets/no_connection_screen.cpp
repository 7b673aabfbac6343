/*
 * Lays out a vertically centred column of icon, two texts, the game and a restart button, with
 * equal stretches above and below. The constructor builds the widgets once and leaves colours,
 * fonts and icons to applyStyle(), which is handed to bindUi and reads them from the theme. The
 * button runs the retry function given by the creator; the screen itself does not look at the
 * connection.
 */
#include "core/widgets/no_connection_screen.h"

#include <cmath>

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr int kIconSize = 40;

// The tonal filled button: the secondary container in place of primary;
// shape and padding stay the filled button's.
QString tonalButtonSheet(const ColorScheme& s) {
    // Gives an opaque colour: each channel moves from the container towards the text colour by the
    // opacity. A channel of 200 with ink 0 gives 200 - 200 * 0.08 = 184 on hover and 176 when
    // pressed.
    auto layer = [&s](double opacity) {
        const QColor base = toQColor(s.secondaryContainer);
        const QColor ink = toQColor(s.onSecondaryContainer);
        auto mix = [opacity](int b, int i) { return int(std::lround(b + (i - b) * opacity)); };
        return QColor(mix(base.red(), ink.red()), mix(base.green(), ink.green()),
                      mix(base.blue(), ink.blue()))
            .name();
    };
    return QStringLiteral("QPushButton { background-color: %1; color: %2; }"
                          " QPushButton:hover { background-color: %3; }"
                          " QPushButton:pressed { background-color: %4; }")
        .arg(cssColor(s.secondaryContainer), cssColor(s.onSecondaryContainer), layer(0.08), layer(0.12));
}

} // namespace

NoConnectionScreen::NoConnectionScreen(QString error, std::function<void()> retry,
                                       JumpAndRunMiniGame::Options gameOptions, QWidget* parent)
    : QWidget(parent), m_errorText(std::move(error)), m_retry(std::move(retry)) {
    setAutoFillBackground(true);
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(24, 24, 24, 24);
    outer->setSpacing(0);
    outer->addStretch(1);

    // Made without a parent; adding it to the layout hands it to this screen, which then deletes
    // it.
    m_icon = new QLabel;
    m_icon->setAlignment(Qt::AlignCenter);
    outer->addWidget(m_icon);
    outer->addSpacing(8);
    m_message = new QLabel(QStringLiteral("Es konnte keine Session erzeugt werden. Entweder hast du keine "
                                          "Internetverbindung oder der Server validiert falsch."));
    m_message->setAlignment(Qt::AlignCenter);
    m_message->setWordWrap(true);
    outer->addWidget(m_message);
    outer->addSpacing(8);
    m_hint =
        new QLabel(QStringLiteral("Während wir auf die Verbindung warten, kannst du ein bisschen spielen"));
    m_hint->setAlignment(Qt::AlignCenter);
    m_hint->setWordWrap(true);
    outer->addWidget(m_hint);
    outer->addSpacing(16);
    m_game = new JumpAndRunMiniGame(gameOptions);
    outer->addWidget(m_game, 0, Qt::AlignHCenter);
    outer->addSpacing(24);
    m_restart = new QPushButton(QStringLiteral("Orvanta Restart"));
    outer->addWidget(m_restart, 0, Qt::AlignHCenter);
    outer->addStretch(1);

    connect(m_restart, &QPushButton::clicked, this, [this] {
        // Calling an empty std::function would throw, so without a retry the click does nothing.
        if (m_retry)
            m_retry();
    });
    bindUi(this, [this] { applyStyle(); });
}

void NoConnectionScreen::applyStyle() {
    const AppThemeData& theme = BuildContextX::theme(this);
    const ColorScheme& s = theme.colorScheme;
    // Works on a copy of the current palette, so roles other than Window keep their colours;
    // autoFillBackground paints the screen with that role.
    QPalette p = palette();
    p.setColor(QPalette::Window, toQColor(s.surface));
    setPalette(p);
    m_icon->setPixmap(materialIconPixmap(wifiOffIcon, kIconSize, toQColor(s.onSurface), devicePixelRatioF()));
    applyTextStyle(m_message, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));
    applyTextStyle(m_hint, theme.textTheme.bodySmall);
    applyButtonStyle(m_restart, BuildContextX::filledButtonStyle(this, UIRegion::content));
    m_restart->setStyleSheet(tonalButtonSheet(s));
    m_restart->setIcon(materialIcon(refreshIcon, 18, toQColor(s.onSecondaryContainer)));
}

} // namespace orv
