#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "core/utils/result.h"

namespace orv {

class AppClock;

// Checks a signed access token (a JSON web token) before any of its claims
// is believed: header "typ" "JWT", an HMAC signature (HS256, HS384 or
// HS512, as the header names) under the verification key, and a "nbf" not
// in the future. "exp" is the sign-in client's business.
//
// Failure texts never contain token material.
class AccessTokenVerifier {
public:
    // key: the verification key's UTF-8 bytes. clock: null for the
    // process-wide clock.
    explicit AccessTokenVerifier(QByteArray key, const AppClock* clock = nullptr)
        : m_key(std::move(key)), m_clock(clock) {}

    // Failure::code of a token that is not one the key signed: damaged,
    // forged, or not a token at all. Other failures (no key, not valid
    // yet, a payload that does not read) carry 0.
    static constexpr int notGenuine = 1;

    // The payload of a token that verifies.
    Result<QJsonObject> verify(const QString& token) const;

private:
    QByteArray m_key;
    const AppClock* m_clock;
};

} // namespace orv
