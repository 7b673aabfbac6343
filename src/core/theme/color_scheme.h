#pragma once

#include "core/utils/color_super_utils.h"

namespace orv {

enum class Brightness { light, dark };

// The colour roles of the design system (version 3). Every widget takes its
// colours from these roles, never from literal values, so the light and
// dark themes follow from one seed colour.
struct ColorScheme {
    Brightness brightness = Brightness::light;

    Argb primary = 0;
    Argb onPrimary = 0;
    Argb primaryContainer = 0;
    Argb onPrimaryContainer = 0;
    Argb secondary = 0;
    Argb onSecondary = 0;
    Argb secondaryContainer = 0;
    Argb onSecondaryContainer = 0;
    Argb tertiary = 0;
    Argb onTertiary = 0;
    Argb tertiaryContainer = 0;
    Argb onTertiaryContainer = 0;
    Argb error = 0;
    Argb onError = 0;
    Argb errorContainer = 0;
    Argb onErrorContainer = 0;

    Argb surface = 0;
    Argb onSurface = 0;
    Argb surfaceVariant = 0;
    Argb onSurfaceVariant = 0;
    Argb surfaceDim = 0;
    Argb surfaceBright = 0;
    Argb surfaceContainerLowest = 0;
    Argb surfaceContainerLow = 0;
    Argb surfaceContainer = 0;
    Argb surfaceContainerHigh = 0;
    Argb surfaceContainerHighest = 0;

    Argb outline = 0;
    Argb outlineVariant = 0;
    Argb inverseSurface = 0;
    Argb onInverseSurface = 0;
    Argb inversePrimary = 0;
    Argb shadow = 0;
    Argb scrim = 0;
    Argb surfaceTint = 0;

    // The tonal scheme of a seed colour: primary keeps the seed's hue at
    // moderate chroma, secondary is a muted version, tertiary turns the hue
    // by 60 degrees, surfaces are near-neutral tints of the hue.
    static ColorScheme fromSeed(Argb seed, Brightness brightness);

    bool operator==(const ColorScheme&) const = default;
};

// The program's two schemes: seed #0DA8FF, with the surface replaced by
// white (light) or #242424 (dark).
class AppColorSchemes {
public:
    static constexpr Argb seed = 0xFF0DA8FFu;
    static const ColorScheme& light();
    static const ColorScheme& dark();
};

} // namespace orv
