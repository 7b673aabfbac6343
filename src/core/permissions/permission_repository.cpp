/*
 * Fetches the action and field catalogues along one shared path. Both public methods only choose
 * the address, the refusal text and the entry type; fetch then takes the stored token, sends the
 * request and turns the answer into a list or a failure. Nothing is kept between calls.
 */
#include "core/permissions/permission_repository.h"

#include "core/auth/auth_repository.h"
#include "core/scope/app_scope.h"

namespace orv {

PermissionRepository::PermissionRepository(AuthRepository& auth, QObject* parent)
    : QObject(parent), m_auth(auth) {}

// Can be defined here, outside the header, because it is private and instantiated only by the two
// methods below.
template <class Dto>
void PermissionRepository::fetch(const char* path, const char* refusedText, QObject* context,
                                 Callback<Result<QList<Dto>>> done) {
    using R = Result<QList<Dto>>;
    // The stored token as it is: whoever asks for the catalogues has just
    // made sure it is valid.
    const std::optional<QString> token = m_auth.getAccessToken();
    if (!token || token->isEmpty()) {
        // Goes through deliver instead of calling done directly, so that done does not run before
        // the fetch call has returned.
        deliver<R>(context, std::move(done), R::fail(QString::fromUtf8(noTokenText)));
        return;
    }
    // The handler captures the refusal text and done but not this, so it does not touch the
    // repository. The text is kept as a bare pointer, which suits the string constants passed in.
    m_auth.http().getJson(QLatin1String(path), *token, context,
                          [refusedText, done = std::move(done)](AuthHttpAnswer answer) {
                              if (answer.failed()) {
                                  done(R::fail(answer.exception));
                                  return;
                              }
                              // Tested after the transport failure, which has no useful status.
                              // Only 200 counts as success, and any other status travels on as the
                              // failure's code.
                              if (answer.status != 200) {
                                  done(R::fail(QString::fromUtf8(refusedText), answer.status));
                                  return;
                              }
                              R list = Dto::listFromResponse(answer.body);
                              if (!list) {
                                  done(R::fail(QStringLiteral("FormatException: ") + list.errorMessage()));
                                  return;
                              }
                              done(std::move(list));
                          });
}

void PermissionRepository::fetchActionPermissions(QObject* context,
                                                  Callback<Result<QList<ProfileActionDto>>> done) {
    fetch<ProfileActionDto>(actionPermissionsPath, actionPermissionsFailedText, context, std::move(done));
}

void PermissionRepository::fetchFieldPermissions(QObject* context,
                                                 Callback<Result<QList<ProfileFieldDto>>> done) {
    fetch<ProfileFieldDto>(fieldPermissionsPath, fieldPermissionsFailedText, context, std::move(done));
}

const Provider<PermissionRepository> permissionRepositoryProvider{
    QStringLiteral("permissionRepositoryProvider"), [](AppScope& scope) {
        // The repository keeps a reference to the sign-in client, which must outlive it.
        return std::make_unique<PermissionRepository>(scope.read(authRepositoryProvider));
    }};

} // namespace orv
