/*
 * Builds and checks compact tokens of three base64url parts joined by dots, both directions
 * computing the HMAC over the encoded text of the first two parts.
 */
#include "support/test_jwt.h"

#include <QJsonDocument>
#include <QMessageAuthenticationCode>

namespace orv::test {

namespace {
QByteArray b64url(const QByteArray& bytes) {
    return bytes.toBase64(QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals);
}
} // namespace

QByteArray mintJwt(const QJsonObject& claims, const QByteArray& key) {
    const QByteArray header = b64url(R"({"alg":"HS256","typ":"JWT"})");
    const QByteArray payload = b64url(QJsonDocument(claims).toJson(QJsonDocument::Compact));
    const QByteArray signingInput = header + '.' + payload;
    const QByteArray signature =
        QMessageAuthenticationCode::hash(signingInput, key, QCryptographicHash::Sha256);
    return signingInput + '.' + b64url(signature);
}

QByteArray mintAccessToken(qint64 expSeconds, const QByteArray& key, QJsonObject extraClaims) {
    // Replaces an "exp" among the extra claims, so the argument decides the expiry.
    extraClaims.insert(QStringLiteral("exp"), double(expSeconds));
    return mintJwt(extraClaims, key);
}

std::optional<QJsonObject> verifyJwt(const QByteArray& token, const QByteArray& key) {
    const QList<QByteArray> parts = token.split('.');
    if (parts.size() != 3)
        return std::nullopt;
    // Signs the parts as received rather than re-encoded JSON, so key order and spacing in the
    // payload do not matter.
    const QByteArray signature =
        QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], key, QCryptographicHash::Sha256);
    if (b64url(signature) != parts[2])
        return std::nullopt;
    // A correctly signed payload that is no JSON object gives an empty object, not nullopt.
    return QJsonDocument::fromJson(QByteArray::fromBase64(parts[1], QByteArray::Base64UrlEncoding)).object();
}

} // namespace orv::test
