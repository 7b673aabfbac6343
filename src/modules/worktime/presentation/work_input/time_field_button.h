#pragma once

#include <functional>

#include <QAbstractButton>
#include <QString>

#include "core/time/time_of_day.h"

namespace orv {

// A read-only time field that is one tap target: the label floats above
// the border, the time sits inside in the locale's short format, a clock
// icon at the end. A tap asks the owner to open a picker.
class TimeFieldButton : public QAbstractButton {
    Q_OBJECT

public:
    TimeFieldButton(const QString& label, TimeOfDay time, QWidget* parent = nullptr);

    QString label() const { return m_label; }
    TimeOfDay time() const { return m_time; }
    // The time as shown: the locale's short time format.
    QString valueText() const;
    void setTime(TimeOfDay time);
    void setLabel(const QString& label);

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString m_label;
    TimeOfDay m_time;
};

// The time field of the work and time-off forms: calls onTap when clicked,
// and only while enabled.
TimeFieldButton* buildTimeFieldButton(QWidget* context, const QString& label, bool enabled,
                                      std::function<void()> onTap, TimeOfDay time);

} // namespace orv
