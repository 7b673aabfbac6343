/*
 * Converts the sign-in record to and from JSON and makes the password digest. Writing relies on
 * the ordered writer to keep the member order; reading goes through JsonRecordReader. The two are
 * not inverse: toJson writes "username" while fromJson requires "userName", so a record written
 * here fails to read back.
 */
#include "core/auth/login_dto.h"

#include <QCryptographicHash>

#include "core/auth/json_record.h"

namespace orv {

QByteArray LoginDto::toJson() const {
    // The order of this list is the order in the output, so moving a line changes the bytes sent.
    return writeOrderedJsonObject({
        {QStringLiteral("isSuccess"), isSuccess},
        {QStringLiteral("message"), message},
        {QStringLiteral("userId"), userId},
        {QStringLiteral("username"), username},
        {QStringLiteral("password"), password},
        {QStringLiteral("confirmationCode"), confirmationCode},
        {QStringLiteral("applicationInstallationId"), applicationInstallationId},
        {QStringLiteral("applicationInstallationVersion"), applicationInstallationVersion},
        {QStringLiteral("applicationInstallationType"), applicationInstallationType},
        {QStringLiteral("deviceinfoType"), deviceinfoType},
        {QStringLiteral("deviceinfoOperatingSystem"), deviceinfoOperatingSystem},
    });
}

Result<LoginDto> LoginDto::fromJson(const QJsonObject& json) {
    JsonRecordReader r(json);
    LoginDto dto;
    dto.isSuccess = r.boolean(QStringLiteral("isSuccess"));
    dto.message = r.text(QStringLiteral("message"));
    dto.userId = r.integer(QStringLiteral("userId"));
    dto.username = r.text(QStringLiteral("userName"));
    dto.password = r.text(QStringLiteral("password"));
    dto.confirmationCode = r.text(QStringLiteral("confirmationCode"));
    dto.applicationInstallationId = r.text(QStringLiteral("applicationInstallationId"));
    dto.applicationInstallationVersion = r.text(QStringLiteral("applicationInstallationVersion"));
    dto.applicationInstallationType = r.text(QStringLiteral("applicationInstallationType"));
    dto.deviceinfoType = r.text(QStringLiteral("deviceinfoType"));
    dto.deviceinfoOperatingSystem = r.text(QStringLiteral("deviceinfoOperatingSystem"));
    // One check covers all the reads above: after the first bad member the reader yields only
    // defaults, and the half-filled record is dropped here.
    if (!r.ok())
        return Result<LoginDto>::fail(r.error());
    return Result<LoginDto>::ok(std::move(dto));
}

// Hashes the UTF-8 bytes, so "ü" counts as two bytes and another encoding would give another
// digest. The 16 hash bytes become 32 hex characters.
QString LoginDto::passwordDigest(const QString& password) {
    return QString::fromLatin1(QCryptographicHash::hash(password.toUtf8(), QCryptographicHash::Md5).toHex());
}

} // namespace orv
