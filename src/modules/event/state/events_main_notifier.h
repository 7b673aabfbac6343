#pragma once

#include <QList>
#include <QSet>

#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "modules/event/models/appointment_model.h"

namespace orv {

class AppScope;
class AppointmentNotifier;
class RoomNotifier;

// What the module's main area shows; every state holds calendar.
enum class EventsMainView { calendar, list };

// The calendar's filter and the appointments that pass it.
struct EventsMainState {
    EventsMainView view = EventsMainView::calendar;
    // In the order of the tenant's appointment list.
    QList<AppointmentModel> appointments;
    // The rooms of the filter, without repeats.
    QList<int> selectedRoomIds;
    // No room filter: every appointment of the tenant passes.
    bool showAllTenantAppointments = false;
};

// The calendar filter of one tenant. It follows every change of the
// tenant's appointment list (loading, saving, pushes) with the filter it
// has; the drawer sets the filter with the load operations. Its first state
// arrives a turn of the event loop after it is made; until then the load
// operations do nothing.
class EventsMainNotifier : public AsyncNotifier<EventsMainState> {
public:
    EventsMainNotifier(AppointmentNotifier& appointments, RoomNotifier& rooms);

    // Every appointment of the tenant; the filter holds all current rooms.
    void loadAppointmentsFromSelectedTenant();
    // The appointments of these rooms (a repeated id counts once).
    void loadAppointmentsFromSelectedRooms(const QList<int>& roomIds);
    // The appointments of the address's rooms; none when it has no rooms.
    void loadAppointmentsFromSelectedAddress(int addressId);
    void loadAppointmentsFromSelectedRoom(int roomId);

protected:
    void settled() override;

private:
    void refilter();
    void publish(QList<int> roomIds, bool showAll);
    QList<AppointmentModel> filtered(bool showAll);
    // Applies the list's last change to the filtered entries; false when
    // only going through the whole list will do.
    bool applyLastChange(QList<AppointmentModel>& shown);

    AppointmentNotifier& m_appointments;
    RoomNotifier& m_rooms;
    // selectedRoomIds as a set, for the filter's lookups.
    QSet<int> m_roomSet;
    // Where each filtered entry stands in the tenant's list, ascending
    // (with a room filter only).
    QList<qsizetype> m_positions;
    // False once a change of the list went by unapplied.
    bool m_positionsValid = true;
};

// By tenant id, for the scope's life.
extern const Family<EventsMainNotifier, int> eventsMainProvider;

} // namespace orv
