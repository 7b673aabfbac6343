#pragma once

#include <QDateTime>
#include <QList>
#include <QString>

#include "member.pb.h"

namespace orv {

// One movement (birth, death, entry, move …) of a person.
struct MemberMovementModel {
    QString displayName;
    member::ProtoMemberMovementType type = member::MEMBER_MOVEMENT_TYPE_UNSPECIFIED;
    QDateTime date;

    friend bool operator==(const MemberMovementModel&, const MemberMovementModel&) = default;
};

// The movements of one kind in the asked period; count is the server's.
struct MemberMovementGroupModel {
    member::ProtoMemberMovementType type = member::MEMBER_MOVEMENT_TYPE_UNSPECIFIED;
    int count = 0;
    QList<MemberMovementModel> items;

    friend bool operator==(const MemberMovementGroupModel&, const MemberMovementGroupModel&) = default;
};

} // namespace orv
