#pragma once

#include <QByteArray>
#include <QJsonObject>
#include <QList>
#include <QString>

#include "core/permissions/permission_mask.h"
#include "core/utils/result.h"

namespace orv {

// One action of the sign-in server's action catalogue with the bits that
// stand for reading and writing it.
struct ProfileActionDto {
    QString profileactionSys;
    PermissionMask profileactionPermissionMaskRead;
    PermissionMask profileactionPermissionMaskWrite;

    // Every key is required; masks are base64 of their bytes.
    static Result<ProfileActionDto> fromJson(const QJsonObject& json);
    // The body of "/api/Auth/get-all-application-action-permissions":
    // an object whose "data" is the list of actions.
    static Result<QList<ProfileActionDto>> listFromResponse(const QByteArray& body);
};

// One field of the field catalogue.
struct ProfileFieldDto {
    int fieldId = 0;
    QString fieldSys;
    PermissionMask fieldPermissionMaskRead;
    PermissionMask fieldPermissionMaskWrite;
    PermissionMask fieldPermissionMaskInvisible;

    static Result<ProfileFieldDto> fromJson(const QJsonObject& json);
    // The body of "/api/Auth/get-all-field-permissions".
    static Result<QList<ProfileFieldDto>> listFromResponse(const QByteArray& body);
};

} // namespace orv
