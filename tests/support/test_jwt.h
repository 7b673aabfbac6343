#pragma once

#include <QByteArray>
#include <QJsonObject>

namespace orv::test {

// Mints a JSON web token signed with HMAC-SHA256 under the given key.
QByteArray mintJwt(const QJsonObject& claims, const QByteArray& key);

// A token for the sign-in tests: "exp" seconds since the epoch plus the
// extra claims.
QByteArray mintAccessToken(qint64 expSeconds, const QByteArray& key, QJsonObject extraClaims = {});

} // namespace orv::test
