#pragma once

#include <optional>

#include <QList>
#include <QString>

namespace orv {

// One entry of an overlay: a whole address with all its rooms when adrId
// is not 0, else the single room roomId.
struct RoomOverlayItemModel {
    int id = 0;
    int roomOverlayId = 0;
    int tenantId = 0;
    int adrId = 0;
    int roomId = 0;

    friend bool operator==(const RoomOverlayItemModel&, const RoomOverlayItemModel&) = default;
};

// A named set of addresses and rooms the calendar can be filtered by.
struct RoomOverlayModel {
    int id = 0;
    QString name;
    int tenantId = 0;
    QList<RoomOverlayItemModel> items; // in the server's order

    // The items given, and the name when one is given; id and tenant kept.
    RoomOverlayModel copyWith(QList<RoomOverlayItemModel> newItems,
                              std::optional<QString> newName = std::nullopt) const {
        RoomOverlayModel copy = *this;
        copy.items = std::move(newItems);
        if (newName)
            copy.name = std::move(*newName);
        return copy;
    }

    friend bool operator==(const RoomOverlayModel&, const RoomOverlayModel&) = default;
};

} // namespace orv
