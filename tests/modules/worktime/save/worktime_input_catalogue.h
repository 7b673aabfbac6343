#pragma once

// The permission catalogue of the hour input that the working-time tests
// share.

#include <QJsonArray>
#include <QJsonObject>

#include "core/permissions/permission_mask.h"
#include "modules/worktime/state/worktime_authorizations.h"

namespace orv::test {

// Read and write bits of the four input actions: lunch 0/1, kilometres
// 2/3, from/to 4/5, hours 6/7.
inline QJsonArray worktimeInputCatalogue() {
    auto mask = [](int bit) {
        return QString::fromLatin1(PermissionMask::fromBits({bit}).bytes().toBase64());
    };
    QJsonArray catalogue;
    int bit = 0;
    for (const QString& key : {WorktimeActionKeys::lunch, WorktimeActionKeys::travelCosts,
                               WorktimeActionKeys::inputFromTo, WorktimeActionKeys::inputHours}) {
        catalogue.append(QJsonObject{{"profileactionSys", key},
                                     {"profileactionPermissionMaskRead", mask(bit)},
                                     {"profileactionPermissionMaskWrite", mask(bit + 1)}});
        bit += 2;
    }
    return catalogue;
}

} // namespace orv::test
