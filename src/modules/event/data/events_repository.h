#pragma once

#include <compare>

#include <QList>
#include <QObject>
#include <QString>

#include "communicator.pb.h"
#include "core/grpc/repo_result.h"
#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "modules/event/models/address_model.h"
#include "modules/event/models/appointment_model.h"
#include "modules/event/models/room_model.h"
#include "modules/event/models/room_overlay_model.h"

namespace orv {

class GrpcGatewayService;

// The events module's only way to the server. Keeps no state of its own,
// so calls may overlap. Every operation delivers one RepoResult: the
// records, the server's error as it came, or (logged) its fixed German
// failure text.
class EventsRepository {
public:
    explicit EventsRepository(GrpcGatewayService& gateway) : m_gateway(gateway) {}

    // A tenant's whole lists. A stream that fails part-way gives no list.
    void queryStreamAddresses(int tenantId, QObject* context, Callback<RepoResult<QList<AddressModel>>> done);
    void queryStreamRooms(int tenantId, QObject* context, Callback<RepoResult<QList<RoomModel>>> done);
    void queryStreamRoomOverlays(int tenantId, QObject* context,
                                 Callback<RepoResult<QList<RoomOverlayModel>>> done);
    void queryStreamAppointments(int tenantId, QObject* context,
                                 Callback<RepoResult<QList<AppointmentModel>>> done);

    // The web link of an appointment's detail page. Unlike the others it
    // logs nothing of its own: a failed call or an answer that does not
    // decode comes back as a failure with that failure's text.
    void queryAppointmentDetailLink(int tenantId, int appointmentId, QObject* context,
                                    Callback<RepoResult<QString>> done);

    // Add, change or delete; the answer is the record as the server holds
    // it, and only an answer that carries it counts as a success (a delete
    // too).
    void commandAppointment(int tenantId, const AppointmentModel& appointment,
                            communicator::ProtoOperation operation, QObject* context,
                            Callback<RepoResult<AppointmentModel>> done);
    void commandRoomOverlay(int tenantId, const RoomOverlayModel& overlay,
                            communicator::ProtoOperation operation, QObject* context,
                            Callback<RepoResult<RoomOverlayModel>> done);

private:
    GrpcGatewayService& m_gateway;
};

// The scope's events repository over the scope's gateway.
extern const Provider<EventsRepository> eventsRepositoryProvider;

// The key of an appointment's detail link.
struct AppointmentDetailLinkKey {
    int appointmentId = 0;
    int tenantId = 0;
    friend auto operator<=>(const AppointmentDetailLinkKey&, const AppointmentDetailLinkKey&) = default;
};

// The detail link of one appointment; its error is the text of the
// server's error when there is one (even an empty one). Watch it: it goes
// when its last watcher does.
using AppointmentDetailLinkNotifier = AsyncNotifier<QString>;
extern const Family<AppointmentDetailLinkNotifier, AppointmentDetailLinkKey> appointmentDetailLinkProvider;

} // namespace orv
