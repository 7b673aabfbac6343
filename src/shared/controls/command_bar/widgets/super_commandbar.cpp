#include "shared/controls/command_bar/widgets/super_commandbar.h"

#include <algorithm>

#include <QBoxLayout>
#include <QEvent>
#include <QTimer>

#include "shared/controls/command_bar/command_bar_item_rules.h"
#include "shared/controls/command_bar/widgets/overflow_menu_button.h"
#include "shared/controls/command_bar/widgets/super_commandbar_item.h"

namespace orv {

SuperCommandbar::SuperCommandbar(SuperCommandBarControllerBase* controller, QWidget* parent)
    : QWidget(parent), m_controller(controller), m_overflow(new OverflowMenuButton(controller, this)) {
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    if (controller) {
        connect(controller->actionsNotifier(), &StateHolder::changed, this, &SuperCommandbar::rebuild);
        connect(controller, &SuperCommandBarControllerBase::currentGapChanged, this, &SuperCommandbar::place);
    }
    rebuild();
}

bool SuperCommandbar::controllerLive() const {
    return m_controller && !m_controller->isDisposed();
}

QList<SuperCommandbarItem*> SuperCommandbar::items() const {
    return m_left + m_center + m_right;
}

SuperCommandbarItem* SuperCommandbar::item(CommandBarKey key) const {
    return m_items.value(key);
}

void SuperCommandbar::setSplitMenuHoverDelay(std::chrono::milliseconds delay) {
    m_hoverDelay = delay;
    for (SuperCommandbarItem* item : std::as_const(m_items))
        item->setHoverDelay(delay);
}

void SuperCommandbar::rebuild() {
    if (!m_controller)
        return;
    const CommandBarSections sections = commandBarSections(m_controller->actions());
    QHash<CommandBarKey, SuperCommandbarItem*> previous = std::move(m_items);
    m_items.clear();
    // Items are kept per key, so that a new layout leaves the hover, focus
    // and open menu of an action that stays on the bar alone.
    const auto itemsFor = [&](const QList<SuperCommandbarAction>& actions) {
        QList<SuperCommandbarItem*> row;
        for (const SuperCommandbarAction& action : actions) {
            SuperCommandbarItem* item = previous.take(action.key);
            if (item) {
                item->setAction(action);
            } else {
                item = new SuperCommandbarItem(action, m_controller, false, this);
                if (m_hoverDelay)
                    item->setHoverDelay(*m_hoverDelay);
                connect(item, &SuperCommandbarItem::contentChanged, this,
                        [this, item] { measureLater(item); });
                measureLater(item);
                item->show();
            }
            m_items.insert(action.key, item);
            row.append(item);
        }
        return row;
    };
    m_left = itemsFor(sections.left);
    m_center = itemsFor(sections.center);
    m_right = itemsFor(sections.right);
    // Deleted later: the change may come from inside one of these items.
    for (SuperCommandbarItem* gone : std::as_const(previous)) {
        gone->hide();
        gone->deleteLater();
    }
    m_overflow->setVisible(!sections.overflow.isEmpty() && controllerLive());
    updateGeometry();
    place();
}

void SuperCommandbar::place() {
    const double gap = m_controller ? m_controller->currentGap() : CommandBarLayout::defaultGap;
    const int top = (height() - rowHeight) / 2;
    const auto widthOf = [gap](const QList<SuperCommandbarItem*>& row) {
        double width = 0;
        for (const SuperCommandbarItem* item : row)
            width += item->sizeHint().width();
        return row.isEmpty() ? 0.0 : width + gap * double(row.size() - 1);
    };
    double right = width() - horizontalInset;
    // Items that reach past the end are narrowed (their labels elide), so
    // that the overflow button stays in reach even on a bar too narrow for
    // its never-overflowing actions.
    const auto placeRow = [&](const QList<SuperCommandbarItem*>& row, double x) {
        for (SuperCommandbarItem* item : row) {
            const QSize size = item->sizeHint();
            const int left = qRound(x);
            const int itemWidth = std::clamp(qRound(right) - left, 0, size.width());
            item->setGeometry(left, top + (rowHeight - size.height()) / 2, itemWidth, size.height());
            x += size.width() + gap;
        }
    };

    if (m_overflow->isVisibleTo(this)) {
        const QSize size = m_overflow->sizeHint();
        right -= size.width();
        m_overflow->setGeometry(qRound(right), top + (rowHeight - size.height()) / 2, size.width(),
                                size.height());
        right -= overflowSpacing;
    }
    const double leftEnd = horizontalInset + widthOf(m_left);
    const double centerWidth = widthOf(m_center);
    const double rightWidth = widthOf(m_right);
    // The free room goes in equal parts before and after the centre.
    const double free = std::max(0.0, right - rightWidth - leftEnd - centerWidth);
    placeRow(m_left, horizontalInset);
    placeRow(m_center, leftEnd + free / 2);
    placeRow(m_right, std::max(right - rightWidth, leftEnd + centerWidth));
}

QSize SuperCommandbar::sizeHint() const {
    const double gap = m_controller ? m_controller->currentGap() : CommandBarLayout::defaultGap;
    double width = 2 * horizontalInset;
    const QList<SuperCommandbarItem*> all = items();
    for (const SuperCommandbarItem* item : all)
        width += item->sizeHint().width();
    if (!all.isEmpty())
        width += gap * double(all.size() - 1);
    if (m_overflow->isVisibleTo(this))
        width += overflowSpacing + m_overflow->sizeHint().width();
    return QSize(qRound(width), rowHeight);
}

QSize SuperCommandbar::minimumSizeHint() const {
    // The bar takes any width: the controller makes its content fit.
    return QSize(0, rowHeight);
}

bool SuperCommandbar::event(QEvent* event) {
    // An item's size hint changed (a new label, another font).
    if (event->type() == QEvent::LayoutRequest)
        place();
    return QWidget::event(event);
}

void SuperCommandbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    place();
    scheduleWidthReport();
}

void SuperCommandbar::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Reports made while hidden were dropped; make them now.
    scheduleWidthReport();
    for (SuperCommandbarItem* item : std::as_const(m_items))
        measureLater(item);
}

void SuperCommandbar::scheduleWidthReport() {
    QTimer::singleShot(0, this, [this] {
        if (!isVisible() || !controllerLive() || m_reportedWidth == width())
            return;
        m_reportedWidth = width();
        m_controller->layoutActions(0, width());
    });
}

void SuperCommandbar::measureLater(SuperCommandbarItem* item) {
    QTimer::singleShot(0, item, [this, item] { measure(item); });
}

void SuperCommandbar::measure(SuperCommandbarItem* item) {
    // Only items still drawn on the shown bar report; the controller keeps
    // the largest width per key, so a narrower look (a collapsed label)
    // does not shrink what the action needs.
    if (!isVisible() || !controllerLive() || m_items.value(item->action().key) != item)
        return;
    m_controller->updateMeasuredWidth(item->action().key, item->sizeHint().width());
}

ContentCommandBarTemplate::ContentCommandBarTemplate(QWidget* child, QWidget* parent)
    : QWidget(parent), m_child(child) {
    setFixedHeight(preferredHeight);
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    row->addWidget(child, 1, Qt::AlignVCenter);
}

} // namespace orv
