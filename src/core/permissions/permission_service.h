#pragma once

#include <optional>

#include <QJsonValue>
#include <QList>
#include <QMap>
#include <QObject>
#include <QString>

#include "core/permissions/access_token_verifier.h"
#include "core/permissions/profile_dtos.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

class ActionPermissionsManager;
class FieldPermissionsManager;
class PermissionRepository;

// Reads the user's tenants, permissions, id and name from the access token
// (after verifying it) and fills the permission managers. No token
// material ever goes into a log line.
class PermissionService : public QObject {
    Q_OBJECT

public:
    static constexpr const char* actionClaimPrefix = "ApplicationActionPermission_";
    static constexpr const char* fieldClaimPrefix = "FieldPermission_";

    // repository: where the catalogues come from; null when only the
    // token is read.
    PermissionService(AccessTokenVerifier verifier, ActionPermissionsManager& actions,
                      FieldPermissionsManager& fields, PermissionRepository* repository = nullptr,
                      QObject* parent = nullptr);

    // Whether the token verifies; a token that is not genuine fails with
    // AccessTokenVerifier::notGenuine. Logs nothing.
    Status verifyToken(const QString& accessToken) const;

    // Tenants with an action claim, ascending; none when the token does not
    // verify.
    QList<int> getPermittedTenantIds(const QString& accessToken) const;
    // "unique_name", else "sub"; empty when there is none.
    QString getOwnerUserName(const QString& accessToken) const;
    // "nameid", else "sub", as a decimal text or an integer; 0 when none.
    int getOwnerUserId(const QString& accessToken) const;

    // The texts of the claims named prefix + tenant id, by tenant. A claim
    // whose tail is not an integer is skipped; a token that does not verify
    // or a matching claim that is not a text gives nothing at all (logged).
    QMap<int, QString> extractClaims(const QString& accessToken, const QString& prefix) const;

    // Fills both managers from the fetched catalogues and the token's mask
    // claims. Fails when an action mask does not decode; field masks that
    // do not decode are only logged.
    Status loadPermissions(const QString& accessToken, QList<ProfileActionDto> actionCatalogue,
                           const QList<ProfileFieldDto>& fieldCatalogue);

    // Downloads the action catalogue, then the field catalogue, and fills
    // both managers with them and the token's masks. Fails with the first
    // download failure or an action mask that does not decode. A caller
    // whose context goes away before the catalogues arrive has given up:
    // its load fills nothing, so a slow answer for an old token never
    // overwrites newer permissions.
    void loadAllPermissionsFromToken(const QString& accessToken, QObject* context, Callback<Status> done);

private:
    // The first present of two claims of a verified token; none (logged)
    // when the token does not verify.
    std::optional<QJsonValue> ownerClaim(const QString& accessToken, const char* name, const char* fallback,
                                         const QString& failureLog) const;

    AccessTokenVerifier m_verifier;
    ActionPermissionsManager& m_actions;
    FieldPermissionsManager& m_fields;
    PermissionRepository* m_repository;
};

// Verifies with the build's tokenVerificationKey (AppConfig); downloads
// through permissionRepositoryProvider.
extern const Provider<PermissionService> permissionServiceProvider;

} // namespace orv
