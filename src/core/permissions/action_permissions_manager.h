#pragma once

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>
#include <QVarLengthArray>

#include "core/permissions/permission_mask.h"
#include "core/permissions/profile_dtos.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "core/utils/result.h"

namespace orv {

// The action catalogue and the user's action mask per tenant; answers
// checkPermission for the whole client. Filled while the session is built;
// changed() follows every load.
class ActionPermissionsManager : public StateHolder {
    Q_OBJECT

public:
    using StateHolder::StateHolder;

    // Keeps the catalogue and builds the lookup by normalised name once
    // (the first entry of a name wins; entries without a name are left out).
    void load(QList<ProfileActionDto> catalogue);

    // Replaces the tenant masks by the decoded claim texts (base64 of gzip).
    // A text that does not decode fails the whole call and leaves no masks.
    Status loadTenantPermissions(const QMap<int, QString>& tenantMaskTexts);

    // 0 none, 1 read, 2 write. Blanks around the name and letter case do not
    // matter; an unknown action or a tenant without a mask has 0.
    int checkPermission(const QString& actionName, int tenantId) const;

    const QList<ProfileActionDto>& catalogue() const { return m_catalogue; }
    bool hasTenant(int tenantId) const { return m_tenantMasks.contains(tenantId); }

    static QString normalizedName(const QString& name) { return name.trimmed().toLower(); }

private:
    // A catalogue mask as its non-zero bytes: an action's masks hold a bit
    // or two, so testing one against a tenant mask costs the same whatever
    // the length of the catalogue's masks.
    struct SparseMask {
        QVarLengthArray<std::pair<qsizetype, quint8>, 2> bytes;

        static SparseMask of(const PermissionMask& mask);
        bool intersects(const PermissionMask& mask) const;
    };
    struct Grant {
        SparseMask read;
        SparseMask write;
    };

    QList<ProfileActionDto> m_catalogue;
    QHash<QString, Grant> m_byName;
    QHash<int, PermissionMask> m_tenantMasks;
};

extern const Provider<ActionPermissionsManager> actionPermissionsManagerProvider;

} // namespace orv
