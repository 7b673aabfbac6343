#pragma once

#include <QString>

namespace orv {

// A tenant as the documents tree lists it.
struct TenantInfo {
    int tenantId = 0;
    QString name; // empty when the server sent none
    bool isActive = false;

    friend bool operator==(const TenantInfo&, const TenantInfo&) = default;
};

} // namespace orv
