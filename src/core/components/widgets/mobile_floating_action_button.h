#pragma once

#include <functional>
#include <optional>

#include <QAbstractButton>
#include <QString>

namespace orv {

// The add button of narrow layouts: 56 x 56, corners rounded 12, an add
// icon (or another) on the primary container colour, faded while
// disabled. heroTag names the button among others (it becomes the object
// name).
class MobileFloatingActionButton : public QAbstractButton {
    Q_OBJECT

public:
    MobileFloatingActionButton(std::function<void()> onPressed, std::optional<QString> tooltip,
                               const QString& heroTag, QWidget* parent = nullptr);

    static constexpr int kMargin = 16;

    QSize sizeHint() const override { return QSize(56, 56); }
    // Another icon than the add icon, by its Material name ("timer").
    void setIconName(const QString& name);
    QString iconName() const { return m_iconName; }
    // Over its parent, kMargin in from the bottom right corner; the parent
    // calls it when its size changes.
    void placeInCorner();

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_iconName;
};

} // namespace orv
