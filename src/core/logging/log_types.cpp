/*
 * Gives log levels, source types and context values their text form. logValueText() calls itself
 * for the elements of lists and maps, so nested values follow the same rules as top-level ones.
 */
#include "core/logging/log_types.h"

#include <QDateTime>
#include <QStringList>

namespace orv {

// No default label, so the compiler can warn when a new level is not handled; a value outside the
// enumerators reads as "error".
QString logLevelName(LogLevel level) {
    switch (level) {
    case LogLevel::debug:
        return QStringLiteral("debug");
    case LogLevel::info:
        return QStringLiteral("info");
    case LogLevel::warning:
        return QStringLiteral("warning");
    case LogLevel::error:
        break;
    }
    return QStringLiteral("error");
}

QString logSourceTypeName(LogSourceType type) {
    switch (type) {
    case LogSourceType::client:
        return QStringLiteral("client");
    case LogSourceType::service:
        return QStringLiteral("service");
    case LogSourceType::system:
        break;
    }
    return QStringLiteral("system");
}

bool isAbsentLogValue(const QVariant& value) {
    return !value.isValid() || value.isNull();
}

QString logValueText(const QVariant& value) {
    if (isAbsentLogValue(value))
        return QStringLiteral("null");
    switch (value.typeId()) {
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("true") : QStringLiteral("false");
    case QMetaType::QDateTime:
        return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::QByteArray:
        return QString::fromUtf8(value.toByteArray());
    default:
        break;
    }
    // Strings are kept out of the list branch so that they print as they stand, without brackets.
    // An absent element still shows: a string a and an invalid variant give "[a, null]".
    if (value.canConvert<QVariantList>() && value.typeId() != QMetaType::QString) {
        QStringList parts;
        for (const QVariant& v : value.value<QVariantList>())
            parts << logValueText(v);
        return QLatin1Char('[') + parts.join(QStringLiteral(", ")) + QLatin1Char(']');
    }
    if (value.canConvert<QVariantMap>()) {
        QStringList parts;
        // QVariantMap is sorted by key, so entries b=1, a=2 print as "{a: 2, b: 1}".
        const QVariantMap map = value.value<QVariantMap>();
        for (auto it = map.begin(); it != map.end(); ++it)
            parts << it.key() + QStringLiteral(": ") + logValueText(it.value());
        return QLatin1Char('{') + parts.join(QStringLiteral(", ")) + QLatin1Char('}');
    }
    return value.toString();
}

} // namespace orv
