/*
 * Turns the events module's reads and writes into gateway calls and the answers into models. The
 * four list reads go through streamList and the two writes through command, so those methods
 * supply little more than an action, a message type, a mapper and their German texts. The detail
 * link query builds its own call and sorts out the outcomes itself. The providers at the end put
 * the repository on the scope's gateway and wrap the link query in a notifier for an appointment
 * and tenant. Results arrive through the done callback, not as return values.
 */
#include "modules/event/data/events_repository.h"

#include "core/grpc/grpc_gateway_service.h"
#include "core/grpc/grpc_providers.h"
#include "core/repository/repo_operation.h"
#include "core/scope/app_scope.h"
#include "event.pb.h"
#include "modules/event/mappers/events_mapper.h"
#include "wire/any_codec.h"

namespace orv {

namespace {

// What distinguishes one streamed list query from the others.
struct StreamSpec {
    communicator::ProtoAction action;
    // Read as Latin-1 and put into both texts: "Rooms" gives the source
    // "EventsRepository/queryStreamRooms()" and the message "Failed stream Rooms".
    const char* name; // "Appointments": the log message and the source tag
    QString failureText;
};

// Proto is both the request type and the type of the streamed records. The request is a
// default-constructed message, so it carries no filter; the tenant id travels beside it as an
// argument of its own.
template <class Proto, class Model>
void streamList(GrpcGatewayService& gateway, const StreamSpec& spec, int tenantId, Model (*map)(const Proto&),
                QObject* context, Callback<RepoResult<QList<Model>>> done) {
    const QString name = QString::fromLatin1(spec.name);
    RepoOperation op{.source = QStringLiteral("EventsRepository/queryStream%1()").arg(name),
                     .startMessage = {},
                     .errorMessage = QStringLiteral("Failed stream %1").arg(name),
                     .failureText = spec.failureText,
                     .data = {{QStringLiteral("tenantId"), tenantId}}};
    // Callers pass spec as a temporary that ends with their statement. Its name and failure text
    // have been copied into op by now, so an answer that comes later does not depend on it.
    queryStreamList<Proto, Model>(gateway, std::move(op), queryOf(spec.action, Proto()), tenantId, map,
                                  context, std::move(done));
}

// The record goes out and comes back as the same Proto type, and map reads the answer. There are
// two user texts: noDataText for an answer without a usable record, failureText for the operation
// as a whole.
template <class Proto, class Model>
void command(GrpcGatewayService& gateway, communicator::ProtoAction action, const char* name, int tenantId,
             const Proto& payload, communicator::ProtoOperation operation, const QString& noDataText,
             const QString& failureText, Model (*map)(const Proto&), QObject* context,
             Callback<RepoResult<Model>> done) {
    // The operation is logged by its enum name instead of its number, which tells an add from a
    // delete under the same source. Protobuf gives an empty name for a value the enum does not
    // define.
    RepoOperation op{.source = QStringLiteral("EventsRepository/command%1()").arg(QLatin1String(name)),
                     .startMessage = {},
                     .errorMessage = QStringLiteral("Failed command %1").arg(QLatin1String(name)),
                     .failureText = failureText,
                     .data = {{QStringLiteral("tenantId"), tenantId},
                              {QStringLiteral("operation"),
                               QString::fromStdString(communicator::ProtoOperation_Name(operation))}}};
    commandRecord<Proto, Model>(gateway, std::move(op), commandOf(action, operation, payload), tenantId,
                                noDataText, map, context, std::move(done));
}

} // namespace

void EventsRepository::queryStreamAddresses(int tenantId, QObject* context,
                                            Callback<RepoResult<QList<AddressModel>>> done) {
    streamList<event::ProtoAddress, AddressModel>(
        m_gateway,
        {communicator::EVT_QUERY_STREAM_ADDRESSES, "Addresses",
         QStringLiteral("Die Adressen konnten nicht geladen werden.")},
        tenantId, &EventsMapper::mapAddress, context, std::move(done));
}

void EventsRepository::queryStreamRooms(int tenantId, QObject* context,
                                        Callback<RepoResult<QList<RoomModel>>> done) {
    streamList<event::ProtoRoom, RoomModel>(m_gateway,
                                            {communicator::EVT_QUERY_STREAM_ROOMS, "Rooms",
                                             QStringLiteral("Die Räume konnten nicht geladen werden.")},
                                            tenantId, &EventsMapper::mapRoom, context, std::move(done));
}

void EventsRepository::queryStreamRoomOverlays(int tenantId, QObject* context,
                                               Callback<RepoResult<QList<RoomOverlayModel>>> done) {
    streamList<event::ProtoRoomOverlay, RoomOverlayModel>(
        m_gateway,
        {communicator::EVT_QUERY_STREAM_ROOM_OVERLAYS, "RoomOverlays",
         QStringLiteral("Die Raumüberlagerungen konnten nicht geladen werden.")},
        tenantId, &EventsMapper::mapRoomOverlay, context, std::move(done));
}

void EventsRepository::queryStreamAppointments(int tenantId, QObject* context,
                                               Callback<RepoResult<QList<AppointmentModel>>> done) {
    streamList<event::ProtoAppointment, AppointmentModel>(
        m_gateway,
        {communicator::EVT_QUERY_STREAM_APPOINTMENTS, "Appointments",
         QStringLiteral("Die Termine konnten nicht geladen werden.")},
        tenantId, &EventsMapper::mapProtoToAppointment, context, std::move(done));
}

// The request is an appointment message with just the id set, and the answer is unpacked into the
// same message type, of which only the link is read.
void EventsRepository::queryAppointmentDetailLink(int tenantId, int appointmentId, QObject* context,
                                                  Callback<RepoResult<QString>> done) {
    using R = RepoResult<QString>;
    event::ProtoAppointment request;
    request.set_id(appointmentId);
    // Unlike the other reads, a local failure is not logged here and comes
    // with its own text.
    callGateway<QString, communicator::ProtoQuery>(
        m_gateway, queryOf(communicator::EVT_QUERY_APPOINTMENT_DETAIL_LINK, request), tenantId, context,
        [](const GatewayOutcome<communicator::ProtoQuery>& answer) {
            // The order matters: value() is read only after both the server error and the local
            // failure are ruled out. A server error keeps its own form through repoErrorOf, while
            // a local failure passes on its message and cause.
            if (answer.isServerError())
                return R::failure(repoErrorOf(answer.serverError()));
            if (answer.isFailure())
                return R::failureMessage(answer.failure().message, answer.failure().cause);
            event::ProtoAppointment appointment;
            // unpackInto hands back an error text when decoding fails and nothing when it works,
            // so this branch is the failure.
            if (const auto error = wire::unpackInto(answer.value().data(), appointment))
                return R::failureMessage(QString::fromStdString(*error));
            // An unset protobuf string reads as empty, so a missing link and an empty one both end
            // here. A success therefore carries a non-empty link.
            if (appointment.detail_link().empty())
                return R::failureMessage(QStringLiteral("Missing appointment detail link"));
            return R::success(QString::fromStdString(appointment.detail_link()));
        },
        std::move(done));
}

void EventsRepository::commandAppointment(int tenantId, const AppointmentModel& appointment,
                                          communicator::ProtoOperation operation, QObject* context,
                                          Callback<RepoResult<AppointmentModel>> done) {
    // The whole appointment is mapped and sent whatever the operation is, a delete included. The
    // answer goes through the same mapper as the streamed list, so both yield records of the same
    // form.
    command<event::ProtoAppointment, AppointmentModel>(
        m_gateway, communicator::EVT_COMMAND_APPOINTMENT, "Appointment", tenantId,
        EventsMapper::mapAppointmentToProto(appointment), operation,
        QStringLiteral("Keine gültigen Termindaten vom Server erhalten."),
        QStringLiteral("Der Termin konnte nicht verarbeitet werden."), &EventsMapper::mapProtoToAppointment,
        context, std::move(done));
}

void EventsRepository::commandRoomOverlay(int tenantId, const RoomOverlayModel& overlay,
                                          communicator::ProtoOperation operation, QObject* context,
                                          Callback<RepoResult<RoomOverlayModel>> done) {
    // The answer's mapper is the one queryStreamRoomOverlays uses, so a change to it affects the
    // list and the command alike.
    command<event::ProtoRoomOverlay, RoomOverlayModel>(
        m_gateway, communicator::EVT_COMMAND_ROOM_OVERLAY, "RoomOverlay", tenantId,
        EventsMapper::mapRoomOverlayToProto(overlay), operation,
        QStringLiteral("Keine gültigen Raum-Overlay-Daten vom Server erhalten."),
        QStringLiteral("Das Raum-Overlay konnte nicht verarbeitet werden."), &EventsMapper::mapRoomOverlay,
        context, std::move(done));
}

const Provider<EventsRepository> eventsRepositoryProvider{
    QStringLiteral("eventsRepositoryProvider"),
    [](AppScope& scope) { return std::make_unique<EventsRepository>(scope.read(grpcGatewayProvider)); }};

// The key compares both ids, so appointment 5 of tenant 1 and appointment 5 of tenant 2 are
// different entries.
const Family<AppointmentDetailLinkNotifier, AppointmentDetailLinkKey> appointmentDetailLinkProvider{
    QStringLiteral("appointmentDetailLinkProvider"),
    [](AppScope& scope, const AppointmentDetailLinkKey& key) {
        EventsRepository& repository = scope.read(eventsRepositoryProvider);
        // The key is copied because the loader can run after this factory has returned, when the
        // reference parameter may no longer be valid. The repository is held by reference and has
        // to outlive the notifier.
        return std::make_unique<AppointmentDetailLinkNotifier>(
            [&repository, key](QObject* context, Callback<Result<QString>> done) {
                repository.queryAppointmentDetailLink(
                    key.tenantId, key.appointmentId, context, [done](RepoResult<QString> result) {
                        // A success without data is not enough: it falls through to the failure
                        // below, where the English text is the fallback.
                        if (result.isSuccess() && result.data()) {
                            done(Result<QString>::ok(*result.data()));
                            return;
                        }
                        done(Result<QString>::fail(
                            result.failureOr(QStringLiteral("Unable to load appointment detail link"))));
                    });
            });
    }};

} // namespace orv
