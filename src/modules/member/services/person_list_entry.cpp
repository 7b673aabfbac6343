/*
 * Builds the rows of the persons list by joining each household member with the loaded lists. The
 * member's person key finds its field values, and its stateId finds the status text; the icon and
 * colour helpers turn these into what is shown.
 */
#include "modules/member/services/person_list_entry.h"

#include "modules/member/services/person_field_generator.h"
#include "modules/member/services/person_gender_helper.h"
#include "modules/member/services/person_icon_helper.h"
#include "modules/member/services/person_state_helper.h"

namespace orv {

QString PersonListEntry::name() const {
    return firstPart + u' ' + secondPart;
}

QList<PersonListEntry> PersonListEntry::of(const QList<HouseholdMemberModel>& members,
                                           const QList<DataModel>& values, const QList<TxtModel>& genders,
                                           const QList<TxtModel>& states, int selectedKey, int currentYear) {
    using F = PersonFieldGenerator;
    QList<PersonListEntry> out;
    out.reserve(members.size());
    for (const HouseholdMemberModel& m : members) {
        const int k = m.keyIdBw;
        PersonListEntry e;
        e.member = m;
        e.firstPart = F::getFieldValue(values, F::nameFirstPart, k);
        e.secondPart = F::getFieldValue(values, F::nameSecondPart, k);
        // The gender field's value is resolved through the gender texts first, because the icon
        // needs the enum and not the stored text.
        const PersonGenderHelper gender = personGenderOf(F::getFieldValue(values, F::gender, k), genders);
        e.icon =
            PersonIconHelper::getPersonIcon(F::getFieldValue(values, F::birthDate, k), gender, currentYear);
        // Stays empty when no text matches the stateId or the match has no txtSys, and getColor
        // then returns its other colour.
        QString statusSys;
        for (const TxtModel& t : states) {
            if (t.id == m.stateId) {
                statusSys = t.txtSys.value_or(QString());
                break;
            }
        }
        e.statusColor = PersonStateHelper::getColor(statusSys);
        e.selected = k == selectedKey;
        out.append(std::move(e));
    }
    return out;
}

} // namespace orv
