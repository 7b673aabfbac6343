#include "modules/key_management/presentation/form_kit/key_management_form_fields.h"

#include <algorithm>
#include <cmath>

#include <QBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPointer>

#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr int kLabelTop = 6;
constexpr int kLabelGap = 8;
constexpr int kStackedGap = 4;

int wholePixels(double width) {
    return std::max(1, int(std::lround(width)));
}

// The label keeps one line and its full text.
class FieldLabel : public QLabel {
public:
    FieldLabel(const QString& caption, bool stacked, QWidget* parent)
        : QLabel(caption, parent), m_stacked(stacked) {
        setWordWrap(false);
        setAlignment((stacked ? Qt::AlignLeft : Qt::AlignRight) | Qt::AlignTop);
        bindUi(this, [this] {
            applyTextStyle(this, KeyManagementFormFields::labelStyle(this));
            if (!m_stacked)
                setFixedWidth(std::max(KeyManagementFormFields::kLabelColumnWidth,
                                       fontMetrics().horizontalAdvance(text()) + 1));
        });
    }

private:
    bool m_stacked;
};

} // namespace

KeyFieldDecoration KeyManagementFormFields::decoration(const QWidget* context, const QString& hint) {
    const ColorScheme& s = BuildContextX::colors(context);
    KeyFieldDecoration d;
    d.fill = s.surface;
    d.border = s.outlineVariant ? s.outlineVariant : s.onSurface;
    d.focusedBorder = s.primary;
    d.errorBorder = s.error;
    d.hint = hint;
    return d;
}

void KeyManagementFormFields::applyDecoration(QWidget* field, const KeyFieldDecoration& d) {
    QString type = QStringLiteral("QLineEdit");
    if (qobject_cast<QPlainTextEdit*>(field))
        type = QStringLiteral("QPlainTextEdit");
    else if (field->inherits("QComboBox"))
        type = QStringLiteral("QComboBox");
    // The padding shrinks as the border grows, so the text stays in place.
    const auto box = [&](const QString& selector, double width, Argb color) {
        const int px = wholePixels(width);
        return QStringLiteral("%1 { border: %2px solid %3; padding: %4px %5px; }\n")
            .arg(selector)
            .arg(px)
            .arg(cssColor(color))
            .arg(std::max(0, d.paddingVertical - (px - 1)))
            .arg(std::max(0, d.paddingHorizontal - (px - 1)));
    };
    QString css = QStringLiteral("%1 { background-color: %2; border-radius: %3px; }\n")
                      .arg(type, cssColor(d.fill))
                      .arg(d.cornerRadius);
    css += box(type, d.borderWidth, d.border);
    css += box(type + QStringLiteral(":focus"), d.focusedBorderWidth, d.focusedBorder);
    css += box(type + QStringLiteral("[error=\"true\"]"), d.errorBorderWidth, d.errorBorder);
    css += box(type + QStringLiteral("[error=\"true\"]:focus"), d.focusedErrorBorderWidth, d.errorBorder);
    if (type == QLatin1String("QComboBox")) {
        // The arrow's part lies inside the outline: with the frame it takes
        // by default it was drawn over the right border. Without it the
        // arrow is a triangle of borders, the sides in the fill colour.
        css += QStringLiteral("QComboBox::drop-down { border: none; width: 20px; }\n"
                              "QComboBox::down-arrow { width: 0px; height: 0px; border-left: 4px solid %1;"
                              " border-right: 4px solid %1; border-top: 5px solid palette(text); }\n")
                   .arg(cssColor(d.fill));
        // The field's rule colours the entries of its open list too: without
        // selection colours the entry under the pointer came out in one
        // colour, mark and text. The palette's, as the other drop-downs of
        // the program show them.
        css += QStringLiteral("QComboBox { selection-background-color: palette(highlight);"
                              " selection-color: palette(highlighted-text); }\n");
    }
    field->setStyleSheet(css);
    if (auto* edit = qobject_cast<QLineEdit*>(field))
        edit->setPlaceholderText(d.hint);
    else if (auto* text = qobject_cast<QPlainTextEdit*>(field))
        text->setPlaceholderText(d.hint);
}

QWidget* KeyManagementFormFields::sectionHeader(const QWidget*, const QString& title) {
    auto* band = new QLabel(title);
    band->setObjectName(QStringLiteral("keySectionHeader"));
    band->setWordWrap(true);
    bindUi(band, [band] {
        const ColorScheme& s = BuildContextX::colors(band);
        applyTextStyle(band,
                       BuildContextX::textStyle(band, UITextRole::title, UIRegion::content).withWeight(600));
        band->setStyleSheet(
            QStringLiteral("QLabel#keySectionHeader { background-color: %1; border-radius: 10px;"
                           " padding: 8px 10px; }")
                .arg(cssColor(s.surfaceContainerHigh ? s.surfaceContainerHigh : s.surface)));
    });
    return band;
}

QWidget* KeyManagementFormFields::labeledField(const QWidget*, const QString& label, QWidget* control,
                                               bool stacked) {
    auto* field = new QWidget;
    auto* labelWidget = new FieldLabel(label, stacked, field);
    QBoxLayout* layout = nullptr;
    if (stacked) {
        layout = new QVBoxLayout(field);
        layout->setSpacing(kStackedGap);
        layout->addWidget(labelWidget);
    } else {
        layout = new QHBoxLayout(field);
        layout->setSpacing(kLabelGap);
        // The label lines up with the text of a dense field.
        labelWidget->setContentsMargins(0, kLabelTop, 0, 0);
        layout->addWidget(labelWidget, 0, Qt::AlignTop);
    }
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(control, 1);
    return field;
}

TextStyle KeyManagementFormFields::labelStyle(const QWidget* context) {
    return BuildContextX::textStyle(context, UITextRole::body, UIRegion::content);
}

KeyMessageLanguage KeyManagementFormFields::messageLanguage(const QWidget* context) {
    return [context = QPointer<const QWidget>(context)]() -> const AppLocalizations& {
        return BuildContextX::l10n(context.data());
    };
}

} // namespace orv
