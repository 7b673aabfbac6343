#include "shared/controls/dashboard/widgets/super_dashboard_card.h"

#include <cmath>

#include <QBoxLayout>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QPainter>
#include <QPainterPath>

#include "core/components/widgets/compact_switch.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "shared/controls/dashboard/super_dashboard_layout.h"

namespace orv {

namespace {

constexpr int kGripSlot = 20;
constexpr int kGripIcon = 18;
constexpr int kSwitchSlot = 42;
constexpr double kSwitchScale = 0.8;
constexpr double kGhostOpacity = 0.3;

// The thin line under the header.
class CardDivider : public QWidget {
public:
    explicit CardDivider(QWidget* parent) : QWidget(parent) { setFixedHeight(1); }

protected:
    void paintEvent(QPaintEvent*) override {
        const ColorScheme& s = BuildContextX::colors(this);
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QColor color = toQColor(s.outlineVariant ? s.outlineVariant : s.onSurface);
        color.setAlphaF(color.alphaF() * 0.5);
        // At a whole-number pixel ratio the line is the band it covers, and
        // filling that band gives the same pixels as stroking it, at a
        // fraction of the cost (the stroke hands its spans to worker threads).
        const qreal ratio = devicePixelRatioF();
        if (ratio == std::floor(ratio)) {
            p.fillRect(QRectF(0, 0.5 - kLineWidth / 2, width(), kLineWidth), color);
            return;
        }
        p.setPen(QPen(color, kLineWidth));
        p.drawLine(QPointF(0, 0.5), QPointF(width(), 0.5));
    }

private:
    static constexpr qreal kLineWidth = 0.6;
};

} // namespace

SuperDashboardCard::SuperDashboardCard(const SuperDashboardModel& card, bool isEditing,
                                       std::function<void()> onToggleVisible, QWidget* parent)
    : QWidget(parent), m_card(card), m_editing(isEditing), m_onToggleVisible(std::move(onToggleVisible)) {
    auto* column = new QVBoxLayout(this);
    column->setContentsMargins(kPadding, kMargin + kPadding, kPadding, kMargin + kPadding);
    column->setSpacing(0);

    auto* header = new QWidget(this);
    header->setFixedHeight(kHeaderHeight);
    auto* row = new QHBoxLayout(header);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(8);
    m_grip = new QLabel(header);
    m_grip->setFixedWidth(kGripSlot);
    m_grip->setAlignment(Qt::AlignCenter);
    row->addWidget(m_grip);
    m_title = new ElidedLabel(card.title, 1, header);
    m_title->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    row->addWidget(m_title, 1, Qt::AlignVCenter);
    auto* slot = new QWidget(header);
    slot->setFixedWidth(kSwitchSlot);
    auto* slotLayout = new QHBoxLayout(slot);
    slotLayout->setContentsMargins(0, 0, 0, 0);
    m_switch = new CompactSwitch({.value = card.isVisible,
                                  .onChanged =
                                      [this](bool) {
                                          if (m_onToggleVisible)
                                              m_onToggleVisible();
                                      },
                                  .scale = kSwitchScale},
                                 slot);
    m_switch->setFixedSize(kSwitchSlot, 32);
    slotLayout->addWidget(m_switch, 0, Qt::AlignCenter);
    row->addWidget(slot);
    column->addWidget(header);

    column->addWidget(new CardDivider(this));
    column->addSpacing(8);
    if (card.builder)
        m_body = card.builder(this);
    if (m_body)
        column->addWidget(m_body, 1);
    else
        column->addStretch(1);

    setMinimumHeight(kMinFrameHeight + 2 * kMargin);
    bindUi(this, [this] { restyle(); });
    refresh();
}

void SuperDashboardCard::setCard(const SuperDashboardModel& card) {
    m_card = card;
    m_title->setText(card.title);
    refresh();
}

void SuperDashboardCard::setEditing(bool editing) {
    if (editing == m_editing)
        return;
    m_editing = editing;
    refresh();
}

void SuperDashboardCard::setDragGhost(bool ghost) {
    if (ghost == m_ghost)
        return;
    m_ghost = ghost;
    refresh();
}

double SuperDashboardCard::opacity() const {
    return dashboardCardOpacity(m_card, m_editing) * (m_ghost ? kGhostOpacity : 1.0);
}

QRect SuperDashboardCard::frameRect() const {
    return rect().adjusted(0, kMargin, 0, -kMargin);
}

void SuperDashboardCard::refresh() {
    m_switch->setValue(m_card.isVisible);
    m_switch->setVisible(m_editing && m_onToggleVisible);
    restyle();
    const double o = opacity();
    if (o >= 1.0) {
        setGraphicsEffect(nullptr);
    } else {
        auto* effect = qobject_cast<QGraphicsOpacityEffect*>(graphicsEffect());
        if (!effect) {
            effect = new QGraphicsOpacityEffect(this);
            setGraphicsEffect(effect);
        }
        effect->setOpacity(o);
    }
}

void SuperDashboardCard::restyle() {
    const ColorScheme& s = BuildContextX::colors(this);
    applyTextStyle(m_title, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));
    m_grip->setPixmap(m_editing ? materialIconPixmap(MaterialIcons::dragIndicator, kGripIcon,
                                                     toQColor(s.onSurfaceVariant), devicePixelRatioF())
                                : QPixmap());
    update();
}

void SuperDashboardCard::paintEvent(QPaintEvent*) {
    const ColorScheme& s = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);
    QPainterPath frame;
    frame.addRoundedRect(QRectF(frameRect()), kRadius, kRadius);
    p.fillPath(frame, toQColor(s.surfaceContainerHighest ? s.surfaceContainerHighest : s.surface));
}

} // namespace orv
