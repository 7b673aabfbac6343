#pragma once

#include <utility>

#include <QByteArray>
#include <QJsonObject>
#include <QJsonValue>
#include <QList>
#include <QString>

#include "core/utils/result.h"

namespace orv {

// The member list of a JSON record in the order it is written.
using JsonMembers = QList<std::pair<QString, QJsonValue>>;

// Compact JSON text of an object whose members keep the given order
// (QJsonObject would sort them by key).
QByteArray writeOrderedJsonObject(const JsonMembers& members);

// A server answer's body as a JSON object; anything else fails with the
// reason.
Result<QJsonObject> parseJsonObject(const QByteArray& body);

// Reads the required members of a JSON record. A missing member or one of
// another JSON type makes the record unreadable; the first such member is
// named in error().
class JsonRecordReader {
public:
    explicit JsonRecordReader(const QJsonObject& object) : m_object(object) {}

    bool boolean(const QString& key);
    QString text(const QString& key);
    // A JSON number without a fractional part.
    qint64 integer(const QString& key);

    bool ok() const { return m_error.isEmpty(); }
    const QString& error() const { return m_error; }

private:
    QJsonValue take(const QString& key, QJsonValue::Type type, const char* expected);

    const QJsonObject& m_object;
    QString m_error;
};

} // namespace orv
