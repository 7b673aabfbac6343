/*
 * Turns an AuthDto into JSON bytes with its members in a fixed order, and reads one back from a
 * parsed object or fails as a whole.
 */
#include "core/auth/auth_dto.h"

#include "core/auth/json_record.h"

namespace orv {

QByteArray AuthDto::toJson() const {
    return writeOrderedJsonObject({
        {QStringLiteral("isSuccess"), isSuccess},
        {QStringLiteral("accessToken"), accessToken},
        {QStringLiteral("refreshToken"), refreshToken},
        {QStringLiteral("message"), message},
        {QStringLiteral("applicationId"), applicationInstallationId},
    });
}

Result<AuthDto> AuthDto::fromJson(const QJsonObject& json) {
    JsonRecordReader r(json);
    AuthDto dto;
    dto.isSuccess = r.boolean(QStringLiteral("isSuccess"));
    dto.accessToken = r.text(QStringLiteral("accessToken"));
    dto.refreshToken = r.text(QStringLiteral("refreshToken"));
    dto.message = r.text(QStringLiteral("message"));
    dto.applicationInstallationId = r.text(QStringLiteral("applicationInstallationId"));
    // Checked once after all five reads; a partly filled dto is dropped here, so callers get
    // either a complete record or the reader's error.
    if (!r.ok())
        return Result<AuthDto>::fail(r.error());
    return Result<AuthDto>::ok(std::move(dto));
}

} // namespace orv
