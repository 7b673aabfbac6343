#pragma once

#include <QList>
#include <QMap>

#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/enabled_modules.h"
#include "support/gzip.h"

namespace orv::test {

// Loads a catalogue with one read and one write bit per module key
// (dashboard 0/1, personendaten 2/3, raumverwaltung 4/5,
// dokumentverwaltung 6/7, ovtime 8/9, schluesselverwaltung 10/11) and gives
// each tenant a mask with the listed bits, packed as the token carries it.
// False when the masks did not load. Header-only: the support library
// links no client code.
inline bool grantModuleBits(ActionPermissionsManager& permissions,
                            const QMap<int, QList<int>>& bitsByTenant) {
    QList<ProfileActionDto> catalogue;
    int bit = 0;
    for (const QString& key : ModuleKeys::all) {
        catalogue.append({key, PermissionMask::fromBits({bit}), PermissionMask::fromBits({bit + 1})});
        bit += 2;
    }
    permissions.load(catalogue);
    QMap<int, QString> claims;
    for (auto it = bitsByTenant.begin(); it != bitsByTenant.end(); ++it) {
        QByteArray raw(2, '\0');
        for (int b : it.value())
            raw[b / 8] = char(raw[b / 8] | (1 << (b % 8)));
        claims.insert(it.key(), QString::fromLatin1(gzip(raw).toBase64()));
    }
    return permissions.loadTenantPermissions(claims).isOk();
}

} // namespace orv::test
