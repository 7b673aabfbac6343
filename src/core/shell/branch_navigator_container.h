#pragma once

#include <QList>
#include <QWidget>

class QStackedLayout;

namespace orv {

// Holds the widgets of every navigation branch at once and shows the
// current one. Hidden branches stay alive with their state, are neither
// painted nor reached by the pointer or the focus chain, and are not laid
// out again while the window is resized: a branch takes the new size when
// it is shown again.
class BranchNavigatorContainer : public QWidget {
    Q_OBJECT

public:
    // Takes ownership of the branches.
    explicit BranchNavigatorContainer(const QList<QWidget*>& branches, int currentIndex = 0,
                                      QWidget* parent = nullptr);

    int currentIndex() const;
    void setCurrentIndex(int index);
    int count() const;
    QWidget* branch(int index) const;

private:
    QStackedLayout* m_stack = nullptr;
};

} // namespace orv
