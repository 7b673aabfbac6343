#pragma once

#include <functional>

#include <QTime>
#include <QWidget>

#include "shared/controls/time_picker/super_time_picker_controller.h"

class QAbstractButton;
class QVariantAnimation;

namespace orv {

class ElidedLabel;

// One wheel of the time picker: the entries around the current one on a
// cylinder seen from the front, the current entry in the middle. It moves
// only by a vertical drag, the mouse wheel or the picker's arrow buttons,
// and animates to each new entry.
class SuperTimeWheelView : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 80;
    static constexpr int kHeight = 200;
    static constexpr double kDiameterRatio = 2.0;
    static constexpr double kPerspective = 0.003;

    SuperTimeWheelView(SuperTimePickerController* controller, SuperTimeWheel wheel,
                       QWidget* parent = nullptr);

    // An entry as drawn: its text, where it stands, whether it is drawn as
    // selected, and how much it is narrowed (x) and flattened (y) by the
    // cylinder.
    struct Row {
        int index = 0;
        QString text;
        QRectF rect;
        bool selected = false;
        QPointF scale;
    };
    // The entries in view, top to bottom.
    QList<Row> visibleRows() const;
    // The text of the entry `offset` places below the middle one (negative:
    // above), or empty when it is not in view.
    QString textAt(int offset) const;

    // The entry index in the middle of the wheel; fractional while it animates.
    double position() const { return m_position; }
    bool isSettled() const;

    QSize sizeHint() const override { return QSize(kWidth, kHeight); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;

private:
    void follow();

    SuperTimePickerController* m_controller;
    SuperTimeWheel m_wheel;
    QVariantAnimation* m_animation = nullptr;
    double m_position = 0;
    bool m_dragging = false;
    double m_lastY = 0;
};

// The wheel time picker: a top bar with the title, the hour and minute
// wheels (the minute wheel steps by the interval), arrow buttons above and
// below each wheel on screens at least 800 wide, and a round check button
// that reports the chosen time through onTimeSelected. Nothing is reported
// before that.
class SuperTimePicker : public QWidget {
    Q_OBJECT

public:
    struct Params {
        int minuteInterval = 1;
        QTime initialTime{};
        std::function<void(QTime)> onTimeSelected{};
        QString title{};
    };

    explicit SuperTimePicker(Params params, QWidget* parent = nullptr);

    SuperTimePickerController* controller() const { return m_controller; }
    SuperTimeWheelView* wheel(SuperTimeWheel wheel) const;
    QAbstractButton* arrowButton(SuperTimeWheel wheel, bool up) const;
    QAbstractButton* confirmButton() const { return m_confirm; }
    ElidedLabel* titleLabel() const { return m_title; }

    QSize sizeHint() const override { return QSize(284, 384); }

signals:
    // The check button was pressed and onTimeSelected has run.
    void confirmed();

protected:
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QWidget* makeColumn(SuperTimeWheel wheel);
    void restyle();
    void showArrowsForScreen();

    SuperTimePickerController* m_controller;
    std::function<void(QTime)> m_onTimeSelected;
    QWidget* m_topBar = nullptr;
    ElidedLabel* m_title = nullptr;
    SuperTimeWheelView* m_wheels[2] = {nullptr, nullptr};
    QAbstractButton* m_arrows[2][2] = {{nullptr, nullptr}, {nullptr, nullptr}}; // [wheel][up]
    QAbstractButton* m_confirm = nullptr;
};

// Opens the wheel time picker in a dialog (rounded 12, at most 300 x 400)
// on the nearest dialog host. The chosen time reaches the caller only
// through onTimeSelected, and only while context lives; onClosed runs when
// the dialog has closed in any way.
void showCustomTimePicker(QWidget* context, const QString& title, int minuteInterval, QTime initialTime,
                          std::function<void(QTime)> onTimeSelected, std::function<void()> onClosed = {});

} // namespace orv
