/*
 * Turns a sync record into JSON text and back, and carries older hashes from one record to the
 * next. Writing joins the text by hand and leaves only the escaping to Qt. Reading goes from bytes
 * to a parsed object to the typed fields, and the first value of a wrong type ends it with a
 * failure, so a caller gets a whole record or a message.
 */
#include "modules/document/services/working_copy/local_document_metadata.h"

#include <cmath>

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonValue>

#include "core/time/app_time.h"

namespace orv {

namespace {

using R = Result<LocalDocumentMetadata>;

QByteArray jsonString(const QString& text) {
    // The encoder's own escaping; the array's brackets are cut off.
    const QByteArray array = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    return array.mid(1, array.size() - 2);
}

// An absent text becomes a bare null, while a present text "null" comes out in quotes, so the two
// stay apart when read back. An empty string counts as present.
QByteArray jsonText(const std::optional<QString>& text) {
    return text ? jsonString(*text) : "null";
}

// 5 and 5.0 both give 5; 5.5, the string "5" and null give nothing.
std::optional<qint64> integerOf(const QJsonValue& value) {
    if (!value.isDouble())
        return std::nullopt;
    const double d = value.toDouble();
    // Beyond 2^53 a double no longer tells integers apart.
    if (std::floor(d) != d || std::fabs(d) > 9007199254740992.0)
        return std::nullopt;
    // Exact, since the checks above leave only whole numbers well inside the range of qint64.
    return qint64(d);
}

// Missing or null: absent; a string: its instant; anything else fails.
Result<std::optional<AppInstant>> timeOf(const QJsonObject& json, const QString& key) {
    using T = Result<std::optional<AppInstant>>;
    const QJsonValue value = json.value(key);
    if (value.isUndefined() || value.isNull())
        return T::ok(std::nullopt);
    if (!value.isString())
        return T::fail(QStringLiteral("%1 ist kein Text.").arg(key));
    Result<AppInstant> instant = AppTime::parseInstant(value.toString());
    if (!instant)
        return T::fail(instant.failure());
    return T::ok(instant.value());
}

} // namespace

QString LocalDocumentMetadata::formatUtc(AppInstant instant) {
    const QDateTime utc = instant.toUtc();
    QString text = utc.toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    // The format above stops at milliseconds. The rest is padded to three digits: 7 microseconds
    // after .123 give .123007Z, where an unpadded 7 would read as .1237, another instant.
    if (const int micros = instant.microsecondOfMillisecond(); micros != 0)
        text += QStringLiteral("%1").arg(micros, 3, 10, QLatin1Char('0'));
    return text + QLatin1Char('Z');
}

// The first five keys are in each record; the others are added only when set. Each part after the
// first brings its own leading comma, so one that is left out leaves no stray comma behind.
QByteArray LocalDocumentMetadata::toJsonBytes() const {
    auto time = [](const std::optional<AppInstant>& t) {
        return t ? std::optional<QString>(formatUtc(*t)) : std::nullopt;
    };
    return "{\"tenantId\":" + QByteArray::number(tenantId) +
           ",\"documentId\":" + QByteArray::number(documentId) +
           ",\"serverChangedAtUtc\":" + jsonText(time(serverChangedAtUtc)) +
           ",\"localChangedAtUtc\":" + jsonText(time(localChangedAtUtc)) +
           ",\"localSyncedHash\":" + jsonText(localSyncedHash) +
           // Only when known, so that a record without them reads as before.
           (fileName ? ",\"fileName\":" + jsonText(fileName) : QByteArray()) +
           (previousFileName ? ",\"previousFileName\":" + jsonText(previousFileName) : QByteArray()) +
           (renamedFileSignature ? ",\"renamedFileSignature\":" + jsonString(renamedFileSignature->toText())
                                 : QByteArray()) +
           (earlierSyncedHashes.isEmpty()
                ? QByteArray()
                : ",\"earlierSyncedHashes\":" + QJsonDocument(QJsonArray::fromStringList(earlierSyncedHashes))
                                                    .toJson(QJsonDocument::Compact)) +
           "}";
}

// Only the two ids are required. Any other value may be missing or null and then keeps its
// default, but one of a wrong type fails the whole record.
Result<LocalDocumentMetadata> LocalDocumentMetadata::fromJson(const QJsonObject& json) {
    LocalDocumentMetadata metadata;
    const std::optional<qint64> tenant = integerOf(json.value(QStringLiteral("tenantId")));
    const std::optional<qint64> document = integerOf(json.value(QStringLiteral("documentId")));
    if (!tenant || !document)
        return R::fail(QStringLiteral("tenantId und documentId müssen ganze Zahlen sein."));
    metadata.tenantId = *tenant;
    metadata.documentId = *document;

    Result<std::optional<AppInstant>> server = timeOf(json, QStringLiteral("serverChangedAtUtc"));
    if (!server)
        return R::fail(server.failure());
    Result<std::optional<AppInstant>> local = timeOf(json, QStringLiteral("localChangedAtUtc"));
    if (!local)
        return R::fail(local.failure());
    metadata.serverChangedAtUtc = server.value();
    metadata.localChangedAtUtc = local.value();

    // True means acceptable, not present: for null or a missing key the target stays untouched,
    // and only a value of another type gives false.
    const auto text = [&json](const char* key, std::optional<QString>& into) {
        const QJsonValue value = json.value(QLatin1String(key));
        if (value.isString())
            into = value.toString();
        return value.isString() || value.isNull() || value.isUndefined();
    };
    if (!text("localSyncedHash", metadata.localSyncedHash))
        return R::fail(QStringLiteral("localSyncedHash ist kein Text."));
    if (!text("fileName", metadata.fileName) || !text("previousFileName", metadata.previousFileName))
        return R::fail(QStringLiteral("fileName und previousFileName müssen Text sein."));
    std::optional<QString> renamed;
    if (!text("renamedFileSignature", renamed))
        return R::fail(QStringLiteral("renamedFileSignature ist kein Text."));
    // A text that does not parse as a signature fails the record instead of passing as absent.
    if (renamed) {
        metadata.renamedFileSignature = FileSignature::fromText(*renamed);
        if (!metadata.renamedFileSignature)
            return R::fail(QStringLiteral("renamedFileSignature ist keine Dateisignatur."));
    }
    // The order of the list is kept, as newest first depends on it. A missing key gives an empty
    // list, which matches the writer leaving the key out for one.
    const QJsonValue earlier = json.value(QStringLiteral("earlierSyncedHashes"));
    if (earlier.isArray()) {
        for (const QJsonValue& hash : earlier.toArray()) {
            if (!hash.isString())
                return R::fail(QStringLiteral("earlierSyncedHashes enthält keinen Text."));
            metadata.earlierSyncedHashes.append(hash.toString());
        }
    } else if (!earlier.isNull() && !earlier.isUndefined()) {
        return R::fail(QStringLiteral("earlierSyncedHashes ist keine Liste."));
    }
    return R::ok(metadata);
}

// Set localSyncedHash before calling this, because it is taken out of the list. If before holds B
// with earlier A and C, and this record holds A, the result is B, C. Without a before the list
// stays as it is.
void LocalDocumentMetadata::keepEarlierOf(const std::optional<LocalDocumentMetadata>& before) {
    if (!before)
        return;
    QStringList earlier;
    if (before->localSyncedHash)
        earlier.append(*before->localSyncedHash);
    earlier.append(before->earlierSyncedHashes);
    // Keeps the first of equal hashes, so each stays at its newest place.
    earlier.removeDuplicates();
    if (localSyncedHash)
        earlier.removeAll(*localSyncedHash);
    // Cut last, so that duplicates and the record's own hash use up none of the ten places; the
    // oldest hashes drop off the end.
    earlierSyncedHashes = earlier.mid(0, maxEarlierSyncedHashes);
}

Result<LocalDocumentMetadata> LocalDocumentMetadata::fromJsonBytes(const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument document = QJsonDocument::fromJson(bytes, &error);
    // Empty input is a parse error too, so an empty file fails here instead of giving a record of
    // defaults.
    if (error.error != QJsonParseError::NoError)
        return R::fail(QStringLiteral("metadata.json ist kein JSON: %1").arg(error.errorString()));
    if (!document.isObject())
        return R::fail(QStringLiteral("metadata.json enthält kein Objekt."));
    return fromJson(document.object());
}

} // namespace orv
