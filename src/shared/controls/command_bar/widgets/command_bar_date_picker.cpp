/*
 * Wraps a month calendar in a small panel and turns its first valid pick, of a day or of a month,
 * into a single datePicked signal.
 */
#include "shared/controls/command_bar/widgets/command_bar_date_picker.h"

#include <QBoxLayout>

#include "shared/controls/calendar/widgets/super_month_calendar.h"

namespace orv {

namespace {

constexpr int kPickerSize = 300;

} // namespace

CommandBarDatePicker::CommandBarDatePicker(QDate selected, bool monthMode, const QLocale& locale,
                                           QWidget* parent)
    : QWidget(parent), m_monthMode(monthMode),
      m_calendar(
          new SuperMonthCalendar({.mode = monthMode ? MonthCalendarMode::months : MonthCalendarMode::day,
                                  .locale = locale,
                                  .selected = selected},
                                 this)) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(8, 8, 8, 8);
    layout->addWidget(m_calendar);
    connect(m_calendar, &SuperMonthCalendar::dayPicked, this, &CommandBarDatePicker::pick);
    connect(m_calendar, &SuperMonthCalendar::monthPicked, this, &CommandBarDatePicker::pick);
}

void CommandBarDatePicker::pick(const QDateTime& day) {
    // An invalid day leaves m_picked unset, so a later valid pick still counts.
    if (m_picked || !day.isValid())
        return;
    // Set before the signal goes out, so that a receiver that causes another pick while handling
    // it does not get a second datePicked.
    m_picked = true;
    emit datePicked(day.date());
}

QSize CommandBarDatePicker::sizeHint() const {
    return QSize(kPickerSize, kPickerSize);
}

} // namespace orv
