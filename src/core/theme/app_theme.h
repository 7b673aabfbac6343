#pragma once

#include "core/theme/color_scheme.h"
#include "core/theme/text_theme.h"

namespace orv {

// Text input fields: dense, filled with the surface colour, outlined with
// rounded corners; the label floats above the text when focused or filled.
struct InputDecorationSettings {
    int contentPaddingHorizontal = 12;
    int contentPaddingVertical = 10;
    int cornerRadius = 10;
    Argb fillColor = 0;
    Argb borderColor = 0; // outline at 60 %
    double borderWidth = 1.0;
    Argb focusedBorderColor = 0; // primary
    double focusedBorderWidth = 1.5;
    Argb errorBorderColor = 0; // error
    double errorBorderWidth = 1.3;
    Argb labelColor = 0;    // on-surface-variant
    Argb hintColor = 0;     // on-surface-variant at 70 %
    TextStyle errorStyle{}; // error colour, size 12, line height 1.2

    bool operator==(const InputDecorationSettings&) const = default;
};

enum class ButtonKind { filled, outlined, text };

struct ButtonSettings {
    int cornerRadius = 10;
    int paddingHorizontal = 20;
    int paddingVertical = 12;
    int minimumWidth = 0;
    int minimumHeight = 0;
    Argb background = 0; // 0 = transparent
    Argb foreground = 0;
    Argb borderColor = 0; // 0 = no border

    bool operator==(const ButtonSettings&) const = default;
};

struct TooltipSettings {
    Argb background = 0;  // surface container high
    Argb borderColor = 0; // outline variant, 1 px
    int cornerRadius = 4;
    TextStyle textStyle{}; // small body text in on-surface

    bool operator==(const TooltipSettings&) const = default;
};

struct TopBarSettings {
    Argb background = 0;
    Argb foreground = 0;
    int elevation = 0;
    bool centerTitle = false;

    bool operator==(const TopBarSettings&) const = default;
};

// One complete theme: colours, text styles and the component settings.
// Widgets read it through the UI context; the palette and the application
// style sheet are generated from it.
struct AppThemeData {
    Brightness brightness = Brightness::light;
    ColorScheme colorScheme{};
    AppTextTheme textTheme{};
    Argb scaffoldBackground = 0; // page and canvas
    InputDecorationSettings inputDecoration{};
    ButtonSettings filledButton{};
    ButtonSettings outlinedButton{};
    ButtonSettings textButton{};
    TooltipSettings tooltip{};
    TopBarSettings topBar{};

    const ButtonSettings& button(ButtonKind kind) const {
        switch (kind) {
        case ButtonKind::outlined:
            return outlinedButton;
        case ButtonKind::text:
            return textButton;
        case ButtonKind::filled:
            break;
        }
        return filledButton;
    }

    bool operator==(const AppThemeData&) const = default;
};

AppThemeData buildTheme(const ColorScheme& scheme);
InputDecorationSettings buildInputDecorationTheme(const ColorScheme& scheme);
ButtonSettings buildFilledButtonTheme(const ColorScheme& scheme);
ButtonSettings buildOutlinedButtonTheme(const ColorScheme& scheme);
ButtonSettings buildTextButtonTheme(const ColorScheme& scheme);

// The program's two themes from AppColorSchemes.
const AppThemeData& buildLightTheme();
const AppThemeData& buildDarkTheme();

} // namespace orv
