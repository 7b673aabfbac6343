#include "core/utils/color_super_utils.h"

#include <algorithm>
#include <cmath>

namespace orv {

Argb argbWithOpacity(Argb c, double opacity) {
    const int a = int(std::lround(std::clamp(opacity, 0.0, 1.0) * 255.0));
    return (c & 0x00FFFFFFu) | (Argb(a) << 24);
}

Argb ColorSuperUtils::hexToColor(const QString& text) {
    QString hex = text;
    hex.remove(QLatin1Char('#'));
    if (hex.size() == 6)
        hex.prepend(QLatin1String("FF"));
    // toULongLong accepts a sign, blanks and a "0x" prefix; a colour text
    // holds nothing but hexadecimal digits.
    const bool onlyDigits = !hex.isEmpty() && std::all_of(hex.cbegin(), hex.cend(), [](QChar ch) {
        return (ch >= QLatin1Char('0') && ch <= QLatin1Char('9')) ||
               (ch >= QLatin1Char('a') && ch <= QLatin1Char('f')) ||
               (ch >= QLatin1Char('A') && ch <= QLatin1Char('F'));
    });
    if (!onlyDigits)
        return 0xFFFFFFFFu;
    // Only the lowest 32 bits count, also for longer texts.
    const QString low = hex.size() > 8 ? hex.right(8) : hex;
    bool ok = false;
    const qulonglong value = low.toULongLong(&ok, 16);
    return ok ? Argb(value & 0xFFFFFFFFu) : 0xFFFFFFFFu;
}

QString ColorSuperUtils::colorToHex(Argb color) {
    return QLatin1Char('#') + QStringLiteral("%1").arg(color, 8, 16, QLatin1Char('0')).toUpper();
}

} // namespace orv
