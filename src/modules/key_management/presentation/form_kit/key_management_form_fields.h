#pragma once

#include <QString>

#include "core/theme/app_theme.h"
#include "modules/key_management/services/form_kit/key_form_validators.h"

class QWidget;

namespace orv {

// The look of the key-management input fields: dense, filled with the
// surface colour, outlined and rounded 10.
struct KeyFieldDecoration {
    int paddingHorizontal = 12;
    int paddingVertical = 6;
    int cornerRadius = 10;
    Argb fill = 0;
    Argb border = 0;
    double borderWidth = 1.0;
    Argb focusedBorder = 0;
    double focusedBorderWidth = 1.4;
    Argb errorBorder = 0;
    double errorBorderWidth = 1.4;
    double focusedErrorBorderWidth = 1.6;
    int errorTextPixelSize = 11;
    QString hint;
};

// The common parts of the key-management forms.
class KeyManagementFormFields {
public:
    static constexpr int kLabelColumnWidth = 110;

    static KeyFieldDecoration decoration(const QWidget* context, const QString& hint = QString());
    // Gives a line edit, combo box or text edit that look (whole pixels:
    // style sheets know no others) and the hint as its placeholder. The
    // error border shows while the field's "error" property is true
    // (setFieldError).
    static void applyDecoration(QWidget* field, const KeyFieldDecoration& decoration);

    // A full-width band with the section's title.
    static QWidget* sectionHeader(const QWidget* context, const QString& title);

    // The control with its label: beside it in a 110 px column (wider only
    // when the label needs it, so that it is never cut off), or above it
    // when stacked. Takes the control over.
    static QWidget* labeledField(const QWidget* context, const QString& label, QWidget* control,
                                 bool stacked);

    static TextStyle labelStyle(const QWidget* context);

    // The message language of the validators: the widgets' current one at
    // each check.
    static KeyMessageLanguage messageLanguage(const QWidget* context);
};

} // namespace orv
