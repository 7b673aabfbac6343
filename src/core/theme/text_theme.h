#pragma once

#include <QString>

#include "core/theme/color_scheme.h"

namespace orv {

// One text style of the theme. Sizes and letter spacing are in logical
// pixels; lineHeight is a multiple of the font size.
struct TextStyle {
    QString family{};
    double fontSize = 14;
    int fontWeight = 400; // 100..900, as CSS and QFont::Weight
    double letterSpacing = 0;
    double lineHeight = 1.0;
    Argb color = 0xFF000000u;

    // Height of one line of this style, in logical pixels.
    double lineHeightPx() const { return fontSize * lineHeight; }

    TextStyle withSize(double size, double height) const {
        TextStyle s = *this;
        s.fontSize = size;
        s.lineHeight = height;
        return s;
    }
    TextStyle withWeight(int weight) const {
        TextStyle s = *this;
        s.fontWeight = weight;
        return s;
    }
    TextStyle withColor(Argb c) const {
        TextStyle s = *this;
        s.color = c;
        return s;
    }

    bool operator==(const TextStyle&) const = default;
};

// The theme's fifteen text styles (type scale of the design system,
// version 3) in the program's font.
struct AppTextTheme {
    TextStyle displayLarge, displayMedium, displaySmall;
    TextStyle headlineLarge, headlineMedium, headlineSmall;
    TextStyle titleLarge, titleMedium, titleSmall;
    TextStyle bodyLarge, bodyMedium, bodySmall;
    TextStyle labelLarge, labelMedium, labelSmall;

    bool operator==(const AppTextTheme&) const = default;
};

inline const QString kAppFontFamily = QStringLiteral("Roboto");

// The type scale in Roboto with the program's adjustments, every style
// coloured with the scheme's on-surface colour.
AppTextTheme buildAppTextTheme(const ColorScheme& scheme);

// Four extra small sizes for dense regions (tree and result views,
// sidebar).
class OrvantaTextThemeX {
public:
    static TextStyle titleXs(const AppTextTheme& t) { return t.titleSmall.withSize(12, 1.15); }
    static TextStyle bodyXs(const AppTextTheme& t) { return t.bodySmall.withSize(11, 1.15); }
    static TextStyle labelXs(const AppTextTheme& t) { return t.labelSmall.withSize(10, 1.15); }
    static TextStyle labelXxs(const AppTextTheme& t) { return t.labelSmall.withSize(8, 1.1); }
};

} // namespace orv
