#pragma once

#include <QColor>
#include <QString>
#include <QWidget>

#include "core/time/app_instant.h"

class QFrame;
class QLabel;
class QVBoxLayout;

namespace orv {

// One ring of the card: a full track and an arc from the top, clockwise,
// for value (0..1). Its value and colour are readable for tests.
class MonitorRing : public QWidget {
    Q_OBJECT
    Q_PROPERTY(double value READ value)
    Q_PROPERTY(QColor color READ color)

public:
    MonitorRing(int diameter, int stroke, QWidget* parent = nullptr);

    double value() const { return m_value; }
    QColor color() const { return m_color; }
    void setLook(double value, const QColor& color, const QColor& track);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_stroke;
    double m_value = 0.0;
    QColor m_color;
    QColor m_track;
};

// The worked time of a day or week against its target: an outer ring for
// the progress, an inner ring for the balance in the status colour, a
// marker where the target is reached and the figures in the middle, with
// an optional footer below. Its own texts are German in every language.
class TimerMonitorCard : public QWidget {
    Q_OBJECT

public:
    enum class Status { minus, even, plus };

    // What the card shows for a worked time and a target.
    struct Figures {
        double progress = 0.0;
        double balance = 0.0;
        Status status = Status::even;
        QString statusText;
        QString workedText;
        QString differenceText;
    };
    static Figures figuresOf(AppDuration worked, AppDuration target);

    // The card takes the footer (may be null).
    TimerMonitorCard(AppDuration worked, AppDuration target, const QString& caption,
                     QWidget* footer = nullptr, QWidget* parent = nullptr);

    // New figures in the same widgets (what a ticking owner calls).
    void setDurations(AppDuration worked, AppDuration target);
    void setCaption(const QString& caption);

    AppDuration worked() const { return m_worked; }
    AppDuration target() const { return m_target; }
    QWidget* footer() const { return m_footer; }

private:
    void apply();

    AppDuration m_worked;
    AppDuration m_target;
    QFrame* m_panel;
    MonitorRing* m_progress;
    MonitorRing* m_balance;
    QWidget* m_marker;
    QLabel* m_caption;
    QLabel* m_actualCaption;
    QLabel* m_workedText;
    QLabel* m_statusText;
    QLabel* m_differenceText;
    QWidget* m_footer;
};

} // namespace orv
