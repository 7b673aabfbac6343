#pragma once

#include <optional>

#include <QDate>
#include <QDateTime>
#include <QString>

#include "core/utils/callback.h"

class QWidget;

namespace orv {

class AppClock;

// A chosen period: midnights of its first and last day in the application zone.
struct PickedDateRange {
    QDateTime start;
    QDateTime end;
};

struct DatePickerOptions {
    std::optional<QDate> initial{}; // none: today
    std::optional<QDate> firstDay{};
    std::optional<QDate> lastDay{};
    const AppClock* clock = nullptr;
};

// A day in a dialog: the calendar opens on the initial day moved into the
// bounds. A click on a day answers it; "Abbrechen", Escape and a click
// outside answer none. done runs once, and never after context is gone.
void showDatePickerDialog(QWidget* context, const DatePickerOptions& options,
                          Callback<std::optional<QDateTime>> done);

struct DateRangePickerOptions {
    QString helpText{};
    std::optional<QDate> initialStart{};
    std::optional<QDate> initialEnd{};
    std::optional<QDate> firstDay{};
    std::optional<QDate> lastDay{};
    const AppClock* clock = nullptr;
};

// A period in a dialog, with a help text above the calendar. "OK" is
// enabled once both ends are chosen and answers the period.
void showDateRangePickerDialog(QWidget* context, const DateRangePickerOptions& options,
                               Callback<std::optional<PickedDateRange>> done);

} // namespace orv
