#include "modules/event/state/event_lists.h"

#include "core/scope/app_scope.h"

namespace orv {

namespace {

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
