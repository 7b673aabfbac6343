/*
 * Builds the text styles from a table of sizes, weights, spacings and pixel line heights, then
 * overrides single fields, so the later assignments win. The scheme's colour is copied in, so a
 * new scheme needs a new build.
 */
#include "core/theme/text_theme.h"

namespace orv {

AppTextTheme buildAppTextTheme(const ColorScheme& scheme) {
    // TextStyle keeps line height as a multiple: 20 px at size 14 is stored as about 1.43.
    auto style = [&](double size, int weight, double spacing, double lineHeightPx) {
        return TextStyle{kAppFontFamily, size, weight, spacing, lineHeightPx / size, scheme.onSurface};
    };
    AppTextTheme t;
    t.displayLarge = style(57, 400, -0.25, 64);
    t.displayMedium = style(45, 400, 0, 52);
    t.displaySmall = style(36, 400, 0, 44);
    t.headlineLarge = style(32, 400, 0, 40);
    t.headlineMedium = style(28, 400, 0, 36);
    t.headlineSmall = style(24, 400, 0, 32);
    t.titleLarge = style(22, 400, 0, 28);
    t.titleMedium = style(16, 500, 0.15, 24);
    t.titleSmall = style(14, 500, 0.1, 20);
    t.bodyLarge = style(16, 400, 0.5, 24);
    t.bodyMedium = style(14, 400, 0.25, 20);
    t.bodySmall = style(12, 400, 0.4, 16);
    t.labelLarge = style(14, 500, 0.1, 20);
    t.labelMedium = style(12, 500, 0.5, 16);
    t.labelSmall = style(11, 500, 0.5, 16);

    // The program's adjustments of the standard scale.
    t.bodySmall.lineHeight = 1.3;
    // This raises the table's 500.
    t.labelLarge.fontWeight = 600;
    t.labelLarge.letterSpacing = 0.1;
    t.labelMedium.fontWeight = 500;
    t.labelMedium.letterSpacing = 0.1;
    t.titleMedium.fontWeight = 500;
    return t;
}

} // namespace orv
