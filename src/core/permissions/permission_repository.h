#pragma once

#include <QList>
#include <QObject>

#include "core/permissions/profile_dtos.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

class AuthRepository;

// Downloads the permission catalogues from the sign-in server with the
// stored access token, through the sign-in client's own HTTP client (same
// server, same trust).
//
// done runs later on the UI thread, exactly once while context lives; a
// failure carries "Kein Token", the catalogue's own refusal text, the
// transport failure or why the body could not be read.
class PermissionRepository : public QObject {
    Q_OBJECT

public:
    static constexpr const char* actionPermissionsPath = "/api/Auth/get-all-application-action-permissions";
    static constexpr const char* fieldPermissionsPath = "/api/Auth/get-all-field-permissions";

    static constexpr const char* noTokenText = "Kein Token";
    static constexpr const char* actionPermissionsFailedText = "Fehler beim Laden der Action-Permissions";
    static constexpr const char* fieldPermissionsFailedText = "Fehler beim Laden der Field-Permissions";

    explicit PermissionRepository(AuthRepository& auth, QObject* parent = nullptr);

    void fetchActionPermissions(QObject* context, Callback<Result<QList<ProfileActionDto>>> done);
    void fetchFieldPermissions(QObject* context, Callback<Result<QList<ProfileFieldDto>>> done);

private:
    template <class Dto>
    void fetch(const char* path, const char* refusedText, QObject* context,
               Callback<Result<QList<Dto>>> done);

    AuthRepository& m_auth;
};

// On the scope's sign-in client (authRepositoryProvider).
extern const Provider<PermissionRepository> permissionRepositoryProvider;

} // namespace orv
