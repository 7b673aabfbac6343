/*
 * Turns the theme's settings into what Qt draws with: fonts, a palette and one style sheet for the
 * application. The widget helpers do not style a button or input themselves; they set dynamic
 * properties (buttonKind, compact, error, bare) that selectors in buildStyleSheet() test, then
 * repolish so that the sheet is matched again. Property names and values must therefore agree on
 * both sides. The logo takes a separate path: prefetchProductLogo() may start a decode in the
 * background, and productLogo() collects it through a shared future and keeps the pixmap in
 * QPixmapCache.
 */
#include "core/theme/ui/theme_qt.h"

#include <cmath>
#include <future>

#include <QAbstractButton>
#include <QImageReader>
#include <QPixmapCache>
#include <QStyle>
#include <QWidget>

#include "core/theme/ui/app_fonts.h"

namespace orv {

namespace {

// c blended over base with the given opacity (state layers: hover, press).
Argb overlay(Argb base, Argb c, double opacity) {
    // Moves a channel from base towards c by the given share: 200 towards 0 at 0.12 gives 200 - 24
    // = 176. The result keeps the alpha of base, so an opaque base stays opaque.
    auto mix = [&](int b, int o) { return int(std::lround(b + (o - b) * opacity)); };
    return argbFromRgb(mix(argbRed(base), argbRed(c)), mix(argbGreen(base), argbGreen(c)),
                       mix(argbBlue(base), argbBlue(c)), argbAlpha(base));
}

// Qt does not match style sheet selectors again when a dynamic property changes. Taking the style
// off and putting it on makes it read the new value.
void repolish(QWidget* w) {
    w->style()->unpolish(w);
    w->style()->polish(w);
    w->update();
}

// Writes the normal, hover, pressed and disabled rules for one selector. A background of 0 means
// no fill: the state layer is then the foreground colour at 8 or 12 % opacity, where a filled
// button gets the two colours already mixed.
QString buttonRules(const QString& selector, const ButtonSettings& b, const ColorScheme& s) {
    const Argb bg = b.background;
    const Argb hover = bg ? overlay(bg, b.foreground, 0.08) : argbWithOpacity(b.foreground, 0.08);
    const Argb pressed = bg ? overlay(bg, b.foreground, 0.12) : argbWithOpacity(b.foreground, 0.12);
    const QString border =
        b.borderColor ? QStringLiteral("1px solid %1").arg(cssColor(b.borderColor)) : QStringLiteral("none");
    // A 1-pixel border is inside the padding of the button's box.
    const int borderPx = b.borderColor ? 1 : 0;
    // Style sheet minimum sizes count the content alone, so the padding comes off first. With a
    // minimum width of 64, padding 24 and a border, the rule says min-width 16 and padding 23, and
    // 1 + 23 + 16 + 23 + 1 is 64 again. Padding wider than the minimum gives 0, not a negative
    // size. Each arg() call fills the lowest markers left, so the calls must keep the order of the
    // numbers.
    QString css;
    css +=
        QStringLiteral("%1 { background-color: %2; color: %3; border: %4; border-radius: %5px;"
                       " padding: %6px %7px; min-width: %8px; min-height: %9px; }\n")
            .arg(selector, bg ? cssColor(bg) : QStringLiteral("transparent"), cssColor(b.foreground), border)
            .arg(b.cornerRadius)
            .arg(b.paddingVertical - borderPx)
            .arg(b.paddingHorizontal - borderPx)
            .arg(std::max(0, b.minimumWidth - 2 * b.paddingHorizontal))
            .arg(std::max(0, b.minimumHeight - 2 * b.paddingVertical));
    css += QStringLiteral("%1:hover { background-color: %2; }\n").arg(selector, cssColor(hover));
    // A pressed button is usually hovered too, and both rules weigh the same, so the later one
    // wins. Pressed has to stay below hover.
    css += QStringLiteral("%1:pressed { background-color: %2; }\n").arg(selector, cssColor(pressed));
    css +=
        QStringLiteral("%1:disabled { background-color: %2; color: %3; border-color: %4; }\n")
            .arg(selector, bg ? cssColor(argbWithOpacity(s.onSurface, 0.12)) : QStringLiteral("transparent"),
                 cssColor(argbWithOpacity(s.onSurface, 0.38)), cssColor(argbWithOpacity(s.onSurface, 0.12)));
    return css;
}

} // namespace

// Alpha is written on the same 0 to 255 scale as the colours: 0x80FF0000 becomes rgba(255, 0, 0,
// 128).
QString cssColor(Argb c) {
    return QStringLiteral("rgba(%1, %2, %3, %4)")
        .arg(argbRed(c))
        .arg(argbGreen(c))
        .arg(argbBlue(c))
        .arg(argbAlpha(c));
}

// Loads the application fonts before it asks for the embedded family. Pixel sizes are whole
// numbers, so 13.5 becomes 14, while the letter spacing keeps its fraction.
QFont toQFont(const TextStyle& style) {
    loadAppFonts();
    QFont font(embeddedFamily(style.family));
    font.setPixelSize(int(std::lround(style.fontSize)));
    font.setWeight(QFont::Weight(style.fontWeight));
    font.setLetterSpacing(QFont::AbsoluteSpacing, style.letterSpacing);
    font.setHintingPreference(QFont::PreferNoHinting);
    return font;
}

QPalette buildPalette(const AppThemeData& theme) {
    const ColorScheme& s = theme.colorScheme;
    QPalette p;
    // Without a colour group, setColor() writes the active, inactive and disabled groups alike.
    // The disabled colours further down must come after these calls or they would be overwritten.
    auto all = [&p](QPalette::ColorRole role, Argb c) { p.setColor(role, toQColor(c)); };
    all(QPalette::Window, theme.scaffoldBackground);
    all(QPalette::WindowText, s.onSurface);
    all(QPalette::Base, s.surface);
    all(QPalette::AlternateBase, s.surfaceContainerLow);
    all(QPalette::Text, s.onSurface);
    all(QPalette::PlaceholderText, theme.inputDecoration.hintColor);
    all(QPalette::Button, s.surfaceContainerHigh);
    all(QPalette::ButtonText, s.onSurface);
    all(QPalette::BrightText, s.error);
    all(QPalette::Highlight, s.primary);
    all(QPalette::HighlightedText, s.onPrimary);
    all(QPalette::ToolTipBase, theme.tooltip.background);
    all(QPalette::ToolTipText, s.onSurface);
    all(QPalette::Link, s.primary);
    all(QPalette::LinkVisited, s.tertiary);
    all(QPalette::Light, s.surfaceBright);
    all(QPalette::Midlight, s.surfaceContainerHighest);
    all(QPalette::Mid, s.outlineVariant);
    all(QPalette::Dark, s.outline);
    all(QPalette::Shadow, s.shadow);
    const QColor disabledText = toQColor(argbWithOpacity(s.onSurface, 0.38));
    for (QPalette::ColorRole role : {QPalette::WindowText, QPalette::Text, QPalette::ButtonText})
        p.setColor(QPalette::Disabled, role, disabledText);
    // The 12 % layer of a disabled control, mixed in here: Fusion rebuilds
    // the button colour from hue, saturation and value and so drops its
    // alpha; a translucent one turned disabled combo boxes into dark boxes.
    p.setColor(QPalette::Disabled, QPalette::Button,
               toQColor(overlay(s.surfaceContainerHigh, s.onSurface, 0.12)));
    return p;
}

// Where two rules weigh the same, the later one wins, and an attribute such as [error="true"]
// weighs as much as a state such as :focus. The order of the blocks below is therefore part of the
// result.
QString buildStyleSheet(const AppThemeData& theme) {
    const ColorScheme& s = theme.colorScheme;
    const InputDecorationSettings& in = theme.inputDecoration;
    QString css;

    // Input fields. Style sheets know whole pixels only: the focused border
    // is 2 px (1.5 by the settings) and the padding shrinks by the extra
    // pixel, so the text does not move when the field takes focus.
    const QString inputs = QStringLiteral("QLineEdit, QPlainTextEdit, QTextEdit");
    const int focusPx = int(std::lround(in.focusedBorderWidth));
    // At least one pixel, so that a width below 0.5 does not round the error border away.
    const int errorPx = std::max(1, int(std::lround(in.errorBorderWidth)));
    // Border and padding together stay constant: with a vertical padding of 12, a 1-pixel border
    // leaves 12 and a 2-pixel border 11, which makes 13 both times.
    auto inputBox = [&](const QString& sel, int borderPx, Argb color) {
        const int grow = borderPx - 1;
        return QStringLiteral("%1 { border: %2px solid %3; padding: %4px %5px; }\n")
            .arg(sel)
            .arg(borderPx)
            .arg(cssColor(color))
            .arg(in.contentPaddingVertical - grow)
            .arg(in.contentPaddingHorizontal - grow);
    };
    css += QStringLiteral("%1 { background-color: %2; color: %3; border-radius: %4px;"
                          " selection-background-color: %5; selection-color: %6; }\n")
               .arg(inputs, cssColor(in.fillColor), cssColor(s.onSurface))
               .arg(in.cornerRadius)
               .arg(cssColor(s.primary), cssColor(s.onPrimary));
    css += inputBox(QStringLiteral("QLineEdit"), 1, in.borderColor);
    css +=
        QStringLiteral("QPlainTextEdit, QTextEdit { border: 1px solid %1; }\n").arg(cssColor(in.borderColor));
    css += inputBox(QStringLiteral("QLineEdit:focus"), focusPx, in.focusedBorderColor);
    css += QStringLiteral("QPlainTextEdit:focus, QTextEdit:focus { border: %1px solid %2; }\n")
               .arg(focusPx)
               .arg(cssColor(in.focusedBorderColor));
    // Placed after the focus rule so that a field with an error keeps the error border while it is
    // being edited.
    css += inputBox(QStringLiteral("QLineEdit[error=\"true\"]"), errorPx, in.errorBorderColor);
    // Coming after the error rule, this greys the border of a disabled field with an error too. It
    // sets the colour only, so the width stays that of the error border.
    css +=
        QStringLiteral("QLineEdit:disabled { color: %1; border-color: %2; }\n")
            .arg(cssColor(argbWithOpacity(s.onSurface, 0.38)), cssColor(argbWithOpacity(s.onSurface, 0.12)));

    // Bare controls sit inside a frame of their own. Written after the
    // input rules so they also win over the focus and error borders.
    css +=
        QStringLiteral("QLineEdit[bare=\"true\"], QLineEdit[bare=\"true\"]:focus, QComboBox[bare=\"true\"] {"
                       " border: none; padding: 0px; background: transparent; }\n"
                       "QComboBox[bare=\"true\"]::drop-down { border: none; width: 14px; }\n");

    // Buttons: unmarked push buttons look outlined.
    css += buttonRules(QStringLiteral("QPushButton"), theme.outlinedButton, s);
    css += buttonRules(QStringLiteral("QPushButton[buttonKind=\"filled\"]"), theme.filledButton, s);
    css += buttonRules(QStringLiteral("QPushButton[buttonKind=\"outlined\"]"), theme.outlinedButton, s);
    css += buttonRules(QStringLiteral("QPushButton[buttonKind=\"text\"]"), theme.textButton, s);
    // Has to follow the button kinds: it weighs the same as their [buttonKind] rules and replaces
    // their padding and minimum size by coming later.
    css += QStringLiteral(
        "QPushButton[compact=\"true\"] { padding: 4px 8px; min-width: 0px; min-height: 0px; }\n");

    // Tooltips.
    const TooltipSettings& tip = theme.tooltip;
    css += QStringLiteral(
               "QToolTip { background-color: %1; color: %2; border: 1px solid %3; border-radius: %4px;"
               " padding: 4px 8px; font-family: \"%5\"; font-size: %6px; }\n")
               .arg(cssColor(tip.background), cssColor(tip.textStyle.color), cssColor(tip.borderColor))
               .arg(tip.cornerRadius)
               .arg(embeddedFamily(tip.textStyle.family))
               .arg(int(std::lround(tip.textStyle.fontSize)));

    // Top bars: flat, in the surface colour.
    css += QStringLiteral("QToolBar, QMenuBar { background-color: %1; color: %2; border: none; }\n")
               .arg(cssColor(theme.topBar.background), cssColor(theme.topBar.foreground));
    return css;
}

// Sets both text roles, since labels draw with WindowText and input fields with Text. The colour
// goes into all groups, so it also holds while the widget is disabled. Font and palette stay on
// the widget, so a new theme needs another call, for example through bindUi().
void applyTextStyle(QWidget* widget, const TextStyle& style) {
    widget->setFont(toQFont(style));
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, toQColor(style.color));
    p.setColor(QPalette::Text, toQColor(style.color));
    widget->setPalette(p);
}

