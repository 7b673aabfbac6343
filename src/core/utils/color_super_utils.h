#pragma once

#include <QString>
#include <QtGlobal>

namespace orv {

// A colour as 0xAARRGGBB, the same layout as QRgb, so that widgets turn it
// into a QColor with QColor::fromRgba(). Logic code (mappers, theme data)
// keeps colours in this form because it links no QtGui.
using Argb = quint32;

constexpr int argbAlpha(Argb c) {
    return int((c >> 24) & 0xFF);
}
constexpr int argbRed(Argb c) {
    return int((c >> 16) & 0xFF);
}
constexpr int argbGreen(Argb c) {
    return int((c >> 8) & 0xFF);
}
constexpr int argbBlue(Argb c) {
    return int(c & 0xFF);
}

constexpr Argb argbFromRgb(int r, int g, int b, int a = 255) {
    return (Argb(a & 0xFF) << 24) | (Argb(r & 0xFF) << 16) | (Argb(g & 0xFF) << 8) | Argb(b & 0xFF);
}

// The same colour with its alpha channel set to opacity (0..1) of opaque.
Argb argbWithOpacity(Argb c, double opacity);

// Colours to and from hexadecimal text.
class ColorSuperUtils {
public:
    // "#0DA8FF" is opaque, "800DA8FF" half-transparent; any "#" is ignored.
    // Text that is no hexadecimal number gives opaque white.
    static Argb hexToColor(const QString& text);

    // "#AARRGGBB" in upper case.
    static QString colorToHex(Argb color);
};

} // namespace orv
