#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>

namespace orv::test {

// Mints a JSON web token signed with HMAC-SHA256 under the given key.
QByteArray mintJwt(const QJsonObject& claims, const QByteArray& key);

// A token for the sign-in tests: "exp" seconds since the epoch plus the
// extra claims.
QByteArray mintAccessToken(qint64 expSeconds, const QByteArray& key, QJsonObject extraClaims = {});

// The claims of a token signed with HMAC-SHA256 under key; none when the
// token is malformed or its signature does not match. Expiry is not
// judged. Safe from any thread.
std::optional<QJsonObject> verifyJwt(const QByteArray& token, const QByteArray& key);

} // namespace orv::test
