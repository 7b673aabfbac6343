#pragma once

#include <optional>

#include <QByteArray>
#include <QString>

namespace orv {

// The assignment of a key set to a room it opens. The wire's tenant id is
// not kept: requests carry the active tenant.
struct RoomKeyModel {
    qint64 raumschluesselId = 0;
    qint64 raumId = 0; // the events module's room id
    qint64 schluesselId = 0;
    QString raumschluesselBem = {};
    std::optional<QByteArray> ts = {}; // the server's row version
    qint64 raumschluesselDelete = 0;
};

} // namespace orv
