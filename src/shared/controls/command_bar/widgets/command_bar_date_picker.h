#pragma once

#include <QDate>
#include <QList>
#include <QLocale>
#include <QWidget>

class QCalendarWidget;
class QGridLayout;
class QLabel;

namespace orv {

class CommandBarButton;

// The picker of a date-picker action. It chooses a day on a month page, or
// in month mode a month on a year page; arrows page back and forth, and it
// never switches between the two. It opens on the page of the selected
// date, which it marks.
class CommandBarDatePicker : public QWidget {
    Q_OBJECT

public:
    CommandBarDatePicker(QDate selected, bool monthMode, const QLocale& locale, QWidget* parent = nullptr);

    bool isMonthMode() const { return m_monthMode; }
    // The day page; null in month mode.
    QCalendarWidget* calendar() const { return m_calendar; }
    // Month mode: the year shown and its twelve month buttons.
    int shownYear() const { return m_year; }
    QList<CommandBarButton*> monthButtons() const { return m_months; }

    QSize sizeHint() const override;

signals:
    // The first day chosen (the first of the month in month mode).
    void datePicked(QDate date);

private:
    void buildMonthPage(QDate selected);
    void showYear(int year);
    void pick(QDate date);

    bool m_monthMode;
    bool m_picked = false;
    QDate m_selected;
    int m_year = 0;
    QCalendarWidget* m_calendar = nullptr;
    QLabel* m_yearLabel = nullptr;
    QGridLayout* m_monthGrid = nullptr;
    QList<CommandBarButton*> m_months;
    QLocale m_locale;
};

} // namespace orv
