/*
 * Draws choice chips and keeps the selection among them. A click runs ChipSelector::tap(), which
 * updates the set, passes each chip its state through setChosen() and then calls the callback.
 * Inside a chip the chosen look hangs on m_progress, from 0 to 1: setChosen() moves it at once or
 * by animation, and both sizeHint() and paintEvent() read it, so width and look change together.
 */
#include "core/components/widgets/chip_selector.h"

#include <QPainter>
#include <QPainterPath>

#include "core/components/widgets/flow_layout.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

constexpr int kChipHeight = 32;
constexpr int kChipRadius = 8;
constexpr int kChipPadding = 12;
constexpr int kCheckSize = 18;

} // namespace

ChoiceChip::ChoiceChip(const QString& text, UIRegion region, QWidget* parent)
    : QAbstractButton(parent), m_region(region) {
    setText(text);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::StrongFocus);
    // Repaints on entering and leaving for the hover layer.
    setAttribute(Qt::WA_Hover);
    bindUi(this, [this] {
        setFont(toQFont(BuildContextX::textStyle(this, UITextRole::label, m_region)));
        // The new font can change the text's width, so the layout has to ask for the size again.
        updateGeometry();
        update();
    });
}

void ChoiceChip::setChosen(bool chosen) {
    // A repeated call with the same value leaves a running animation alone.
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    const qreal target = chosen ? 1.0 : 0.0;
    // Without a duration, or while hidden, the chip jumps to the end state. A running animation is
    // stopped first, or its next step would overwrite that state.
    if (m_changeDuration <= 0 || !isVisible()) {
        if (m_animation)
            m_animation->stop();
        setProgress(target);
        return;
    }
    // Made on first need, so chips that change at once never carry an animation.
    if (!m_animation) {
        m_animation = new QVariantAnimation(this);
        m_animation->setEasingCurve(QEasingCurve::InOutCubic);
        connect(m_animation, &QVariantAnimation::valueChanged, this,
                [this](const QVariant& v) { setProgress(v.toReal()); });
    }
    // From wherever a change still on its way has got to.
    m_animation->stop();
    m_animation->setDuration(m_changeDuration);
    // A change reversed at 0.6 runs from 0.6 back to 0, without a jump, over the full duration.
    m_animation->setStartValue(m_progress);
    m_animation->setEndValue(target);
    m_animation->start();
}

void ChoiceChip::setProgress(qreal progress) {
    m_progress = progress;
    updateGeometry();
    update();
}

QSize ChoiceChip::sizeHint() const {
    // The check mark and its gap of 4 take 22 when chosen and 11 halfway. A text 50 wide thus
    // gives a chip of 12 + 50 + 12 = 74 not chosen and 96 chosen.
    const int check = qRound((kCheckSize + 4) * m_progress);
    return QSize(kChipPadding + check + fontMetrics().horizontalAdvance(text()) + kChipPadding, kChipHeight);
}

void ChoiceChip::paintEvent(QPaintEvent*) {
    const ColorScheme& s = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    // Half a pixel in on each side keeps the outline, one pixel wide, inside the widget and on
    // whole pixels.
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kChipRadius, kChipRadius);
    // Between the two looks while a change is on its way.
    const QColor from = toQColor(s.onSurfaceVariant);
    const QColor to = toQColor(s.onSecondaryContainer);
    // Linear blend of one colour channel: from 100 to 200 at progress 0.25 gives 125.
    const auto mix = [this](int a, int b) { return qRound(a + (b - a) * m_progress); };
    const QColor fgColor(mix(from.red(), to.red()), mix(from.green(), to.green()),
                         mix(from.blue(), to.blue()), mix(from.alpha(), to.alpha()));
    const Argb fg = fgColor.rgba();
    // The fill fades in as the outline fades out; at either end only one of them is drawn.
    if (m_progress > 0) {
        QColor fill = toQColor(s.secondaryContainer);
        fill.setAlphaF(fill.alphaF() * m_progress);
        p.fillPath(path, fill);
    }
    if (m_progress < 1) {
        QColor outline = toQColor(s.outlineVariant);
        outline.setAlphaF(outline.alphaF() * (1 - m_progress));
        p.setPen(QPen(outline, 1));
        p.drawPath(path);
    }
    // Lies over the fill but under check and text, tinted with the current text colour, and
    // stronger while pressed.
    if (underMouse() || isDown())
        p.fillPath(path, toQColor(argbWithOpacity(fg, isDown() ? 0.12 : 0.08)));
    int x = kChipPadding;
    if (m_progress > 0) {
        p.setOpacity(m_progress);
        p.drawPixmap(x, (height() - kCheckSize) / 2,
                     materialIconPixmap(MaterialIcons::check, kCheckSize, fgColor, devicePixelRatioF()));
        p.setOpacity(1);
        // The same offset as in sizeHint(), so the text keeps the room reserved for it.
        x += qRound((kCheckSize + 4) * m_progress);
    }
    p.setPen(fgColor);
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        p.setPen(QPen(toQColor(s.primary), 2));
        p.setBrush(Qt::NoBrush);
        // Inset by half the pen's width of 2, so the ring is not cut at the widget's edge.
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kChipRadius, kChipRadius);
    }
}

ChipSelector::ChipSelector(const QStringList& options, const QSet<QString>& initialSelection,
                           OnChanged onChanged, UIRegion region, QWidget* parent)
    : QWidget(parent), m_selection(initialSelection), m_onChanged(std::move(onChanged)) {
    auto* flow = new FlowLayout(this, 8, 4);
    for (const QString& option : options) {
        auto* chip = new ChoiceChip(option, region, this);
        // A new chip has no change duration yet, so the initial choice shows without animation.
        chip->setChosen(m_selection.contains(option));
        connect(chip, &QAbstractButton::clicked, this, [this, option] { tap(option); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    // The height depends on how many lines the chips wrap onto at a given width.
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipSelector::tap(const QString& option) {
    // An option outside the set replaces the whole set; one already in it leaves the set as it is.
    if (!m_selection.contains(option))
        m_selection = QSet<QString>{option};
    // Chips are matched by their text, so options with equal texts change together.
    for (ChoiceChip* chip : std::as_const(m_chips))
        chip->setChosen(m_selection.contains(chip->text()));
    // Runs after the chips are updated, and also when the tap changed nothing.
    if (m_onChanged)
        m_onChanged(m_selection.isEmpty() ? std::nullopt : std::optional<QSet<QString>>(m_selection));
}

} // namespace orv
