/*
 * Extracts the expiry from a JSON web token in two steps: payload splits the text, decodes the
 * middle part and parses it, and expirySeconds reads one number from the result. A failure at
 * either step ends as an empty optional, without a reason.
 */
#include "core/auth/json_web_token.h"

#include <cmath>

#include <QByteArray>
#include <QJsonDocument>
#include <QJsonParseError>
#include <QStringList>

#include "core/time/app_instant.h"

namespace orv {

std::optional<QJsonObject> JsonWebToken::payload(const QString& token) {
    const QStringList parts = token.split(QLatin1Char('.'));
    if (parts.size() != 3)
        return std::nullopt;
    QByteArray part = parts[1].toLatin1();
    if (part.size() % 4 == 1)
        return std::nullopt; // no base64 text has this length
    // Restores the optional padding: a part of 6 characters gets two signs, one of 7 gets one, one
    // of 8 none.
    while (part.size() % 4 != 0)
        part += '=';
    // Without the abort flag Qt would skip invalid characters and decode the rest.
    const auto decoded = QByteArray::fromBase64Encoding(part, QByteArray::Base64UrlEncoding |
                                                                  QByteArray::AbortOnBase64DecodingErrors);
    if (!decoded)
        return std::nullopt;
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(*decoded, &error);
    if (error.error != QJsonParseError::NoError || !doc.isObject())
        return std::nullopt;
    return doc.object();
}

std::optional<qint64> JsonWebToken::expirySeconds(const QString& token) {
    const std::optional<QJsonObject> claims = payload(token);
    if (!claims)
        return std::nullopt;
    const QJsonValue exp = claims->value(QStringLiteral("exp"));
    if (!exp.isDouble())
        return std::nullopt;
    const double seconds = std::trunc(exp.toDouble());
    constexpr double maxSeconds = double(AppInstant::maxEpochMilliseconds / 1000);
    // Checked before the cast, which is undefined for a double that qint64 cannot hold.
    if (!std::isfinite(seconds) || std::fabs(seconds) > maxSeconds)
        return std::nullopt;
    return qint64(seconds);
}

} // namespace orv
