#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "core/utils/result.h"

namespace orv {

// The JSON record of the three sign-in requests and of the sign-in answer.
// The request names the user "username", the answer "userName".
struct LoginDto {
    bool isSuccess = false;
    QString message;
    qint64 userId = 0;
    QString username;
    // In a request: the lower-case hex MD5 of the password, never the
    // password itself.
    QString password;
    QString confirmationCode;
    QString applicationInstallationId;
    QString applicationInstallationVersion;
    QString applicationInstallationType;
    QString deviceinfoType;
    QString deviceinfoOperatingSystem;

    // All eleven members, in the order above.
    QByteArray toJson() const;
    // Every member is required with its JSON type; otherwise the failure
    // names the first bad member.
    static Result<LoginDto> fromJson(const QJsonObject& json);

    // The password as the sign-in request carries it.
    static QString passwordDigest(const QString& password);

    bool operator==(const LoginDto&) const = default;
};

} // namespace orv
