// The access token of the sign-in server: verified, then its claims and
// permission masks read. The first byte chooses between a token as it came
// (to reach the verifier's checks) and a payload that this target signs
// with the test key (to reach the claims behind the signature).

#include <QCryptographicHash>
#include <QMessageAuthenticationCode>

#include "core/permissions/access_token_verifier.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/field_permissions_manager.h"
#include "core/permissions/permission_mask.h"
#include "core/permissions/permission_service.h"
#include "core/time/app_clock.h"
#include "fuzz_support.h"

using namespace orv;

namespace {

const QByteArray kKey = QByteArray("0123456789abcdef").repeated(4);

QByteArray b64url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}

// The payload bytes as they are, so the JSON reader sees the fuzzer's text.
QString signedToken(const QByteArray& payload) {
    const QByteArray input = b64url(R"({"alg":"HS256","typ":"JWT"})") + '.' + b64url(payload);
    return QString::fromLatin1(
        input + '.' + b64url(QMessageAuthenticationCode::hash(input, kKey, QCryptographicHash::Sha256)));
}

void readMasks(const QMap<int, QString>& claims) {
    for (const QString& text : claims) {
        const Result<PermissionMask> mask = PermissionMask::fromCompressedBase64(text);
        if (mask && mask.value().bytes().size() > PermissionMask::maxBytes)
            fuzz::violated("a mask inflated beyond its limit");
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    if (size == 0)
        return 0;
    const QByteArray rest = fuzz::bytes(data + 1, size - 1);
    const QString token = data[0] % 2 ? signedToken(rest) : QString::fromLatin1(rest);

    static const ManualClock clock(QDateTime(QDate(2025, 3, 1), QTime(12, 0), Qt::UTC));
    ActionPermissionsManager actions;
    FieldPermissionsManager fields;
    PermissionService service(AccessTokenVerifier(kKey, &clock), actions, fields);

    const Result<QJsonObject> payload = AccessTokenVerifier(kKey, &clock).verify(token);
    const QMap<int, QString> actionClaims =
        service.extractClaims(token, PermissionService::actionClaimPrefix);
    const QMap<int, QString> fieldClaims = service.extractClaims(token, PermissionService::fieldClaimPrefix);
    if (!payload && !(actionClaims.isEmpty() && fieldClaims.isEmpty()))
        fuzz::violated("claims read from a token that does not verify");
    readMasks(actionClaims);
    readMasks(fieldClaims);
    service.getPermittedTenantIds(token);
    service.getOwnerUserName(token);
    service.getOwnerUserId(token);
    (void)service.loadPermissions(token, {}, {});

    // The inflater alone, over the raw bytes as a gzip stream.
    const Result<QByteArray> inflated = gunzip(rest, 1024);
    if (inflated && inflated.value().size() > 1024)
        fuzz::violated("gunzip wrote beyond its limit");
    return 0;
}
