#pragma once

#include <optional>

#include <QJsonObject>
#include <QString>

namespace orv {

// Reads the claims of a JSON web token without verifying its signature
// (whoever needs trust verifies separately).
class JsonWebToken {
public:
    // The second of exactly three "."-separated parts, base64url-decoded
    // (padding optional) and parsed as a JSON object.
    static std::optional<QJsonObject> payload(const QString& token);

    // "exp" in whole seconds since 1970 (a fraction is cut off); absent
    // when the payload is unreadable, "exp" is missing or not a number, or
    // lies outside the range of instants the program supports.
    static std::optional<qint64> expirySeconds(const QString& token);
};

} // namespace orv
