#pragma once

#include <map>

#include "core/utils/color_super_utils.h"

namespace orv {

// Colour science behind the tonal colour schemes: the CAM16 appearance
// model and the HCT space (hue and chroma of CAM16, tone as CIE L*), so
// that a palette keeps hue and colourfulness while its lightness steps
// from black (tone 0) to white (tone 100).
class Hct {
public:
    static Hct fromArgb(Argb argb);
    // The colour of hue (degrees), chroma and tone; chroma is reduced
    // where the requested one lies outside sRGB.
    static Hct from(double hue, double chroma, double tone);

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    double tone() const { return m_tone; }
    Argb toArgb() const { return m_argb; }

private:
    explicit Hct(Argb argb);

    double m_hue = 0;
    double m_chroma = 0;
    double m_tone = 0;
    Argb m_argb = 0;
};

// CIE L* of a colour (0 black .. 100 white).
double lstarFromArgb(Argb argb);

// Tones 0..100 of one hue at one chroma.
class TonalPalette {
public:
    TonalPalette(double hue, double chroma) : m_hue(hue), m_chroma(chroma) {}

    double hue() const { return m_hue; }
    double chroma() const { return m_chroma; }
    Argb tone(int tone) const;

private:
    double m_hue;
    double m_chroma;
    mutable std::map<int, Argb> m_cache;
};

} // namespace orv
