#pragma once

#include <QList>
#include <QString>

namespace orv {

// What the signed-in client knows about its user. Immutable: a switch of
// tenant makes a copy.
struct SessionModel {
    // 0 when the token names no user id.
    int userId = 0;
    // Empty when the token names no user.
    QString userName;
    // The permitted tenants, ascending, never empty.
    QList<int> tenantIds;
    // Always one of tenantIds.
    int activeTenantId = 0;

    SessionModel copyWith(int newActiveTenantId) const {
        SessionModel copy = *this;
        copy.activeTenantId = newActiveTenantId;
        return copy;
    }

    friend bool operator==(const SessionModel&, const SessionModel&) = default;
};

} // namespace orv
