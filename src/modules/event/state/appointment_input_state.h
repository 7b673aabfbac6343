#pragma once

#include <optional>

#include <QDateTime>
#include <QList>
#include <QString>

#include "core/utils/color_super_utils.h"
#include "modules/event/models/room_model.h"

namespace orv {

// What the appointment editor edits: one appointment's values as typed,
// and the room menu's entries (each room once as request and once as
// reservation, told apart by txtIdAppointmentTyp).
struct AppointmentInputState {
    int appointmentId = 0; // 0 while new
    QString title;         // as typed, not trimmed
    QDateTime startDate;
    QDateTime endDate;
    bool isAllDay = false;
    // Absent on a new appointment until the user types in the field.
    std::optional<QString> description;
    std::optional<Argb> color;
    // The stored series rule; carried along, never edited here.
    std::optional<QString> recurrenceRule;
    std::optional<int> selectedRoomId;
    QList<RoomModel> availableRooms;
    std::optional<int> txtAppointmentTyp;

    // The arguments of copyWith: a field left out keeps its value; the four
    // optional ones can also be set to absent ({std::nullopt} inside).
    // recurrenceRule and availableRooms are always carried over.
    struct Changes {
        std::optional<int> appointmentId{};
        std::optional<QString> title{};
        std::optional<QDateTime> startDate{};
        std::optional<QDateTime> endDate{};
        std::optional<bool> isAllDay{};
        std::optional<std::optional<QString>> description{};
        std::optional<std::optional<Argb>> color{};
        std::optional<std::optional<int>> selectedRoomId{};
        std::optional<std::optional<int>> txtAppointmentTyp{};
    };
    AppointmentInputState copyWith(const Changes& changes) const;

    // "AppointmentInputState(appointmentId: 0, title: …, …)", every field in
    // declaration order.
    QString toString() const;

    friend bool operator==(const AppointmentInputState&, const AppointmentInputState&) = default;
};

size_t qHash(const AppointmentInputState& state, size_t seed = 0);

} // namespace orv
