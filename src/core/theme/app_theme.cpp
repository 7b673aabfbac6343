/*
 * Derives a complete AppThemeData from a ColorScheme: buildTheme() combines the text theme with
 * the settings of inputs, buttons, tooltips and the top bar. The light and dark themes run the
 * same steps on different schemes, so a change to a builder reaches both.
 */
#include "core/theme/app_theme.h"

namespace orv {

// Sets colours and the error style only; padding, radius and border widths keep the defaults of
// the struct.
InputDecorationSettings buildInputDecorationTheme(const ColorScheme& scheme) {
    InputDecorationSettings s;
    s.fillColor = scheme.surface;
    s.borderColor = argbWithOpacity(scheme.outline, 0.6);
    s.focusedBorderColor = scheme.primary;
    s.errorBorderColor = scheme.error;
    s.labelColor = scheme.onSurfaceVariant;
    s.hintColor = argbWithOpacity(scheme.onSurfaceVariant, 0.7);
    s.errorStyle = buildAppTextTheme(scheme).bodySmall.withSize(12, 1.2).withColor(scheme.error);
    return s;
}

// The values are positional: radius, horizontal and vertical padding, minimum width and height,
// background, foreground, border. Reordering the fields of ButtonSettings would shift them without
// a compile error.
ButtonSettings buildFilledButtonTheme(const ColorScheme& scheme) {
    return ButtonSettings{10, 20, 12, 64, 40, scheme.primary, scheme.onPrimary, 0};
}

ButtonSettings buildOutlinedButtonTheme(const ColorScheme& scheme) {
    return ButtonSettings{10, 18, 10, 64, 40, 0, scheme.primary, scheme.outline};
}

ButtonSettings buildTextButtonTheme(const ColorScheme& scheme) {
    return ButtonSettings{8, 12, 8, 0, 0, 0, scheme.primary, 0};
}

AppThemeData buildTheme(const ColorScheme& scheme) {
    AppThemeData t;
    t.brightness = scheme.brightness;
    t.colorScheme = scheme;
    t.textTheme = buildAppTextTheme(scheme);
    t.scaffoldBackground = scheme.surface;
    t.inputDecoration = buildInputDecorationTheme(scheme);
    t.filledButton = buildFilledButtonTheme(scheme);
    t.outlinedButton = buildOutlinedButtonTheme(scheme);
    t.textButton = buildTextButtonTheme(scheme);
    // Reads t.textTheme, so that must be assigned earlier.
    t.tooltip = TooltipSettings{scheme.surfaceContainerHigh, scheme.outlineVariant, 4,
                                t.textTheme.bodySmall.withColor(scheme.onSurface)};
    t.topBar = TopBarSettings{scheme.surface, scheme.onSurface, 0, false};
    return t;
}

// Built on the first call and shared by later ones, so the reference stays valid.
const AppThemeData& buildLightTheme() {
    static const AppThemeData theme = buildTheme(AppColorSchemes::light());
    return theme;
}

const AppThemeData& buildDarkTheme() {
    static const AppThemeData theme = buildTheme(AppColorSchemes::dark());
    return theme;
}

} // namespace orv
