#pragma once

#include <QString>

namespace orv {

// A room offered when a key set is assigned to rooms.
struct KeyRoomOptionModel {
    qint64 id = 0;
    QString label = {};
    qint64 buildingId = 0; // the address the room belongs to
};

// An address (building) whose rooms can be assigned.
struct KeyBuildingOptionModel {
    qint64 id = 0;
    QString label = {};
};

} // namespace orv
