#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include "core/permissions/permission_mask.h"
#include "core/permissions/profile_dtos.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"

namespace orv {

// The field masks per tenant. Nothing in the client consults them yet.
class FieldPermissionsManager : public StateHolder {
    Q_OBJECT

public:
    using StateHolder::StateHolder;

    static constexpr const char* name = "FieldPermissionsManager";

    // Takes the field catalogue and keeps nothing of it.
    void load(const QList<ProfileFieldDto>& catalogue);
    // Empties the masks and decodes each text; a text that does not decode
    // is logged and ends the decoding (the masks read so far stay).
    void loadTenantPermissions(const QMap<int, QString>& tenantMaskTexts);

    const QHash<int, PermissionMask>& tenantMasks() const { return m_tenantMasks; }

private:
    QHash<int, PermissionMask> m_tenantMasks;
};

extern const Provider<FieldPermissionsManager> fieldPermissionsManagerProvider;

} // namespace orv