void applyButtonStyle(QAbstractButton* button, const ButtonStyle& style, ButtonDensity density) {
    static const char* const kinds[] = {"filled", "outlined", "text"};
    // The numeric value of style.kind picks the name, so the array must follow the order of that
    // enum. Of the style only the kind and the label font are used here; colours and sizes come
    // from the sheet.
    button->setProperty("buttonKind", QString::fromLatin1(kinds[int(style.kind)]));
    button->setProperty("compact", density == ButtonDensity::compact);
    button->setFont(toQFont(style.labelStyle));
    repolish(button);
}

void setBareInput(QWidget* input) {
    input->setProperty("bare", true);
    // A control not shown yet takes the rule when it is first polished.
    if (input->testAttribute(Qt::WA_WState_Polished))
        repolish(input);
}

// A property that was never set reads as false, so clearing a field without an error does nothing.
// Repolishing only on a real change keeps repeated validation cheap.
void setFieldError(QWidget* field, bool error) {
    if (field->property("error").toBool() == error)
        return;
    field->setProperty("error", error);
    repolish(field);
}

namespace {

// Gives a QImage because it may run on the prefetch thread, and pixmaps belong to the GUI thread.
// A failed read gives a null image.
QImage readProductLogo() {
    // A PNG of our own: read as one straight away. Guessing its format would
    // first load every image format plugin, a good part of the sign-in
    // page's start.
    QImageReader reader(QStringLiteral(":/orv/icons/ov_logo_tran.png"), "png");
    reader.setAutoDetectImageFormat(false);
    return reader.read();
}

// The one future both logo functions share. It is valid only between the start of a prefetch and
// the get() that collects it.
std::future<QImage>& pendingProductLogo() {
    static std::future<QImage> pending;
    return pending;
}

const QString kProductLogoKey = QStringLiteral("orv:productLogo");

} // namespace

// Does nothing while a decode is waiting to be collected or the pixmap is cached, so repeated
// calls start no second thread. The future has no lock: call this and productLogo() from the GUI
// thread.
void prefetchProductLogo() {
    std::future<QImage>& pending = pendingProductLogo();
    QPixmap cached;
    if (!pending.valid() && !QPixmapCache::find(kProductLogoKey, &cached))
        pending = std::async(std::launch::async, readProductLogo);
}

// Tries the cache, then a started prefetch, then reads the file on the spot. get() waits for an
// unfinished decode and empties the future. A null logo is not cached, so the next call reads
// again.
QPixmap productLogo() {
    QPixmap logo;
    if (QPixmapCache::find(kProductLogoKey, &logo))
        return logo;
    std::future<QImage>& pending = pendingProductLogo();
    logo = QPixmap::fromImage(pending.valid() ? pending.get() : readProductLogo());
    if (!logo.isNull())
        QPixmapCache::insert(kProductLogoKey, logo);
    return logo;
}

} // namespace orv
