/*
 * Writes JSON objects with a fixed member order and reads them back strictly. Writing joins
 * separately encoded keys and values by hand; reading first parses the body, then takes members
 * one at a time through JsonRecordReader. The reader holds only a reference to the object, which
 * must outlive it.
 */
#include "core/auth/json_record.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

namespace orv {

namespace {

// One value in compact JSON text: encoded as the only element of an array
// and taken out of the brackets.
QByteArray encodeValue(const QJsonValue& value) {
    const QByteArray array = QJsonDocument(QJsonArray{value}).toJson(QJsonDocument::Compact);
    // Cuts one bracket off each end: ["a"] has 5 bytes, so the 3 from index 1 remain, quotes
    // included.
    return array.mid(1, array.size() - 2);
}

} // namespace

QByteArray writeOrderedJsonObject(const JsonMembers& members) {
    QByteArray out = "{";
    for (qsizetype i = 0; i < members.size(); ++i) {
        if (i > 0)
            out += ',';
        // The key is encoded like a value, so it gets its quotes and any escapes it needs.
        out += encodeValue(members[i].first);
        out += ':';
        out += encodeValue(members[i].second);
    }
    out += '}';
    return out;
}

Result<QJsonObject> parseJsonObject(const QByteArray& body) {
    QJsonParseError error;
    const QJsonDocument doc = QJsonDocument::fromJson(body, &error);
    if (error.error != QJsonParseError::NoError)
        return Result<QJsonObject>::fail(QStringLiteral("Ungültiges JSON: ") + error.errorString());
    if (!doc.isObject())
        return Result<QJsonObject>::fail(QStringLiteral("Antwort ist kein JSON-Objekt"));
    return Result<QJsonObject>::ok(doc.object());
}

QJsonValue JsonRecordReader::take(const QString& key, QJsonValue::Type type, const char* expected) {
    // After a first error the later reads return a null value without looking, so the error keeps
    // naming the first bad member and callers may read everything before checking ok().
    if (!ok())
        return {};
    const auto it = m_object.constFind(key);
    if (it == m_object.constEnd()) {
        m_error = QStringLiteral("Feld \"%1\" fehlt").arg(key);
        return {};
    }
    // JSON null is a type of its own, so a member that is present but null is refused here too.
    if (it->type() != type) {
        m_error = QStringLiteral("Feld \"%1\" ist %2").arg(key, QString::fromUtf8(expected));
        return {};
    }
    return *it;
}

bool JsonRecordReader::boolean(const QString& key) {
    return take(key, QJsonValue::Bool, "kein Wahrheitswert").toBool();
}

QString JsonRecordReader::text(const QString& key) {
    return take(key, QJsonValue::String, "kein Text").toString();
}

qint64 JsonRecordReader::integer(const QString& key) {
    const QJsonValue v = take(key, QJsonValue::Double, "keine Zahl");
    if (!ok())
        return 0;
    const double d = v.toDouble();
    // Beyond 2^53 a double no longer holds every integer; nothing sane is
    // that large here.
    constexpr double limit = 9007199254740992.0;
    // 3.0 passes and 3.5 does not; 2^53 itself still passes. The bound also keeps the cast below
    // within qint64, outside of which it would be undefined.
    if (!std::isfinite(d) || std::trunc(d) != d || std::fabs(d) > limit) {
        m_error = QStringLiteral("Feld \"%1\" ist keine ganze Zahl").arg(key);
        return 0;
    }
    return qint64(d);
}

} // namespace orv
