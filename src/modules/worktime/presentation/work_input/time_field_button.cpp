/*
 * Paints a time field by hand on top of QAbstractButton, which supplies click, keyboard and focus
 * handling. The widget holds a label and a time; the setters store a new value and ask for a
 * repaint, and paintEvent() draws everything from that state and the current theme. A click does
 * not change the time: it reaches the callback given to buildTimeFieldButton(), and the owner then
 * calls setTime() or builds a new field.
 */
#include "modules/worktime/presentation/work_input/time_field_button.h"

#include <QPainter>
#include <QPainterPath>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr int kRadius = 10;
constexpr int kIconSize = 20;
constexpr int kPadding = 12;
constexpr int kLabelTop = 8; // room above the border for the floating label
constexpr int kHeight = 56;

} // namespace

TimeFieldButton::TimeFieldButton(const QString& label, TimeOfDay time, QWidget* parent)
    : QAbstractButton(parent), m_label(label), m_time(time) {
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    // The label is painted and not set as button text, so screen readers need it as the accessible
    // name.
    setAccessibleName(label);
    bindUi(this, [this] { update(); });
}

QString TimeFieldButton::valueText() const {
    const QTime time = m_time.toQTime();
    // A day's full length (24:00) is no QTime; it keeps the plain form.
    if (!time.isValid())
        return m_time.toString();
    return BuildContextX::l10n(this).locale().toString(time, QLocale::ShortFormat);
}

void TimeFieldButton::setTime(TimeOfDay time) {
    if (time == m_time)
        return;
    m_time = time;
    update();
}

void TimeFieldButton::setLabel(const QString& label) {
    m_label = label;
    setAccessibleName(label);
    update();
}

QSize TimeFieldButton::sizeHint() const {
    return QSize(160, kHeight);
}

QSize TimeFieldButton::minimumSizeHint() const {
    return QSize(96, kHeight);
}

void TimeFieldButton::paintEvent(QPaintEvent*) {
    const ColorScheme& c = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // The half pixel centres a 1 px pen on whole pixels. At the height of 56 the box runs from y
    // 8.5 to 55.5.
    const QRectF box = QRectF(rect()).adjusted(0.5, kLabelTop + 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kRadius, kRadius);
    p.fillPath(path, toQColor(c.surface));
    const bool focused = hasFocus() && isEnabled();
    p.setPen(QPen(toQColor(focused ? c.primary : c.outline), focused ? 1.6 : 1.0));
    p.drawPath(path);

    const TextStyle labelStyle = BuildContextX::textStyle(this, UITextRole::label, UIRegion::dialog);
    QFont labelFont = toQFont(labelStyle);
    p.setFont(labelFont);
    const QFontMetrics lm(labelFont);
    // 4 px of gap on each side. As the rectangle starts 4 px left of kPadding, the label text
    // begins at x 12, like the value below it.
    const int labelWidth = lm.horizontalAdvance(m_label) + 8;
    const QRect labelRect(kPadding - 4, 0, labelWidth, lm.height());
    // Clears rows 7 to 9, where the top border runs, so that the label stands in a gap. This has
    // to come after the border and before the label text.
    p.fillRect(QRect(labelRect.left(), kLabelTop - 1, labelRect.width(), 3), toQColor(c.surface));
    p.setPen(toQColor(isEnabled() ? c.onSurfaceVariant : c.outline));
    p.drawText(labelRect, Qt::AlignCenter, m_label);

    const TextStyle valueStyle = BuildContextX::textStyle(this, UITextRole::body, UIRegion::dialog);
    p.setFont(toQFont(valueStyle));
    p.setPen(toQColor(isEnabled() ? c.onSurface : c.onSurfaceVariant));
    // Keeps 12 + 20 + 4 = 36 px free at the right for the clock icon.
    const QRect inner = box.toAlignedRect().adjusted(kPadding, 0, -(kPadding + kIconSize + 4), 0);
    p.drawText(inner, Qt::AlignVCenter | Qt::AlignLeft, valueText());

    const QIcon clock = materialIcon(QStringLiteral("schedule"), kIconSize, toQColor(c.onSurfaceVariant));
    const QRect iconRect(int(box.right()) - kPadding - kIconSize, int(box.center().y()) - kIconSize / 2,
                         kIconSize, kIconSize);
    clock.paint(&p, iconRect);
}

TimeFieldButton* buildTimeFieldButton(QWidget* context, const QString& label, bool enabled,
                                      std::function<void()> onTap, TimeOfDay time) {
    // context may be null when a layout adopts the field afterwards, as in WorkForm.
    auto* field = new TimeFieldButton(label, time, context);
    field->setEnabled(enabled);
    QObject::connect(field, &QAbstractButton::clicked, field, [onTap = std::move(onTap)] {
        if (onTap)
            onTap();
    });
    return field;
}

} // namespace orv
