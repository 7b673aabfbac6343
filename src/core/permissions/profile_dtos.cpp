/*
 * Turns the JSON body of a catalogue response into a list of action or field records, all or
 * nothing. A listFromResponse hands the body to listFromData, which finds the "data" list and
 * gives its entries one by one to the DTO's fromJson. That reads its keys through a RecordReader,
 * which notes a bad key and carries on with a placeholder, so the verdict comes only from the
 * final result() call. One refused entry fails the whole list.
 */
#include "core/permissions/profile_dtos.h"

#include <cmath>
#include <limits>

#include <QJsonArray>
#include <QJsonDocument>

namespace orv {

namespace {

// Reads the required keys of one record; the first missing or mistyped
// key is remembered and the record refused.
class RecordReader {
public:
    // Keeps a reference, not a copy: json must outlive the reader.
    explicit RecordReader(const QJsonObject& json) : m_json(json) {}

    QString text(const QString& key) {
        const QJsonValue v = m_json.value(key);
        if (!v.isString()) {
            refuse(key);
            return {};
        }
        return v.toString();
    }

    int integer(const QString& key) {
        const QJsonValue v = m_json.value(key);
        // JSON numbers are doubles, so 7.0 reads as 7 while 7.5 and 2147483648 are refused. The
        // range is tested before the cast because converting an out-of-range double to int is
        // undefined.
        const double d = v.toDouble(0.5);
        if (!v.isDouble() || d != std::floor(d) || d < std::numeric_limits<int>::min() ||
            d > std::numeric_limits<int>::max()) {
            refuse(key);
            return 0;
        }
        return int(d);
    }

    PermissionMask mask(const QString& key) {
        const QJsonValue v = m_json.value(key);
        // A value that is not a text becomes a failed result too, so both cases end in the same
        // refusal; the decoder's own message is dropped.
        Result<PermissionMask> mask =
            v.isString() ? PermissionMask::fromBase64(v.toString()) : Result<PermissionMask>::fail(QString());
        if (!mask) {
            refuse(key);
            return {};
        }
        return mask.value();
    }

    template <class Dto> Result<Dto> result(Dto dto) const {
        if (m_error)
            return Result<Dto>::fail(*m_error);
        return Result<Dto>::ok(std::move(dto));
    }

private:
    void refuse(const QString& key) {
        if (!m_error)
            m_error = QStringLiteral("Feld \"%1\" fehlt oder ist ungültig").arg(key);
    }

    const QJsonObject& m_json;
    std::optional<QString> m_error;
};

// The "data" list of a catalogue response, each entry read by fromJson.
template <class Dto> Result<QList<Dto>> listFromData(const QByteArray& body) {
    using R = Result<QList<Dto>>;
    QJsonParseError error{};
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return R::fail(QStringLiteral("JSON ungültig: %1").arg(error.errorString()));
    // An array document yields an empty object here, so it fails the check below like a missing
    // "data".
    const QJsonValue data = doc.object().value(QLatin1String("data"));
    if (!doc.isObject() || !data.isArray())
        return R::fail(QStringLiteral("\"data\" ist keine Liste"));
    const QJsonArray entries = data.toArray();
    QList<Dto> list;
    list.reserve(entries.size());
    for (qsizetype i = 0; i < entries.size(); ++i) {
        if (!entries.at(i).isObject())
            return R::fail(QStringLiteral("Eintrag %1 ist kein Objekt").arg(i));
        // Entries count from 0: a bad third entry is reported as "Eintrag 2".
        Result<Dto> dto = Dto::fromJson(entries.at(i).toObject());
        if (!dto)
            return R::fail(QStringLiteral("Eintrag %1: %2").arg(i).arg(dto.errorMessage()));
        list.append(std::move(dto).value());
    }
    return R::ok(std::move(list));
}

} // namespace

Result<ProfileActionDto> ProfileActionDto::fromJson(const QJsonObject& json) {
    RecordReader r(json);
    // Braces evaluate left to right, so with several bad keys the message names the first in this
    // order, which must also match the struct's members.
    ProfileActionDto dto{r.text(QStringLiteral("profileactionSys")),
                         r.mask(QStringLiteral("profileactionPermissionMaskRead")),
                         r.mask(QStringLiteral("profileactionPermissionMaskWrite"))};
    return r.result(std::move(dto));
}

Result<QList<ProfileActionDto>> ProfileActionDto::listFromResponse(const QByteArray& body) {
    return listFromData<ProfileActionDto>(body);
}

Result<ProfileFieldDto> ProfileFieldDto::fromJson(const QJsonObject& json) {
    RecordReader r(json);
    ProfileFieldDto dto{r.integer(QStringLiteral("fieldId")), r.text(QStringLiteral("fieldSys")),
                        r.mask(QStringLiteral("fieldPermissionMaskRead")),
                        r.mask(QStringLiteral("fieldPermissionMaskWrite")),
                        r.mask(QStringLiteral("fieldPermissionMaskInvisible"))};
    return r.result(std::move(dto));
}

Result<QList<ProfileFieldDto>> ProfileFieldDto::listFromResponse(const QByteArray& body) {
    return listFromData<ProfileFieldDto>(body);
}

} // namespace orv
