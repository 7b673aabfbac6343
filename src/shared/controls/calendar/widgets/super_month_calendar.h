#pragma once

#include <optional>

#include <QDateTime>
#include <QLocale>
#include <QWidget>

#include "shared/controls/calendar/month_calendar_model.h"

class QToolButton;

namespace orv {

class AppClock;

// A painted month calendar: a left-aligned month title with arrows, the
// weekday names from Monday in the current language and six weeks of days;
// in months mode the twelve months of a year. Days outside the bounds and
// the whole calendar while disabled take no clicks. Today comes from the
// clock, as a day in the application zone. Every pick is reported as
// midnight in the application zone.
class SuperMonthCalendar : public QWidget {
    Q_OBJECT

public:
    struct Params {
        MonthCalendarMode mode = MonthCalendarMode::day;
        std::optional<QLocale> locale{}; // none: the language of the UI
        std::optional<QDate> firstDay{};
        std::optional<QDate> lastDay{};
        QDate selected{}; // day and months modes
        QDate rangeStart{};
        std::optional<QDate> rangeEnd{};
        QDate page{}; // the page shown first; invalid: the selection's, else today's
        const AppClock* clock = nullptr;
    };

    explicit SuperMonthCalendar(Params params, QWidget* parent = nullptr);

    const MonthCalendarModel& model() const { return m_model; }
    QDate today() const;
    QString titleText() const;
    QStringList weekdayLabels() const;
    // Where a day (day modes) or a month of the shown year (months mode) is drawn.
    QRect dayRect(QDate day) const;
    QRect monthRect(int month) const;
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }

    QSize sizeHint() const override;

signals:
    void dayPicked(const QDateTime& day);
    void rangeStartPicked(const QDateTime& start);
    void rangePicked(const QDateTime& start, const QDateTime& end);
    void monthPicked(const QDateTime& firstDay);
    void pageChanged();

protected:
    void paintEvent(QPaintEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QLocale locale() const;
    QRect gridRect() const;
    void paintDays(QPainter& p);
    void paintMonths(QPainter& p);
    void clickOn(QDate day);
    void movePage(int step);
    void moveFocus(int days);
    void updateArrows();

    MonthCalendarModel m_model;
    std::optional<QLocale> m_locale;
    const AppClock* m_clock;
    QDate m_focus;
    QToolButton* m_previous;
    QToolButton* m_next;
};

} // namespace orv
