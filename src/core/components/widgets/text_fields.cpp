/*
 * Builds the sign-in inputs on top of AppTextField and paints a read-only look-alike from scratch.
 * The two input fields add a trailing action with an empty icon and let their bindUi callback fill
 * it in with the theme's colour. The read-only field has no line edit: sizeHint() and paintEvent()
 * both take their measures from readOnlyLayout(), which keeps the reserved height and the drawn
 * box in step.
 */
#include "core/components/widgets/text_fields.h"

#include <QAction>
#include <QLineEdit>
#include <QPainter>
#include <QPainterPath>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr int kTrailingIconSize = 20;

// The colour is fixed into the icon when it is made, so a new theme colour needs a new icon;
// callers therefore make it inside their bindUi callbacks.
QIcon trailingIcon(const QWidget* w, char16_t glyph) {
    return materialIcon(glyph, kTrailingIconSize, toQColor(BuildContextX::colors(w).onSurfaceVariant));
}

} // namespace

EmailField::EmailField(const QString& label, QWidget* parent)
    : AppTextField(label.isEmpty() ? QStringLiteral("Benutzername") : label, parent) {
    lineEdit()->setInputMethodHints(Qt::ImhEmailCharactersOnly | Qt::ImhNoAutoUppercase);
    QAction* person = addTrailingAction(QIcon());
    bindUi(this, [this, person] { person->setIcon(trailingIcon(this, MaterialIcons::person)); });
}

PasswordField::PasswordField(QWidget* parent) : AppTextField(QStringLiteral("Passwort"), parent) {
    lineEdit()->setInputMethodHints(Qt::ImhHiddenText | Qt::ImhNoPredictiveText | Qt::ImhNoAutoUppercase);
    m_toggle = addTrailingAction(QIcon());
    connect(m_toggle, &QAction::triggered, this, [this] { showObscured(!m_obscured); });
    // Passing the current state back in renews the icon without hiding a password that the user
    // has chosen to show.
    bindUi(this, [this] { showObscured(m_obscured); });
}

// The one place that changes m_obscured, so the flag, echo mode, icon and tooltip can't drift
// apart.
void PasswordField::showObscured(bool obscured) {
    m_obscured = obscured;
    lineEdit()->setEchoMode(obscured ? QLineEdit::Password : QLineEdit::Normal);
    // While hidden the eye offers to show the text, and the other way round.
    m_toggle->setIcon(
        trailingIcon(this, obscured ? MaterialIcons::visibility : MaterialIcons::visibilityOff));
    m_toggle->setToolTip(obscured ? QStringLiteral("Passwort anzeigen")
                                  : QStringLiteral("Passwort verstecken"));
}

ReadOnlyField::ReadOnlyField(const QString& label, const QString& value, QWidget* parent)
    : QWidget(parent), m_label(label), m_value(value) {
    setAttribute(Qt::WA_TransparentForMouseEvents);
    setFocusPolicy(Qt::NoFocus);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bindUi(this, [this] {
        // The height comes from the theme's fonts and padding, so the layout has to ask for the
        // size again, not just repaint.
        updateGeometry();
        update();
    });
}

void ReadOnlyField::setValue(const QString& value) {
    m_value = value;
    // A repaint is enough because the size hint doesn't depend on the value; a long one is
    // shortened when drawn.
    update();
}

void ReadOnlyField::setLabel(const QString& label) {
    m_label = label;
    updateGeometry();
    update();
}

namespace {

struct ReadOnlyLayout {
    QFont labelFont;
    QFont valueFont;
    int labelHeight;
    int boxTop;
    int valueLine;
};

ReadOnlyLayout readOnlyLayout(const AppThemeData& theme) {
    const TextStyle input = theme.textTheme.bodyLarge;
    ReadOnlyLayout l;
    // The floating label is three quarters of the input size: 16 becomes 12.
    l.labelFont = toQFont(input.withSize(input.fontSize * 0.75, 1));
    l.valueFont = toQFont(theme.textTheme.bodyMedium);
    l.labelHeight = QFontMetrics(l.labelFont).height();
    // The box starts halfway down the label, so its top border runs through the label's middle: a
    // 16 px label puts the box at 8.
    l.boxTop = l.labelHeight / 2;
    l.valueLine = int(std::lround(theme.textTheme.bodyMedium.lineHeightPx()));
    return l;
}

} // namespace

QSize ReadOnlyField::sizeHint() const {
    const AppThemeData& theme = BuildContextX::theme(this);
    const ReadOnlyLayout l = readOnlyLayout(theme);
    // The leading 2 is the border, 1 px above and 1 px below. With a padding of 12 and a line of
    // 20 the box is 2 + 24 + 20 = 46, and a boxTop of 8 makes the field 54 high.
    const int box = 2 + 2 * theme.inputDecoration.contentPaddingVertical + l.valueLine;
    return QSize(200, l.boxTop + box);
}

void ReadOnlyField::paintEvent(QPaintEvent*) {
    const AppThemeData& theme = BuildContextX::theme(this);
    const InputDecorationSettings& in = theme.inputDecoration;
    const ReadOnlyLayout l = readOnlyLayout(theme);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    p.setOpacity(kOpacity);

    // The half-pixel inset centres the 1 px pen on whole pixels, which keeps the straight edges
    // sharp and inside the widget.
    const QRectF box = QRectF(0, l.boxTop, width(), height() - l.boxTop).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, in.cornerRadius, in.cornerRadius);
    p.fillPath(path, toQColor(in.fillColor));
    p.setPen(QPen(toQColor(in.borderColor), 1));
    p.drawPath(path);

    // The label always floats, cut into the top border.
    const int labelWidth = QFontMetrics(l.labelFont).horizontalAdvance(m_label);
    // The patch is 4 px wider than the text on both sides. As the text is centred in it, the label
    // starts exactly at the horizontal content padding.
    const QRect labelRect(in.contentPaddingHorizontal - 4, 0, labelWidth + 8, l.labelHeight);
    if (!m_label.isEmpty()) {
        // Must come after the border is drawn and before the text, as it paints the gap in the
        // border that the label sits in.
        p.fillRect(labelRect, toQColor(in.fillColor));
        p.setFont(l.labelFont);
        p.setPen(toQColor(in.labelColor));
        p.drawText(labelRect, Qt::AlignCenter, m_label);
    }

    if (!m_value.isEmpty()) {
        p.setFont(l.valueFont);
        p.setPen(toQColor(theme.textTheme.bodyMedium.color));
        const QRect valueRect =
            box.toRect().adjusted(in.contentPaddingHorizontal + 1, 1, -in.contentPaddingHorizontal - 1, -1);
        const QString shown =
            QFontMetrics(l.valueFont).elidedText(m_value, Qt::ElideRight, valueRect.width());
        p.drawText(valueRect, Qt::AlignLeft | Qt::AlignVCenter, shown);
    }
}

} // namespace orv
