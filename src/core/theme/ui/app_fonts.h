#pragma once

#include <QChar>
#include <QColor>
#include <QFont>
#include <QIcon>
#include <QPixmap>

namespace orv {

// Roboto and the Material icon font are compiled into the program, so text
// metrics are the same on every machine. Registers them with the font
// database once; true when all were loaded. Safe to call repeatedly.
//
// Ours are registered under family names of their own (embeddedFamily()):
// Qt keeps one entry per family and style, and the machine's fonts, read
// after ours, would take the plain names over (the machine's WOFF2 copy of
// the icon font costs milliseconds to unpack at the first paint).
bool loadAppFonts();

inline const QString kMaterialIconFamily = QStringLiteral("Material Icons");
inline const QString kEmbeddedFamilyPrefix = QStringLiteral("Orvanta ");

// The family our copy of a font is registered under ("Roboto" gives
// "Orvanta Roboto"; a family we do not embed stays as it is). QFont falls
// back to the machine's font of the plain name when ours is missing.
QString embeddedFamily(const QString& family);

// Glyphs of the Material icon font used by the program (outlined where the
// font has an outlined form). Add more from the font's code point list.
namespace MaterialIcons {
inline constexpr char16_t add = 0xe145;
inline constexpr char16_t check = 0xe5ca;
inline constexpr char16_t checkCircleOutline = 0xe92d;
inline constexpr char16_t close = 0xe5cd;
inline constexpr char16_t dragIndicator = 0xe945;
inline constexpr char16_t errorOutline = 0xe001;
inline constexpr char16_t infoOutline = 0xe88f;
inline constexpr char16_t keyboardArrowDown = 0xe313;
inline constexpr char16_t keyboardArrowUp = 0xe316;
inline constexpr char16_t person = 0xe7fd;
inline constexpr char16_t schedule = 0xe8b5;
inline constexpr char16_t visibility = 0xe8f4;
inline constexpr char16_t visibilityOff = 0xe8f5;
inline constexpr char16_t warningAmber = 0xf083;
} // namespace MaterialIcons

// The icon font at a pixel size.
QFont materialIconFont(int pixelSize);

// One glyph drawn in colour on a transparent square of size logical pixels.
QPixmap materialIconPixmap(char16_t glyph, int size, const QColor& color, qreal devicePixelRatio = 1.0);
QIcon materialIcon(char16_t glyph, int size, const QColor& color);

// Icons by their Material name ("note_add", "keyboard_control"), drawn
// through the font's ligatures. Style suffixes the font has no own form
// for ("_outlined", "_rounded", "_sharp") fall back to the plain icon; an
// unknown name draws the "circle" icon, so that an icon button never shows
// as an empty box.
QString materialIconLigature(const QString& name);
QPixmap materialIconPixmap(const QString& name, int size, const QColor& color, qreal devicePixelRatio = 1.0);
QIcon materialIcon(const QString& name, int size, const QColor& color);

} // namespace orv
