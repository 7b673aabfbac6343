#pragma once

#include <QList>
#include <QMap>
#include <QString>

#include "core/models/txt_model.h"
#include "features/person_search/models/family_model.h"
#include "modules/member/models/resolved_view_field_model.h"

namespace orv {

// The person page's key: the person and the tenant of the route.
struct MembersMainKey {
    int bwKeyId = 0;
    int tenantId = 0;

    friend bool operator==(const MembersMainKey&, const MembersMainKey&) = default;
    friend bool operator<(const MembersMainKey& a, const MembersMainKey& b) {
        if (a.tenantId != b.tenantId)
            return a.tenantId < b.tenantId;
        return a.bwKeyId < b.bwKeyId;
    }
};

// A combo field's fieldSys to the tenant's texts of that kind.
using TxtMap = QMap<QString, QList<TxtModel>>;

// Everything the person page shows: the household with its stored values,
// the member whose person fields are shown, the status and gender texts,
// the selection lists of the shown combo fields and the visible cells of
// the form layout in the server's order. Equal when every member is equal,
// lists element by element in order.
struct MembersMainState {
    FamilyModel family;
    HouseholdMemberModel selectedHouseholdMember;
    QList<TxtModel> genders;    // empty when they could not be read
    QList<TxtModel> hhbwStates; // empty when they could not be read
    TxtMap txtMap;              // a list that could not be read has no entry
    QList<ResolvedViewFieldModel> resolvedViewFields;

    MembersMainState withSelectedHouseholdMember(const HouseholdMemberModel& member) const {
        MembersMainState next = *this;
        next.selectedHouseholdMember = member;
        return next;
    }

    friend bool operator==(const MembersMainState&, const MembersMainState&) = default;
};

} // namespace orv
