#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QDateTime>
#include <QPointer>

#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "modules/event/presentation/appointment_input/sections/appointment_input_content.h"
#include "modules/event/state/calendar_controller.h"
#include "shared/controls/command_bar/command_bar_controller_holder.h"
#include "shared/controls/command_bar/super_command_bar_controller.h"

class QWidget;

namespace orv {

class AppLocalizations;
class AppScope;

// The actions of the events main command bar, in bar order.
enum class EventContentCommandKey {
    newAppointmentButton,
    todayButton,
    prevButton,
    nextButton,
    calendarDatePicker,
    calendarModeDropdown
};

// The views the user chooses in the bar; the value is the dropdown item id.
enum class CalendarViewType { day = 0, week = 1, workWeek = 2, month = 3, agenda = 4 };

struct CalendarViewTypeLabel {
    static QString label(CalendarViewType type, const AppLocalizations& l10n);
};

CalendarViewKind calendarViewKindOf(CalendarViewType type);
std::optional<CalendarViewType> calendarViewTypeOf(std::optional<CalendarViewKind> view);

using EventsCommandBarController = SuperCommandBarController<EventContentCommandKey>;

// The tenant's calendar controller, made anew (changed() follows) when the
// language changes. Its listener keeps the bar's view dropdown and date
// picker in step, each after the current event.
class CalendarControllerHolder : public StateHolder {
    Q_OBJECT
public:
    CalendarControllerHolder(AppScope& scope, int tenantId);
    ~CalendarControllerHolder() override;

    CalendarController* controller() const { return m_controller.get(); }

private:
    void renew();
    void onPropertyChanged(CalendarController::Property property);

    AppScope& m_scope;
    int m_tenantId;
    std::unique_ptr<CalendarController> m_controller;
};

// The tenant's bar controller with its six actions, made anew (changed()
// follows) when the language changes.
class EventsCommandBarHolder : public TypedCommandBarControllerHolder<EventsCommandBarController> {
public:
    EventsCommandBarHolder(AppScope& scope, int tenantId);

    // The widget whose window new appointments open over; none: nothing opens.
    void setDialogContext(QWidget* context) { m_context = context; }

private:
    SuperCommandBarControllerBase* create() override;

    AppScope& m_scope;
    int m_tenantId;
    QPointer<QWidget> m_context;
};

// Opens the appointment editor from context: appointmentOpenerProvider
// over its window in the desktop dialog, appointmentPageOpenerProvider as
// the pushed full page of the other layouts (tests may put others in the
// scope).
struct AppointmentOpener {
    std::function<void(QWidget* context, AppointmentEditorArgs args)> open;
};

// The editor the way the scope's layout wants it: the dialog on the
// desktop, else the pushed page.
void openAppointmentEditor(AppScope& scope, QWidget* context, AppointmentEditorArgs args);

// The editor's arguments a pushed page's route carries.
AppointmentEditorArgs appointmentEditorArgsOf(const QMap<QString, QString>& params,
                                              const QMap<QString, QString>& query);

// Where a new appointment starts: the calendar's selected date-time, else
// its display date, else now, each read as wall-clock time in the
// application's zone.
QDateTime newAppointmentStart(const CalendarController& controller);

// Stores the date in the bar's date picker and writes its label for the view
// in the app's language.
void showPickerDate(AppScope& scope, EventsCommandBarController& bar, const QDateTime& date,
                    std::optional<CalendarViewKind> view);

extern const Family<CalendarControllerHolder, int> calendarControllerProvider;
extern const Family<EventsCommandBarHolder, int> eventsCommandBarControllerProvider;
extern const Provider<AppointmentOpener> appointmentOpenerProvider;
extern const Provider<AppointmentOpener> appointmentPageOpenerProvider;

// The six actions of the bar for a tenant, in key order.
QList<SuperCommandbarAction> loadInitialDataMainCommandBarActions(AppScope& scope,
                                                                  EventsCommandBarController& bar,
                                                                  int tenantId, const AppLocalizations& l10n,
                                                                  std::function<QWidget*()> context);

} // namespace orv
