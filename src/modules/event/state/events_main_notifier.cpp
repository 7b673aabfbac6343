/*
 * Keeps the list of appointments one tenant's calendar shows, either the whole list or those of
 * chosen rooms. The load methods turn a choice into room ids and hand them to publish, which
 * filters from scratch; a change in the appointment list goes through refilter, which patches the
 * shown list where it can. For that, m_positions holds the index in the full list of each
 * appointment shown under a room filter, in ascending order and in step with the shown list.
 * m_positionsValid turns false when a change was missed, which forces a full filter.
 */
#include "modules/event/state/events_main_notifier.h"

#include <algorithm>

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

// Rebuilds m_positions along with the list. For appointments in rooms 4, 9, 4, 7 and the filter
// {4, 7} they become 0, 2, 3. When showing all they stay empty, as refilter does not patch in that
// case.
QList<AppointmentModel> EventsMainNotifier::filtered(bool showAll) {
    m_positions.clear();
    m_positionsValid = true;
    const QList<AppointmentModel>& all = m_appointments.state();
    // The whole list is shared, not copied.
    if (showAll)
        return all;
    QList<AppointmentModel> out;
    if (m_roomSet.isEmpty())
        return out;
    // Runs parallel to the appointment list: entry i is the room of appointment i.
    const QList<int>& rooms = m_appointments.roomIds();
    for (qsizetype i = 0; i < rooms.size(); ++i) {
        if (m_roomSet.contains(rooms[i])) {
            out.append(all[i]);
            m_positions.append(i);
        }
    }
    return out;
}

// Returns false when the list has to be filtered anew. It handles just the latest change, so it
// must see each one; after a missed one m_positionsValid keeps it from patching.
bool EventsMainNotifier::applyLastChange(QList<AppointmentModel>& shown) {
    using Change = AppointmentNotifier::Change;
    if (!m_positionsValid)
        return false;
    const Change& change = m_appointments.lastChange();
    const QList<AppointmentModel>& all = m_appointments.state();
    switch (change.kind) {
    case Change::none:
        return true;
    case Change::whole:
        return false;
    case Change::appended:
        if (m_roomSet.contains(all[change.index].roomId)) {
            shown.append(all[change.index]);
            // An appended entry has the highest index, so adding it at the end keeps the positions
            // sorted for the search below.
            m_positions.append(change.index);
        }
        return true;
    case Change::replaced: {
        const bool was = m_roomSet.contains(change.previousRoomId);
        const bool is = m_roomSet.contains(all[change.index].roomId);
        // The slot the entry has or would get. With positions 0, 2, 3, a change that brings entry
        // 1 into the filter finds slot 1 and gives 0, 1, 2, 3; one that takes entry 2 out also
        // finds slot 1 and leaves 0, 3.
        const qsizetype at =
            std::lower_bound(m_positions.cbegin(), m_positions.cend(), change.index) - m_positions.cbegin();
        if (was && is) {
            shown[at] = all[change.index];
        } else if (was) {
            shown.removeAt(at);
            m_positions.removeAt(at);
        } else if (is) {
            shown.insert(at, all[change.index]);
            m_positions.insert(at, change.index);
        }
        return true;
    }
    }
    return false;
}

void EventsMainNotifier::settled() {
    // A (re)started holder shows nothing and filters for no room.
    m_roomSet.clear();
    m_positions.clear();
    // Valid although empty: no room is filtered for, so no position is missing.
    m_positionsValid = true;
}

void EventsMainNotifier::refilter() {
    if (!state().hasValue()) {
        // This change is not applied to the positions, so the next refilter cannot build on them.
        m_positionsValid = false;
        return;
    }
    // Taken out rather than copied: a filtered list no reader shares is
    // then changed in place, a push costs one entry and not the filter.
    EventsMainState next = takeState().takeValue();
    // A changed list also brings the view back to the calendar, while the chosen rooms and the
    // show-all flag carry over.
    next.view = EventsMainView::calendar;
    // Showing all takes the shared list directly, without a patch.
    if (next.showAllTenantAppointments || !applyLastChange(next.appointments))
        next.appointments = filtered(next.showAllTenantAppointments);
    setState(AsyncValue<EventsMainState>::data(std::move(next)));
}

void EventsMainNotifier::publish(QList<int> roomIds, bool showAll) {
    // Set before filtered() reads it, and before roomIds is moved into the state.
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
    // The ids are only recorded as the selection; showing all does not filter by them.
    publish(distinct(ids), true);
}

void EventsMainNotifier::loadAppointmentsFromSelectedRooms(const QList<int>& roomIds) {
    if (!state().hasValue())
        return;
    publish(distinct(roomIds), false);
}

// An address without rooms gives an empty filter and so an empty calendar.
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
