#pragma once

#include <QList>
#include <QString>

namespace orv {

// The membership of one person in a household.
struct HouseholdMemberModel {
    int id = 0;
    int keyIdHh = 0; // household key
    int keyIdBw = 0; // person key
    int stateId = 0; // the person's status text

    friend bool operator==(const HouseholdMemberModel&, const HouseholdMemberModel&) = default;
};

// One field value of the household or of one of its persons.
struct DataModel {
    int id = 0;
    int keyId = 0;     // household key or person key
    bool isHh = false; // a household field
    int fieldId = 0;
    QString value; // "" when the server sent none

    friend bool operator==(const DataModel&, const DataModel&) = default;
};

// The household of one person, in the server's order.
struct FamilyModel {
    QList<HouseholdMemberModel> members;
    QList<DataModel> datas;

    friend bool operator==(const FamilyModel&, const FamilyModel&) = default;
};

} // namespace orv
