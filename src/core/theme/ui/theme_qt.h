#pragma once

#include <QColor>
#include <QFont>
#include <QPalette>
#include <QPixmap>
#include <QString>

#include "core/theme/app_theme.h"
#include "core/theme/text_styles.h"

class QAbstractButton;
class QWidget;

namespace orv {

inline QColor toQColor(Argb c) {
    return QColor::fromRgba(c);
}

// The font of a text style: Roboto at the style's pixel size, weight and
// letter spacing. Line height is not a font property: layouts that need it
// use TextStyle::lineHeightPx().
QFont toQFont(const TextStyle& style);

// The theme's colours as a Qt palette (window and base in the surface
// colour, text in on-surface, highlight in primary, tooltips in the high
// surface container).
QPalette buildPalette(const AppThemeData& theme);

// The application style sheet: input fields, the three button kinds,
// tooltips and top bars from the theme's component settings.
//
// Buttons pick their kind through the dynamic property "buttonKind"
// ("filled", "outlined", "text") and "compact"; use applyButtonStyle(). A QPushButton
// without it looks outlined. Input fields show the error border when the
// property "error" is true (setFieldError()).
QString buildStyleSheet(const AppThemeData& theme);

// Sets font and text colour of a widget.
void applyTextStyle(QWidget* widget, const TextStyle& style);

// Compact buttons have padding 8 x 4 and no minimum size.
enum class ButtonDensity { standard, compact };

// Sets the kind (shape and colours from the style sheet) and label font.
void applyButtonStyle(QAbstractButton* button, const ButtonStyle& style,
                      ButtonDensity density = ButtonDensity::standard);

// Shows or clears the error border of an input field.
void setFieldError(QWidget* field, bool error);

// A line edit or drop-down drawn without its own border, padding and
// background, for a control that sits inside a frame of its own. Marks it
// through the property "bare" read by the application style sheet: one
// shared rule instead of a style sheet per widget, which costs a parse and
// its own style for every control of a large form.
void setBareInput(QWidget* input);

// The program's logo (title bar, sign-in pages, licences page), decoded once
// per process; null when the build has no logo.
QPixmap productLogo();
// Starts decoding the logo on a thread of its own, for a first page that
// shows it while the program's start goes on.
void prefetchProductLogo();

// "#AARRGGBB" is not understood by style sheets; this gives rgba(...).
QString cssColor(Argb c);

} // namespace orv
