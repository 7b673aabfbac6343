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
    extraClaims.insert(QStringLiteral("exp"), double(expSeconds));
    return mintJwt(extraClaims, key);
}

} // namespace orv::test
