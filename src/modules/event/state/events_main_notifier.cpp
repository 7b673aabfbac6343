#include "modules/event/state/events_main_notifier.h"

#include "core/scope/app_scope.h"
#include "modules/event/state/event_lists.h"

namespace orv {

EventsMainNotifier::EventsMainNotifier(AppointmentNotifier& appointments, RoomNotifier& rooms)
    : AsyncNotifier<EventsMainState>([](QObject* context, Callback<Result<EventsMainState>> done) {
          // Completes at once, but not inside the call: as any asynchronous
          // first state does.
          postToUi(context, [done] { done(Result<EventsMainState>::ok(EventsMainState{})); });
      }),
      m_appointments(appointments), m_rooms(rooms) {
    // Not for the current list: the filter starts empty.
    QObject::connect(&m_appointments, &StateHolder::changed, this, &EventsMainNotifier::refilter);
}

QList<AppointmentModel> EventsMainNotifier::filtered(bool showAll) const {
    const QList<AppointmentModel>& all = m_appointments.state();
    // The whole list is shared, not copied.
    if (showAll)
        return all;
    QList<AppointmentModel> out;
    if (m_roomSet.isEmpty())
        return out;
    for (const AppointmentModel& a : all) {
        if (m_roomSet.contains(a.roomId))
            out.append(a);
    }
    return out;
}

void EventsMainNotifier::refilter() {
    if (!state().hasValue())
        return;
    EventsMainState next = state().value();
    next.view = EventsMainView::calendar;
    next.appointments = filtered(next.showAllTenantAppointments);
    setState(AsyncValue<EventsMainState>::data(std::move(next)));
}

void EventsMainNotifier::publish(QList<int> roomIds, bool showAll) {
    m_roomSet = QSet<int>(roomIds.cbegin(), roomIds.cend());
    EventsMainState next;
    next.selectedRoomIds = std::move(roomIds);
    next.showAllTenantAppointments = showAll;
    next.appointments = filtered(showAll);
    setState(AsyncValue<EventsMainState>::data(std::move(next)));
}

namespace {

// The ids in order, each once.
QList<int> distinct(const QList<int>& ids) {
    QList<int> out;
    out.reserve(ids.size());
    QSet<int> seen;
    seen.reserve(ids.size());
    for (int id : ids) {
        if (!seen.contains(id)) {
            seen.insert(id);
            out.append(id);
        }
    }
    return out;
}

} // namespace

void EventsMainNotifier::loadAppointmentsFromSelectedTenant() {
    if (!state().hasValue())
        return;
    QList<int> ids;
    for (const RoomModel& room : m_rooms.state())
        ids.append(room.id);
    publish(distinct(ids), true);
}

void EventsMainNotifier::loadAppointmentsFromSelectedRooms(const QList<int>& roomIds) {
    if (!state().hasValue())
        return;
    publish(distinct(roomIds), false);
}

void EventsMainNotifier::loadAppointmentsFromSelectedAddress(int addressId) {
    if (!state().hasValue())
        return;
    QList<int> ids;
    for (const RoomModel& room : m_rooms.state()) {
        if (room.adrId == addressId)
            ids.append(room.id);
    }
    loadAppointmentsFromSelectedRooms(ids);
}

void EventsMainNotifier::loadAppointmentsFromSelectedRoom(int roomId) {
    loadAppointmentsFromSelectedRooms({roomId});
}

const Family<EventsMainNotifier, int> eventsMainProvider{
    QStringLiteral("eventsMainProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<EventsMainNotifier>(scope.read(appointmentNotifierProvider, tenantId),
                                                    scope.read(roomNotifierProvider, tenantId));
    }};

} // namespace orv
