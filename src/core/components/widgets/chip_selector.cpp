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
        updateGeometry();
        update();
    });
}

void ChoiceChip::setChosen(bool chosen) {
    if (chosen == m_chosen)
        return;
    m_chosen = chosen;
    updateGeometry();
    update();
}

QSize ChoiceChip::sizeHint() const {
    const int check = m_chosen ? kCheckSize + 4 : 0;
    return QSize(kChipPadding + check + fontMetrics().horizontalAdvance(text()) + kChipPadding, kChipHeight);
}

void ChoiceChip::paintEvent(QPaintEvent*) {
    const ColorScheme& s = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box = QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5);
    QPainterPath path;
    path.addRoundedRect(box, kChipRadius, kChipRadius);
    const Argb fg = m_chosen ? s.onSecondaryContainer : s.onSurfaceVariant;
    if (m_chosen) {
        p.fillPath(path, toQColor(s.secondaryContainer));
    } else {
        p.setPen(QPen(toQColor(s.outlineVariant), 1));
        p.drawPath(path);
    }
    if (underMouse() || isDown())
        p.fillPath(path, toQColor(argbWithOpacity(fg, isDown() ? 0.12 : 0.08)));
    int x = kChipPadding;
    if (m_chosen) {
        p.drawPixmap(x, (height() - kCheckSize) / 2,
                     materialIconPixmap(MaterialIcons::check, kCheckSize, toQColor(fg), devicePixelRatioF()));
        x += kCheckSize + 4;
    }
    p.setPen(toQColor(fg));
    p.setFont(font());
    p.drawText(QRect(x, 0, width() - x, height()), Qt::AlignLeft | Qt::AlignVCenter, text());
    if (hasFocus()) {
        p.setPen(QPen(toQColor(s.primary), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRoundedRect(QRectF(rect()).adjusted(1, 1, -1, -1), kChipRadius, kChipRadius);
    }
}

ChipSelector::ChipSelector(const QStringList& options, const QSet<QString>& initialSelection,
                           OnChanged onChanged, UIRegion region, QWidget* parent)
    : QWidget(parent), m_selection(initialSelection), m_onChanged(std::move(onChanged)) {
    auto* flow = new FlowLayout(this, 8, 4);
    for (const QString& option : options) {
        auto* chip = new ChoiceChip(option, region, this);
        chip->setChosen(m_selection.contains(option));
        connect(chip, &QAbstractButton::clicked, this, [this, option] { tap(option); });
        flow->addWidget(chip);
        m_chips.append(chip);
    }
    QSizePolicy policy(QSizePolicy::Preferred, QSizePolicy::Preferred);
    policy.setHeightForWidth(true);
    setSizePolicy(policy);
}

void ChipSelector::tap(const QString& option) {
    if (!m_selection.contains(option))
        m_selection = QSet<QString>{option};
    for (ChoiceChip* chip : std::as_const(m_chips))
        chip->setChosen(m_selection.contains(chip->text()));
    if (m_onChanged)
        m_onChanged(m_selection.isEmpty() ? std::nullopt : std::optional<QSet<QString>>(m_selection));
}

} // namespace orv
