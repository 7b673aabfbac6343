#pragma once

#include <QString>

namespace orv {

// A tenant the signed-in user may work in.
struct TenantModel {
    int id = 0;
    QString name;

    friend bool operator==(const TenantModel&, const TenantModel&) = default;
};

} // namespace orv
