#pragma once

#include <functional>

#include "core/l10n/app_localizations.h"
#include "core/theme/app_theme.h"
#include "core/theme/device_class.h"
#include "core/theme/text_styles.h"

class QWidget;

namespace orv {

// What a widget asks of its surroundings: texts, theme, layout and text
// styles. Values come from the live UiContext; without one (a widget shown
// on its own in a test) from German texts and the light theme.
//
//     applyTextStyle(title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::dialog));
//     bindUi(this, [this] { m_hint->setText(BuildContextX::l10n(this).searchLoadFailedHint()); });
class BuildContextX {
public:
    static constexpr bool isDesktopPlatform() { return orv::isDesktopPlatform(); }
    static bool isDesktopLayout(const QWidget* widget);
    // Layout device class: desktop for the desktop layout, else tablet or
    // mobile by the shorter side of the widget's screen.
    static DeviceClass deviceClass(const QWidget* widget);
    static const AppLocalizations& l10n(const QWidget* widget);
    static const AppThemeData& theme(const QWidget* widget);
    static const ColorScheme& colors(const QWidget* widget) { return theme(widget).colorScheme; }

    // The text style of a role in a region (style device class: desktop).
    static TextStyle textStyle(const QWidget* widget, UITextRole role, UIRegion region);
    static ButtonStyle filledButtonStyle(const QWidget* widget, UIRegion region);
    static ButtonStyle outlinedButtonStyle(const QWidget* widget, UIRegion region);
    static ButtonStyle textButtonStyle(const QWidget* widget, UIRegion region);
    // 18 on the desktop layout, else 20.
    static int iconButtonSize(const QWidget* widget);
};

// Runs apply now and again whenever the language or the theme changes, for
// as long as widget lives. This is how a widget keeps its texts, fonts and
// colours current.
void bindUi(QWidget* widget, std::function<void()> apply);

} // namespace orv
