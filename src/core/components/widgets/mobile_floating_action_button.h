#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>

namespace orv {

// The add button of narrow layouts: 56 x 56, corners rounded 12, an add
// icon on the primary container colour. heroTag names the button among
// others (it becomes the object name).
class MobileFloatingActionButton : public QAbstractButton {
    Q_OBJECT

public:
    MobileFloatingActionButton(std::function<void()> onPressed, std::optional<QString> tooltip,
                               const QString& heroTag, QWidget* parent = nullptr);

    static constexpr int kMargin = 16;

    QSize sizeHint() const override { return QSize(56, 56); }
    // Over its parent, kMargin in from the bottom right corner; the parent
    // calls it when its size changes.
    void placeInCorner();

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace orv
