/*
 * Keeps the appointment list's room ids and last-change note in step with the list, and defines
 * the per-tenant providers. Each hook must update m_roomIds at the same index as the entry, since
 * followers read the two side by side.
 */
#include "modules/event/state/event_lists.h"

#include "core/scope/app_scope.h"

namespace orv {

void AppointmentNotifier::listReplaced(const QList<AppointmentModel>& list) {
    m_change = {Change::whole};
    m_roomIds.clear();
    m_roomIds.reserve(list.size());
    for (const AppointmentModel& a : list)
        m_roomIds.append(a.roomId);
}

// With room ids 4 and 7, moving entry 1 to room 9 notes replaced, index 1, previous room 7, and
// leaves 4 and 9. The old room must be read before it is overwritten.
void AppointmentNotifier::entryReplaced(qsizetype index, const AppointmentModel& record) {
    // An id that stands twice replaces several entries: a whole change.
    m_change = m_change.kind == Change::none ? Change{Change::replaced, index, m_roomIds[index]}
                                             : Change{Change::whole};
    m_roomIds[index] = record.roomId;
}

void AppointmentNotifier::entryAppended(const AppointmentModel& record) {
    // The size before the append is the new entry's index.
    m_change = {Change::appended, m_roomIds.size()};
    m_roomIds.append(record.roomId);
}

namespace {

// The tenant id selects the holder and is not handed to it.
template <class T> std::unique_ptr<T> make(AppScope&, const int&) {
    return std::make_unique<T>();
}

} // namespace

const Family<AppointmentNotifier, int> appointmentNotifierProvider{
    QStringLiteral("appointmentNotifierProvider"), &make<AppointmentNotifier>};
const Family<RoomNotifier, int> roomNotifierProvider{QStringLiteral("roomNotifierProvider"),
                                                     &make<RoomNotifier>};
const Family<AddressNotifier, int> addressNotifierProvider{QStringLiteral("addressNotifierProvider"),
                                                           &make<AddressNotifier>};
const Family<RoomOverlayNotifier, int> roomOverlayNotifierProvider{
    QStringLiteral("roomOverlayNotifierProvider"), &make<RoomOverlayNotifier>};
const Family<EventsTreeviewController, int> eventsDrawerTreeViewControllerProvider{
    QStringLiteral("eventsDrawerTreeViewControllerProvider"), &make<EventsTreeviewController>};

} // namespace orv
