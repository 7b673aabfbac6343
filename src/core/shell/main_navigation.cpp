/*
 * Builds a vertical column of tab buttons and paints each one by hand: a rounded pill, an icon and
 * a label beneath. The column turns a list of tabs into buttons, replacing them only when the list
 * differs from the one they hold, then passes the selection down to each. A click changes nothing
 * here; it goes out as the tab's index, and the highlight moves once the owner sets a new
 * selection.
 */
#include "core/shell/main_navigation.h"

#include <QPainter>
#include <QPainterPath>
#include <QVBoxLayout>

#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"

namespace orv {

namespace {

// The pill behind the selected icon.
constexpr int kIndicatorWidth = 56;
constexpr int kIndicatorHeight = 32;
constexpr int kLabelGap = 4;

} // namespace

NavigationDestination::NavigationDestination(const AppTabItem& tab, QWidget* parent)
    : QAbstractButton(parent), m_tab(tab) {
    setCursor(Qt::PointingHandCursor);
    // Makes Qt repaint on mouse enter and leave, which the hover pill in paintEvent relies on.
    setAttribute(Qt::WA_Hover);
    setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    bindUi(this, [this] {
        setText(localizedTabLabel(BuildContextX::l10n(this), m_tab.id));
        setAccessibleName(text());
        update();
    });
}

void NavigationDestination::setSelected(bool selected) {
    // The column calls this on all its destinations at each selection update, so the unchanged
    // ones skip the repaint.
    if (m_selected == selected)
        return;
    m_selected = selected;
    update();
}

QSize NavigationDestination::sizeHint() const {
    // The label's length plays no part in the width, so a long one is elided in paintEvent instead
    // of widening the column.
    return {MainNavigation::kMinWidth, kHeight};
}

QSize NavigationDestination::minimumSizeHint() const {
    return sizeHint();
}

void NavigationDestination::paintEvent(QPaintEvent*) {
    const ColorScheme& s = BuildContextX::colors(this);
    QPainter p(this);
    p.setRenderHint(QPainter::Antialiasing);

    // In a 70-pixel column the pill spans x 7 to 63 and y 6 to 38, and the label starts at y 42.
    // Below 56 pixels the pill shrinks to the width available.
    const int indicatorWidth = std::min(kIndicatorWidth, width());
    const QRectF indicator((width() - indicatorWidth) / 2.0, 6, indicatorWidth, kIndicatorHeight);
    if (m_selected || underMouse()) {
        QColor fill = toQColor(m_selected ? s.secondaryContainer : s.onSurface);
        if (!m_selected)
            fill.setAlphaF(0.08);
        QPainterPath pill;
        pill.addRoundedRect(indicator, kIndicatorHeight / 2.0, kIndicatorHeight / 2.0);
        p.fillPath(pill, fill);
    }

    const QColor iconColor = toQColor(m_selected ? s.onSecondaryContainer : s.onSurfaceVariant);
    const QPixmap icon = materialIconPixmap(m_selected ? m_tab.selectedIcon : m_tab.icon, kIconSize,
                                            iconColor, devicePixelRatioF());
    p.drawPixmap(QPointF(indicator.center().x() - kIconSize / 2.0, indicator.center().y() - kIconSize / 2.0),
                 icon);

    TextStyle label = BuildContextX::textStyle(this, UITextRole::label, UIRegion::sidebar);
    label = label.withColor(m_selected ? s.onSurface : s.onSurfaceVariant);
    if (m_selected)
        label = label.withWeight(600);
    p.setFont(toQFont(label));
    p.setPen(toQColor(label.color));
    const QRect textRect(0, int(indicator.bottom()) + kLabelGap, width(), height() - int(indicator.bottom()));
    p.drawText(textRect, Qt::AlignHCenter | Qt::AlignTop | Qt::TextSingleLine,
               p.fontMetrics().elidedText(text(), Qt::ElideRight, width()));
}

MainNavigation::MainNavigation(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("mainNavigation"));
    setMinimumWidth(kMinWidth);
    m_column = new QVBoxLayout(this);
    m_column->setContentsMargins(0, 8, 0, 8);
    m_column->setSpacing(4);
    m_column->addStretch(1);
}

void MainNavigation::setTabs(const QList<AppTabItem>& tabs, std::optional<int> selectedIndex) {
    // Equal tabs keep their buttons, so a repeated call only updates the selection.
    if (tabs != this->tabs()) {
        qDeleteAll(m_destinations);
        m_destinations.clear();
        for (qsizetype i = 0; i < tabs.size(); ++i) {
            auto* d = new NavigationDestination(tabs[i], this);
            // The captured index stays right because a changed list recreates all the buttons.
            connect(d, &QAbstractButton::clicked, this, [this, i] { emit tabClicked(int(i)); });
            // Destinations sit on top; the stretch stays last.
            m_column->insertWidget(int(i), d);
            m_destinations.append(d);
        }
    }
    // Needed after a rebuild too, as new destinations start unselected.
    setSelectedIndex(selectedIndex);
}

void MainNavigation::setSelectedIndex(std::optional<int> selectedIndex) {
    // An index outside the list counts as no selection: with three tabs, 3 becomes none.
    if (selectedIndex && (*selectedIndex < 0 || *selectedIndex >= m_destinations.size()))
        selectedIndex.reset();
    m_selected = selectedIndex;
    // An empty selection equals no index, so it clears every highlight.
    for (qsizetype i = 0; i < m_destinations.size(); ++i)
        m_destinations[i]->setSelected(m_selected == int(i));
}

QList<AppTabItem> MainNavigation::tabs() const {
    QList<AppTabItem> out;
    for (const NavigationDestination* d : m_destinations)
        out.append(d->tab());
    return out;
}

} // namespace orv
