/*
 * Builds the day and the period dialog around a SuperMonthCalendar and passes the choice on
 * through the dialog's handle. The day dialog closes on the calendar's dayPicked signal, while the
 * period dialog waits for its OK button and then reads both ends from the calendar's model. Both
 * share the dialog look and the cancel button.
 */
#include "shared/controls/calendar/widgets/date_picker_dialogs.h"

#include <QBoxLayout>
#include <QLabel>
#include <QPushButton>

#include "core/time/app_time.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

// Both pickers get their dialog here, which keeps their look the same.
AppDialog* newPickerDialog(QWidget* context) {
    return new AppDialog(context, AppDialog::Params{AppDialog::Look::compact, std::nullopt, true, false});
}

template <class T> QPushButton* cancelButton(const AppDialogHandle<T>& handle) {
    QPushButton* cancel = makeDialogButton(DialogTexts::cancel(), ButtonKind::text);
    // The handle is captured by copy, as the reference passed in need not outlive the setup.
    // dismiss ends the dialog without a day or period.
    QObject::connect(cancel, &QPushButton::clicked, [handle] { handle.dismiss(); });
    return cancel;
}

} // namespace

void showDatePickerDialog(QWidget* context, const DatePickerOptions& options,
                          Callback<std::optional<QDateTime>> done) {
    auto* dialog = newPickerDialog(context);
    // Opens on the initial day (or today) moved into the bounds, marked.
    MonthCalendarModel bounds;
    // This model serves just for its clamp; the calendar has a model of its own and gets the same
    // bounds below.
    bounds.setBounds(options.firstDay, options.lastDay);
    // With no initial day, today being 20 June and the last day 31 May, the calendar opens on 31
    // May.
    const QDate initial =
        bounds.clamp(options.initial.value_or(AppTime::now(AppClock::orCurrent(options.clock)).date()));
    auto* calendar = new SuperMonthCalendar({.firstDay = options.firstDay,
                                             .lastDay = options.lastDay,
                                             .selected = initial,
                                             .clock = options.clock});
    dialog->setBody(calendar);
    dialog->setInitialFocus(calendar);
    openDialogForAnswer<QDateTime>(
        dialog, context,
        [calendar](const AppDialogHandle<QDateTime>& handle) {
            // The initial day is set without a signal, so opening the dialog does not answer it.
            // dayPicked comes after a click or key the model accepted, hence the day lies within
            // the bounds.
            QObject::connect(calendar, &SuperMonthCalendar::dayPicked, calendar,
                             [handle](const QDateTime& day) { handle.close(day); });
            return QList<QAbstractButton*>{cancelButton(handle)};
        },
        std::move(done));
}

void showDateRangePickerDialog(QWidget* context, const DateRangePickerOptions& options,
                               Callback<std::optional<PickedDateRange>> done) {
    auto* dialog = newPickerDialog(context);
    auto* body = new QWidget;
    auto* layout = new QVBoxLayout(body);
    layout->setContentsMargins(8, 8, 8, 0);
    if (!options.helpText.isEmpty())
        layout->addWidget(makeDialogMessage(options.helpText));
    // An initial end without a start is left out, since a range is built from its start. The start
    // goes in as an invalid date when none is given, which the calendar treats as nothing chosen.
    auto* calendar =
        new SuperMonthCalendar({.mode = MonthCalendarMode::range,
                                .firstDay = options.firstDay,
                                .lastDay = options.lastDay,
                                .rangeStart = options.initialStart.value_or(QDate()),
                                .rangeEnd = options.initialStart ? options.initialEnd : std::nullopt,
                                .clock = options.clock},
                               body);
    layout->addWidget(calendar);
    dialog->setBody(body);
    dialog->setInitialFocus(calendar);
    openDialogForAnswer<PickedDateRange>(
        dialog, context,
        [calendar](const AppDialogHandle<PickedDateRange>& handle) {
            QPushButton* ok = makeDialogButton(DialogTexts::ok(), ButtonKind::filled);
            // Reads the model rather than the signals' arguments, so one function serves the
            // opening state and both signals.
            const auto update = [calendar, ok] {
                ok->setEnabled(calendar->model().rangeStart().isValid() &&
                               calendar->model().rangeEnd().has_value());
            };
            // The calendar emits nothing for its initial range, so the button has to be set once
            // by hand: it starts enabled when both ends were given.
            update();
            // A click after a finished range starts a new one and removes the end, so this signal
            // has to disable the button again.
            QObject::connect(calendar, &SuperMonthCalendar::rangeStartPicked, ok, update);
            QObject::connect(calendar, &SuperMonthCalendar::rangePicked, ok, update);
            QObject::connect(ok, &QPushButton::clicked, [calendar, handle] {
                const MonthCalendarModel& model = calendar->model();
                // The end is an optional and is dereferenced below, so both ends are checked here
                // too, whatever the button's state.
                if (model.rangeStart().isValid() && model.rangeEnd())
                    handle.close(PickedDateRange{MonthCalendarModel::midnight(model.rangeStart()),
                                                 MonthCalendarModel::midnight(*model.rangeEnd())});
            });
            return QList<QAbstractButton*>{cancelButton(handle), ok};
        },
        std::move(done));
}

} // namespace orv
