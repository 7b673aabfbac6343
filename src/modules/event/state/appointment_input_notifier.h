#pragma once

#include <optional>
#include <tuple>

#include <QDateTime>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/time/app_clock.h"
#include "core/time/time_of_day.h"
#include "core/utils/callback.h"
#include "modules/event/state/appointment_input_state.h"

namespace orv {

class EventsRepository;
class AppLocalizations;

// Which editor state: a stored appointment by id (the dates left absent,
// so it always maps to one holder), or a new one (id 0) with the period
// the user picked.
struct AppointmentInputKey {
    int appointmentId = 0;
    std::optional<QDateTime> endDate{};
    std::optional<QDateTime> startDate{};
    int tenantId = 0;

    friend bool operator==(const AppointmentInputKey&, const AppointmentInputKey&) = default;
    friend bool operator<(const AppointmentInputKey& a, const AppointmentInputKey& b) {
        return std::tie(a.tenantId, a.appointmentId, a.startDate, a.endDate) <
               std::tie(b.tenantId, b.appointmentId, b.startDate, b.endDate);
    }
};

// The appointment editor's values while it is open. Loads the tenant's
// appointment types and rooms and the stored appointment (from the cached
// list) or a new one's defaults, changes single fields as the user edits,
// and saves or deletes through the repository, updating the cached list
// once the server confirmed. While loading or failed, the updates do
// nothing.
//
// A failed load carries its cause (the calendar's, the texts' query's); it
// loads again from the start with the program's failed loads
// (RebuildsWhenFailed), while its failure stays until then.
class AppointmentInputNotifier : public Notifier<AsyncValue<AppointmentInputState>>,
                                 public RebuildsWhenFailed {
public:
    // clock: "now" of a new appointment without dates (null: the
    // process-wide clock). Starts loading at once.
    AppointmentInputNotifier(AppScope& scope, AppointmentInputKey key, const AppClock* clock = nullptr);

    const AppointmentInputKey& key() const { return m_key; }

    // Loads again from the start when the last outcome was a failure:
    // nothing typed is kept.
    void rebuildIfFailed() override;
    std::optional<FailureMark> lastFailure() const override { return state().failureMark(); }

    void updateAppointmentTitle(const QString& title);
    void updateAppointmentDescription(const QString& description);
    // Date updates keep the time of day, time updates the day; seconds go.
    void updateAppointmentStartDate(const QDateTime& date);
    void updateAppointmentStartTime(TimeOfDay time);
    void updateAppointmentEndDate(const QDateTime& date);
    void updateAppointmentEndTime(TimeOfDay time);
    void toggleAllDay(bool isAllDay);
    // Room, type and the entry's colour together; an unknown room or entry
    // fails the state.
    void updateSelectedRoom(int roomId, int txtAppointmentTyp);

    // true once the server stored it; the state then carries the stored id.
    // Failures go to the error bus.
    void saveAppointment(QObject* context, Callback<bool> done);
    // true once the server deleted it and it left the cached list.
    void deleteAppointment(QObject* context, Callback<bool> done);

private:
    void rebuild();
    void onMainStateChanged();
    void loadTexts(int generation);
    void finishBuild(int generation, int requestTyp, int reservationTyp);
    // Without a message the editor's own sentence says it all.
    void fail(const Failure& failure = {});
    template <class F> void updateValue(F change);
    const AppLocalizations& l10n() const;
    void showError(const QString& text);
    static void answerLater(QObject* context, Callback<bool> done, bool value);

    AppScope& m_scope;
    AppointmentInputKey m_key;
    const AppClock* m_clock;
    int m_tenantId = 0;
    EventsRepository* eventsRepository = nullptr;
    // Each build counts up; answers of an earlier one are dropped.
    int m_generation = 0;
    QMetaObject::Connection m_waitForMain;
};

// Keyed by the editor's argument; watch it from the editor and invalidate
// it when the editor closes, so nothing typed survives.
extern const Family<AppointmentInputNotifier, AppointmentInputKey> appointmentInputNotifierProvider;

} // namespace orv
