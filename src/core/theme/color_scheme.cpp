/*
 * Turns one seed colour into all colour roles of a light or dark scheme. fromSeed() takes only the
 * hue of the seed, builds tonal palettes around it and picks a tone for each role. AppColorSchemes
 * calls it once for each brightness and then replaces the plain surface.
 */
#include "core/theme/color_scheme.h"

#include "core/theme/material_color.h"

namespace orv {

ColorScheme ColorScheme::fromSeed(Argb seed, Brightness brightness) {
    const Hct source = Hct::fromArgb(seed);
    const double hue = source.hue();
    // The second argument is the chroma, which is fixed here: a pale and a vivid seed of equal hue
    // give the same scheme.
    const TonalPalette primary(hue, 36.0);
    const TonalPalette secondary(hue, 16.0);
    double tertiaryHue = hue + 60.0;
    // The hue is below 360, so one subtraction is enough: 330 + 60 = 390 becomes 30.
    if (tertiaryHue >= 360.0)
        tertiaryHue -= 360.0;
    const TonalPalette tertiary(tertiaryHue, 24.0);
    const TonalPalette neutral(hue, 6.0);
    const TonalPalette neutralVariant(hue, 8.0);
    // Does not depend on the seed, so errors look the same under any seed.
    const TonalPalette errorPalette(25.0, 84.0);

    const bool light = brightness == Brightness::light;
    // Tone of a role in the light and in the dark scheme.
    auto t = [light](int lightTone, int darkTone) { return light ? lightTone : darkTone; };

    ColorScheme s;
    s.brightness = brightness;
    // A colour and its "on" partner lie far apart in tone to stay legible: 40 against 100 in
    // light, 80 against 20 in dark.
    s.primary = primary.tone(t(40, 80));
    s.onPrimary = primary.tone(t(100, 20));
    s.primaryContainer = primary.tone(t(90, 30));
    s.onPrimaryContainer = primary.tone(t(10, 90));
    s.secondary = secondary.tone(t(40, 80));
    s.onSecondary = secondary.tone(t(100, 20));
    s.secondaryContainer = secondary.tone(t(90, 30));
    s.onSecondaryContainer = secondary.tone(t(10, 90));
    s.tertiary = tertiary.tone(t(40, 80));
    s.onTertiary = tertiary.tone(t(100, 20));
    s.tertiaryContainer = tertiary.tone(t(90, 30));
    s.onTertiaryContainer = tertiary.tone(t(10, 90));
    s.error = errorPalette.tone(t(40, 80));
    s.onError = errorPalette.tone(t(100, 20));
    s.errorContainer = errorPalette.tone(t(90, 30));
    s.onErrorContainer = errorPalette.tone(t(10, 90));

    s.surface = neutral.tone(t(98, 6));
    s.onSurface = neutral.tone(t(10, 90));
    s.surfaceVariant = neutralVariant.tone(t(90, 30));
    s.onSurfaceVariant = neutralVariant.tone(t(30, 80));
    s.surfaceDim = neutral.tone(t(87, 6));
    s.surfaceBright = neutral.tone(t(98, 24));
    // From lowest to highest the containers darken in light (100 to 90) and brighten in dark (4 to
    // 22).
    s.surfaceContainerLowest = neutral.tone(t(100, 4));
    s.surfaceContainerLow = neutral.tone(t(96, 10));
    s.surfaceContainer = neutral.tone(t(94, 12));
    s.surfaceContainerHigh = neutral.tone(t(92, 17));
    s.surfaceContainerHighest = neutral.tone(t(90, 22));

    s.outline = neutralVariant.tone(t(50, 60));
    s.outlineVariant = neutralVariant.tone(t(80, 30));
    s.inverseSurface = neutral.tone(t(20, 90));
    s.onInverseSurface = neutral.tone(t(95, 20));
    s.inversePrimary = primary.tone(t(80, 40));
    s.shadow = neutral.tone(0);
    s.scrim = neutral.tone(0);
    // Copies a role, so it must follow the assignment of primary.
    s.surfaceTint = s.primary;
    return s;
}

const ColorScheme& AppColorSchemes::light() {
    static const ColorScheme scheme = [] {
        ColorScheme s = ColorScheme::fromSeed(seed, Brightness::light);
        // Only this role changes; surfaceBright and the containers keep their tinted tones.
        s.surface = 0xFFFFFFFFu;
        return s;
    }();
    return scheme;
}

const ColorScheme& AppColorSchemes::dark() {
    static const ColorScheme scheme = [] {
        ColorScheme s = ColorScheme::fromSeed(seed, Brightness::dark);
        s.surface = 0xFF242424u;
        return s;
    }();
    return scheme;
}

} // namespace orv
