#pragma once

#include <QList>
#include <QString>

#include "core/models/txt_model.h"
#include "core/utils/color_super_utils.h"
#include "features/person_search/models/family_model.h"

namespace orv {

// What the persons list shows of one household member.
struct PersonListEntry {
    HouseholdMemberModel member;
    QString firstPart;  // field 1
    QString secondPart; // field 2
    QString icon;       // Material glyph name
    Argb statusColor = 0;
    bool selected = false;

    // The two name parts joined by one blank.
    QString name() const;

    // One entry per member, in the given order: name parts, icon by birth
    // date and gender (ages counted from currentYear), status colour by the
    // status text of the member's stateId; every member whose person key
    // equals selectedKey is selected.
    static QList<PersonListEntry> of(const QList<HouseholdMemberModel>& members,
                                     const QList<DataModel>& values, const QList<TxtModel>& genders,
                                     const QList<TxtModel>& states, int selectedKey, int currentYear);
};

} // namespace orv
