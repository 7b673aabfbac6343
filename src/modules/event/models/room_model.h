#pragma once

#include <optional>

#include <QString>

namespace orv {

// One room of an address.
struct RoomModel {
    int id = 0;
    QString name;
    bool www = false;
    int txtIdRoomtype = 0;
    int tenantId = 0;
    int adrId = 0; // the address that holds the room
    int userId = 0;
    QString requestColor;     // hex colour of request bookings
    QString reservationColor; // of reservation bookings; the room's colour in the drawer
    std::optional<double> leaseRentalChargesIntern;
    std::optional<double> leaseRentalChargesExtern;
    QString textRoomType;
    // The editor's room list holds a room once per booking kind; these mark
    // the reservation entry. Records from the server carry false and 0.
    bool isReservation = false;
    int txtIdAppointmentTyp = 0;

    friend bool operator==(const RoomModel&, const RoomModel&) = default;
};

} // namespace orv
