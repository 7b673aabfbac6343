#pragma once

#include <QString>

namespace orv {

// A site that holds rooms.
struct AddressModel {
    int id = 0;
    int tenantId = 0;
    QString name;

    friend bool operator==(const AddressModel&, const AddressModel&) = default;
};

} // namespace orv
