#pragma once

#include <functional>

#include <QDateTime>
#include <QString>
#include <QWidget>

#include "core/time/app_clock.h"

class QLabel;
class QToolButton;

namespace orv {

class AppLocalizations;

// The date texts of the working-time tabs, in the application zone and the
// language of the given texts.
namespace WorktimeDateTexts {

// "Heute" and the numeric date on today, else weekday, day, month name and
// year: "Heute, 13.12.2026", "Sonntag, 13. Dezember 2026".
QString dayWithToday(const QDateTime& date, const AppLocalizations& l10n, const AppClock* clock = nullptr);
// "Woche 08.12 - 14.12.2025": Monday to Sunday of the date's week.
QString week(const QDateTime& date, const AppLocalizations& l10n);
// The numeric date ("yMd"), as dialog titles show it.
QString numericDate(const QDateTime& date, const AppLocalizations& l10n);
// The abbreviated weekday ("E").
QString shortWeekday(const QDateTime& date, const AppLocalizations& l10n);
QString today(const AppLocalizations& l10n);

} // namespace WorktimeDateTexts

// A row of a left arrow, a calendar icon with a label and a right arrow
// spread over the full width. It holds no state: the arrows call the
// owner's handlers, and on the day and week navigators a double click on
// the label calls the go-to-today handler.
class DateNavigatorBase : public QWidget {
    Q_OBJECT

public:
    QString labelText() const;
    QToolButton* previousButton() const { return m_previous; }
    QToolButton* nextButton() const { return m_next; }
    // The icon and the label.
    QWidget* middle() const { return m_middle; }

protected:
    DateNavigatorBase(std::function<void()> onPrevious, std::function<void()> onNext,
                      std::function<void()> onToday, QWidget* parent);
    // Sets the label now and after every change of language or theme.
    void follow(std::function<QString()> label);

    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    std::function<void()> m_onToday;
    QToolButton* m_previous;
    QToolButton* m_next;
    QWidget* m_middle;
    QLabel* m_icon;
    QLabel* m_label;
};

class DayDateNavigatorWidget : public DateNavigatorBase {
    Q_OBJECT

public:
    // clock: where "today" comes from (null: the process-wide clock).
    DayDateNavigatorWidget(const QDateTime& date, std::function<void()> onPreviousDay,
                           std::function<void()> onNextDay, std::function<void()> onToday,
                           QWidget* parent = nullptr, const AppClock* clock = nullptr);
};

class WeekDateNavigatorWidget : public DateNavigatorBase {
    Q_OBJECT

public:
    // date: any day of the week to show.
    WeekDateNavigatorWidget(const QDateTime& date, std::function<void()> onPreviousWeek,
                            std::function<void()> onNextWeek, std::function<void()> onToday,
                            QWidget* parent = nullptr);
};

// The year's number; the label does not react.
class YearDateNavigatorWidget : public DateNavigatorBase {
    Q_OBJECT

public:
    YearDateNavigatorWidget(const QDateTime& date, std::function<void()> onPreviousYear,
                            std::function<void()> onNextYear, QWidget* parent = nullptr);
};

} // namespace orv
