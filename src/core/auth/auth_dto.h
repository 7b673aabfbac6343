#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QString>

#include "core/utils/result.h"

namespace orv {

// The JSON record of the confirmation, bypass and refresh answers and of
// the refresh request. The installation id is read as
// "applicationInstallationId" but written as "applicationId".
struct AuthDto {
    bool isSuccess = false;
    QString accessToken;
    QString refreshToken;
    QString message;
    QString applicationInstallationId;

    QByteArray toJson() const;
    // Every member is required with its JSON type.
    static Result<AuthDto> fromJson(const QJsonObject& json);

    bool operator==(const AuthDto&) const = default;
};

} // namespace orv
