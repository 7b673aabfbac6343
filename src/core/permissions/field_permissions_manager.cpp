/*
 * Decodes the field masks of each tenant from the token's claim texts and announces the result
 * with changed(), also after a failure.
 */
#include "core/permissions/field_permissions_manager.h"

#include "core/logging/app_logger.h"
#include "core/scope/app_scope.h"

namespace orv {

// Emits no changed(), since no state changes.
void FieldPermissionsManager::load(const QList<ProfileFieldDto>&) {}

void FieldPermissionsManager::loadTenantPermissions(const QMap<int, QString>& tenantMaskTexts) {
    m_tenantMasks.clear();
    for (auto it = tenantMaskTexts.cbegin(); it != tenantMaskTexts.cend(); ++it) {
        Result<PermissionMask> mask = PermissionMask::fromCompressedBase64(it.value());
        if (!mask) {
            AppLogger::error(
                QStringLiteral("[%1][loadTenantPermissions] Fehler beim Laden der Feldrechte")
                    .arg(QLatin1String(name)),
                {.source = QLatin1String(name),
                 .error = mask.errorMessage(),
                 .data = {{QStringLiteral("tenantPermissionsCount"), int(tenantMaskTexts.size())}}});
            // The map runs in ascending tenant order, so the masks kept are those of the lower
            // ids: with 3, 5 and 9 and a bad text for 5, only 3 has one.
            break;
        }
        m_tenantMasks.insert(it.key(), std::move(mask).value());
    }
    emit changed();
}

const Provider<FieldPermissionsManager> fieldPermissionsManagerProvider{
    QStringLiteral("fieldPermissionsManagerProvider"),
    [](AppScope&) { return std::make_unique<FieldPermissionsManager>(); }};

} // namespace orv
