/*
 * Keeps the branch widgets in one stacked layout and passes the index calls on to it; an index
 * outside the stack leaves the current branch in view.
 */
#include "core/shell/branch_navigator_container.h"

#include <QStackedLayout>

namespace orv {

BranchNavigatorContainer::BranchNavigatorContainer(const QList<QWidget*>& branches, int currentIndex,
                                                   QWidget* parent)
    : QWidget(parent) {
    // One-at-a-time stacking sets the geometry of the current widget only.
    m_stack = new QStackedLayout(this);
    m_stack->setStackingMode(QStackedLayout::StackOne);
    for (QWidget* b : branches)
        m_stack->addWidget(b);
    // The layout has already made the first branch current, so an out-of-range start index shows
    // branch 0.
    setCurrentIndex(currentIndex);
}

int BranchNavigatorContainer::currentIndex() const {
    return m_stack->currentIndex();
}

void BranchNavigatorContainer::setCurrentIndex(int index) {
    if (index >= 0 && index < m_stack->count())
        m_stack->setCurrentIndex(index);
}

int BranchNavigatorContainer::count() const {
    return m_stack->count();
}

QWidget* BranchNavigatorContainer::branch(int index) const {
    return m_stack->widget(index);
}

} // namespace orv
