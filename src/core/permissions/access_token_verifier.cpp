/*
 * Splits a token at its dots, proves the signature and only then reads the claims. verify goes
 * from cheap checks to costly ones: key, length, number of parts, header, HMAC, payload. The two
 * JSON parts pass through jsonObject, which decodes with base64Url, while the signature uses
 * base64Url directly. A token refused up to the signature check carries notGenuine; after it the
 * signature has matched, so later failures leave that code out.
 */
#include "core/permissions/access_token_verifier.h"

#include <cmath>

#include <QCryptographicHash>
#include <QJsonDocument>
#include <QMessageAuthenticationCode>

#include <openssl/crypto.h>

#include "core/time/app_clock.h"

namespace orv {

namespace {

using R = Result<QJsonObject>;

// Tokens are a few kilobytes; anything far beyond is not one of ours.
constexpr qsizetype kMaxTokenLength = 256 * 1024;

// Token parts come without padding, so '=' is added up to a multiple of four: 6 characters get
// two, 7 get one. The failure text stays empty because the callers test only for failure and word
// their own message.
Result<QByteArray> base64Url(const QByteArray& part) {
    QByteArray padded = part;
    while (padded.size() % 4 != 0)
        padded.append('=');
    QByteArray::FromBase64Result decoded = QByteArray::fromBase64Encoding(
        padded, QByteArray::Base64UrlEncoding | QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return Result<QByteArray>::fail(QString());
    return Result<QByteArray>::ok(std::move(decoded.decoded));
}

// Bad base64, bad JSON and JSON whose top level is not an object all end as nullopt; the caller
// cannot tell them apart.
std::optional<QJsonObject> jsonObject(const QByteArray& part) {
    Result<QByteArray> bytes = base64Url(part);
    if (!bytes)
        return std::nullopt;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(bytes.value(), &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

// The match is exact and case-sensitive. A missing "alg", "none" or a public-key method gives
// nullopt, so the header can choose among the three HMACs but cannot switch the signature off.
std::optional<QCryptographicHash::Algorithm> hmacAlgorithm(const QJsonValue& alg) {
    if (alg == QLatin1String("HS256"))
        return QCryptographicHash::Sha256;
    if (alg == QLatin1String("HS384"))
        return QCryptographicHash::Sha384;
    if (alg == QLatin1String("HS512"))
        return QCryptographicHash::Sha512;
    return std::nullopt;
}

bool sameBytes(const QByteArray& a, const QByteArray& b) {
    // Constant time over the bytes: how far a forged signature matches
    // must not show in the time taken.
    return a.size() == b.size() && CRYPTO_memcmp(a.constData(), b.constData(), size_t(a.size())) == 0;
}

} // namespace

Result<QJsonObject> AccessTokenVerifier::verify(const QString& token) const {
    // Checked first because an HMAC can be computed with an empty key too, and would then prove
    // nothing. The fault is not the token's, hence no notGenuine.
    if (m_key.isEmpty())
        return R::fail(QStringLiteral("Kein Schlüssel zur Token-Prüfung"));
    if (token.size() > kMaxTokenLength)
        return R::fail(QStringLiteral("Token zu lang"), notGenuine);
    const QByteArray ascii = token.toLatin1();
    const QList<QByteArray> parts = ascii.split('.');
    if (parts.size() != 3)
        return R::fail(QStringLiteral("Token hat nicht drei Teile"), notGenuine);

    const std::optional<QJsonObject> header = jsonObject(parts[0]);
    if (!header)
        return R::fail(QStringLiteral("Token-Kopf nicht lesbar"), notGenuine);
    if (header->value(QLatin1String("typ")) != QLatin1String("JWT"))
        return R::fail(QStringLiteral("Token-Typ ist nicht JWT"), notGenuine);
    const std::optional<QCryptographicHash::Algorithm> algorithm =
        hmacAlgorithm(header->value(QLatin1String("alg")));
    if (!algorithm)
        return R::fail(QStringLiteral("Signaturverfahren nicht unterstützt"), notGenuine);

    Result<QByteArray> signature = base64Url(parts[2]);
    if (!signature)
        return R::fail(QStringLiteral("Signatur nicht lesbar"), notGenuine);
    // The HMAC covers the encoded text as received, dot included. Encoding the parsed JSON again
    // could change spacing or member order and break a good signature.
    const QByteArray expected =
        QMessageAuthenticationCode::hash(parts[0] + '.' + parts[1], m_key, *algorithm);
    if (!sameBytes(signature.value(), expected))
        return R::fail(QStringLiteral("Signatur ungültig"), notGenuine);

    std::optional<QJsonObject> payload = jsonObject(parts[1]);
    if (!payload)
        return R::fail(QStringLiteral("Token-Inhalt nicht lesbar"));
    const QJsonValue nbf = payload->value(QLatin1String("nbf"));
    // "nbf" is optional, but a JSON null counts as present and fails as not a number.
    if (!nbf.isUndefined()) {
        if (!nbf.isDouble() || !std::isfinite(nbf.toDouble()))
            return R::fail(QStringLiteral("\"nbf\" ist keine Zahl"));
        // Keeps the fraction of a second and allows no leeway: an "nbf" of 100 passes at 100.0 and
        // fails at 99.9.
        const double nowSeconds =
            double(AppClock::orCurrent(m_clock).now().microsecondsSinceEpoch()) / 1'000'000.0;
        if (nbf.toDouble() > nowSeconds)
            return R::fail(QStringLiteral("Token noch nicht gültig"));
    }
    return R::ok(std::move(*payload));
}

} // namespace orv
