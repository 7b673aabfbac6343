/*
 * Turns an access token into the user's rights and identity. Each method that reads a token
 * verifies it anew through m_verifier, and no claims are cached. loadAllPermissionsFromToken
 * downloads the action catalogue, then the field catalogue, and hands both with the token to
 * loadPermissions, which fills the action manager before the field manager. Problems with claims
 * are logged and give empty results, whereas verifyToken returns the reason to its caller.
 */
#include "core/permissions/permission_service.h"

#include <cmath>
#include <limits>

#include <QPointer>
#include <QRegularExpression>

#include "core/config/app_config.h"
#include "core/logging/app_logger.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/field_permissions_manager.h"
#include "core/permissions/permission_repository.h"
#include "core/scope/app_scope.h"
#include "core/utils/pending_callback.h"

namespace orv {

namespace {

const QString kSource = QStringLiteral("PermissionService");

// The pattern allows only digits after an optional sign, since toInt alone would also accept
// blanks around the number. Range is left to toInt: "+7" gives 7, "3000000000" gives nullopt.
std::optional<int> decimalInt(const QString& text) {
    static const QRegularExpression decimal(QStringLiteral("^[+-]?[0-9]+$"));
    if (!decimal.match(text).hasMatch())
        return std::nullopt;
    bool ok = false;
    const int value = text.toInt(&ok);
    return ok ? std::optional<int>(value) : std::nullopt;
}

// The first of the claims that is present and not null (JSON's "??").
QJsonValue firstPresent(const QJsonObject& payload, const char* name, const char* fallback) {
    // An empty string counts as present and does not lead to the fallback.
    const QJsonValue value = payload.value(QLatin1String(name));
    if (!value.isUndefined() && !value.isNull())
        return value;
    return payload.value(QLatin1String(fallback));
}

} // namespace

PermissionService::PermissionService(AccessTokenVerifier verifier, ActionPermissionsManager& actions,
                                     FieldPermissionsManager& fields, PermissionRepository* repository,
                                     QObject* parent)
    : QObject(parent), m_verifier(std::move(verifier)), m_actions(actions), m_fields(fields),
      m_repository(repository) {}

// Maps tenant ids to claim texts. A token that does not verify and one without matching claims
// both give an empty map; only the first is logged.
QMap<int, QString> PermissionService::extractClaims(const QString& accessToken, const QString& prefix) const {
    auto fail = [&prefix](const QString& why) {
        AppLogger::error(QStringLiteral("[PermissionService] JWT Claim Parsing fehlgeschlagen"),
                         {.source = kSource, .error = why, .data = {{QStringLiteral("prefix"), prefix}}});
        return QMap<int, QString>();
    };
    Result<QJsonObject> payload = m_verifier.verify(accessToken);
    if (!payload)
        return fail(payload.errorMessage());

    QMap<int, QString> claims;
    const QJsonObject& members = payload.value();
    for (auto it = members.begin(); it != members.end(); ++it) {
        const QString name = it.key();
        if (!name.startsWith(prefix))
            continue;
        // The tenant id is what follows the last underscore: a name ending in "_12" belongs to
        // tenant 12. A claim whose ending is not a number is passed over without failing the rest.
        const std::optional<int> tenantId = decimalInt(name.mid(name.lastIndexOf(QLatin1Char('_')) + 1));
        if (!tenantId)
            continue;
        // One claim of the wrong type discards those already collected, so a caller does not get
        // part of the tenants as if it were the full set.
        if (!it.value().isString())
            return fail(QStringLiteral("Claim \"%1\" ist kein Text").arg(name));
        // Endings such as "_7" and "_07" name the same tenant; the one visited later replaces the
        // other.
        claims.insert(*tenantId, it.value().toString());
    }
    return claims;
}

Status PermissionService::verifyToken(const QString& accessToken) const {
    Result<QJsonObject> payload = m_verifier.verify(accessToken);
    // Passes the verifier's failure on whole, so that its code stays available to the caller.
    return payload ? Status::ok({}) : Status::fail(payload.failure());
}

// The ids come in ascending order, as the map's keys. Only action claims count: a tenant with
// nothing but a field claim is not listed.
QList<int> PermissionService::getPermittedTenantIds(const QString& accessToken) const {
    return extractClaims(accessToken, QLatin1String(actionClaimPrefix)).keys();
}

// nullopt means that the token did not verify. A verified token lacking both claims gives an
// undefined value inside the optional, so callers must still test the type.
std::optional<QJsonValue> PermissionService::ownerClaim(const QString& accessToken, const char* name,
                                                        const char* fallback,
                                                        const QString& failureLog) const {
    Result<QJsonObject> payload = m_verifier.verify(accessToken);
    if (!payload) {
        AppLogger::error(failureLog, {.source = kSource, .error = payload.errorMessage()});
        return std::nullopt;
    }
    return firstPresent(payload.value(), name, fallback);
}

QString PermissionService::getOwnerUserName(const QString& accessToken) const {
    const std::optional<QJsonValue> name =
        ownerClaim(accessToken, "unique_name", "sub",
                   QStringLiteral("[PermissionService] Benutzer-Name konnte nicht aus Token gelesen werden"));
    return name && name->isString() ? name->toString() : QString();
}

// 0 stands for no usable id. The claim may be text or a JSON number: "42" and 42 both give 42,
// while 42.5 gives 0.
int PermissionService::getOwnerUserId(const QString& accessToken) const {
    const std::optional<QJsonValue> id =
        ownerClaim(accessToken, "nameid", "sub",
                   QStringLiteral("[PermissionService] Benutzer-ID konnte nicht aus Token gelesen werden"));
    if (!id)
        return 0;
    if (id->isString())
        return decimalInt(id->toString()).value_or(0);
    // The default 0.5 is not whole, so a value that is no number fails the floor test too. The
    // range is compared before the cast because converting a double outside int's range is
    // undefined.
    const double d = id->toDouble(0.5);
    if (id->isDouble() && d == std::floor(d) && d >= std::numeric_limits<int>::min() &&
        d <= std::numeric_limits<int>::max())
        return int(d);
    return 0;
}

// Both claim maps are read before either manager changes. An empty map clears the tenant masks and
// still counts as success, so a caller who needs to know whether the token holds must ask
// verifyToken.
Status PermissionService::loadPermissions(const QString& accessToken, QList<ProfileActionDto> actionCatalogue,
                                          const QList<ProfileFieldDto>& fieldCatalogue) {
    const QMap<int, QString> actionClaims = extractClaims(accessToken, QLatin1String(actionClaimPrefix));
    const QMap<int, QString> fieldClaims = extractClaims(accessToken, QLatin1String(fieldClaimPrefix));
    m_actions.load(std::move(actionCatalogue));
    // A bad action mask ends the load before the field manager is touched. A bad field mask, by
    // contrast, is only logged there and does not change the status returned.
    if (Status decoded = m_actions.loadTenantPermissions(actionClaims); !decoded)
        return decoded;
    m_fields.load(fieldCatalogue);
    m_fields.loadTenantPermissions(fieldClaims);
    return Status::ok({});
}

void PermissionService::loadAllPermissionsFromToken(const QString& accessToken, QObject* context,
                                                    Callback<Status> done) {
    // Delivered once, also when this service goes away with a download in flight.
    auto pending = PendingCallback<Status>::make(context, std::move(done),
                                                 Status::fail(QStringLiteral("Laden abgebrochen")));
    if (!m_repository) {
        pending->finish(Status::fail(QStringLiteral("Keine Berechtigungsquelle")));
        return;
    }
    // Becomes null when the caller's object is destroyed, which the handlers could not tell from
    // the raw pointer.
    const QPointer<QObject> caller(context);
    // The service is the context of both downloads because their handlers use its members; they
    // must not run once it is gone.
    m_repository->fetchActionPermissions(
        this, [this, caller, accessToken, pending](Result<QList<ProfileActionDto>> actions) {
            if (!actions) {
                pending->finish(Status::fail(actions.failure()));
                return;
            }
            // Started only after the action catalogue has arrived, so a failure there saves the
            // second request. The lambda is mutable so that the catalogue it holds can be moved on
            // instead of copied.
            m_repository->fetchFieldPermissions(
                this, [this, caller, accessToken, pending,
                       actions = std::move(actions).value()](Result<QList<ProfileFieldDto>> fields) mutable {
                    if (!fields) {
                        pending->finish(Status::fail(fields.failure()));
                        return;
                    }
                    // Without this test the managers would still be filled with the rights of a
                    // token whose requester has gone. A null context stops here as well.
                    if (!caller)
                        return; // nobody waits for these any more
                    pending->finish(loadPermissions(accessToken, std::move(actions), fields.value()));
                });
        });
}

const Provider<PermissionService> permissionServiceProvider{
    QStringLiteral("permissionServiceProvider"), [](AppScope& scope) {
        // The managers come from the same providers that other readers use, so what this service
        // loads is what they see. The repository is passed as a pointer because the constructor
        // also accepts none.
        return std::make_unique<PermissionService>(
            AccessTokenVerifier(AppConfig::instance().tokenVerificationKey.toUtf8()),
            scope.read(actionPermissionsManagerProvider), scope.read(fieldPermissionsManagerProvider),
            &scope.read(permissionRepositoryProvider));
    }};

} // namespace orv
