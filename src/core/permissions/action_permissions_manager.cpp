/*
 * Decides access by looking for a bit shared between a tenant's mask and the masks of a named
 * action. load builds the name lookup and loadTenantPermissions the tenant masks; neither needs
 * the other to run first, but checkPermission gives 0 until both have a matching entry. Each of
 * the two emits changed() on every outcome, so listeners can ask again.
 */
#include "core/permissions/action_permissions_manager.h"

#include "core/scope/app_scope.h"

namespace orv {

void ActionPermissionsManager::load(QList<ProfileActionDto> catalogue) {
    m_catalogue = std::move(catalogue);
    m_byName.clear();
    m_byName.reserve(m_catalogue.size());
    for (const ProfileActionDto& action : m_catalogue) {
        const QString key = normalizedName(action.profileactionSys);
        if (key.isEmpty() || m_byName.contains(key))
            continue;
        m_byName.insert(key, Grant{SparseMask::of(action.profileactionPermissionMaskRead),
                                   SparseMask::of(action.profileactionPermissionMaskWrite)});
    }
    emit changed();
}

Status ActionPermissionsManager::loadTenantPermissions(const QMap<int, QString>& tenantMaskTexts) {
    // Decoded into a local map first, so the member is replaced only by a complete set.
    QHash<int, PermissionMask> masks;
    masks.reserve(tenantMaskTexts.size());
    for (auto it = tenantMaskTexts.cbegin(); it != tenantMaskTexts.cend(); ++it) {
        Result<PermissionMask> mask = PermissionMask::fromCompressedBase64(it.value());
        if (!mask) {
            // One unreadable text drops the earlier masks as well: every tenant then has level 0
            // instead of outdated rights.
            m_tenantMasks.clear();
            emit changed();
            return Status::fail(QStringLiteral("Aktionsrechte von Mandant %1 nicht lesbar: %2")
                                    .arg(it.key())
                                    .arg(mask.errorMessage()));
        }
        masks.insert(it.key(), std::move(mask).value());
    }
    m_tenantMasks = std::move(masks);
    emit changed();
    return Status::ok({});
}

// The bytes 00 00 04 become the single pair (2, 4).
ActionPermissionsManager::SparseMask ActionPermissionsManager::SparseMask::of(const PermissionMask& mask) {
    SparseMask sparse;
    const QByteArray& bytes = mask.bytes();
    for (qsizetype i = 0; i < bytes.size(); ++i) {
        if (bytes[i] != '\0')
            sparse.bytes.append({i, quint8(bytes[i])});
    }
    return sparse;
}

bool ActionPermissionsManager::SparseMask::intersects(const PermissionMask& mask) const {
    const QByteArray& tenant = mask.bytes();
    for (const auto& [index, value] : bytes) {
        // Masks drop their trailing zero bytes, so an index past the tenant's end stands for a
        // zero byte and cannot match.
        if (index < tenant.size() && (quint8(tenant[index]) & value) != 0)
            return true;
    }
    return false;
}

int ActionPermissionsManager::checkPermission(const QString& actionName, int tenantId) const {
    const auto mask = m_tenantMasks.constFind(tenantId);
    if (mask == m_tenantMasks.cend())
        return 0;
    const auto grant = m_byName.constFind(normalizedName(actionName));
    if (grant == m_byName.cend())
        return 0;
    // Write is tested first, so an action granted only for writing still gives 2, without needing
    // a read bit.
    if (grant->write.intersects(*mask))
        return 2;
    if (grant->read.intersects(*mask))
        return 1;
    return 0;
}

const Provider<ActionPermissionsManager> actionPermissionsManagerProvider{
    QStringLiteral("actionPermissionsManagerProvider"),
    [](AppScope&) { return std::make_unique<ActionPermissionsManager>(); }};

} // namespace orv
