#pragma once

#include <optional>

#include <QByteArray>
#include <QJsonObject>
#include <QString>
#include <QStringList>

#include "core/time/app_instant.h"
#include "core/utils/result.h"
#include "modules/document/services/working_copy/file_signature.h"

namespace orv {

// What a working copy was synchronised with: the server version and the
// content at that moment. Written whole as "metadata.json" beside the copy.
struct LocalDocumentMetadata {
    qint64 tenantId = 0;
    qint64 documentId = 0;
    std::optional<AppInstant> serverChangedAtUtc = {};
    std::optional<AppInstant> localChangedAtUtc = {};
    // SHA-256 of the content, 64 lower-case hexadecimal characters.
    std::optional<QString> localSyncedHash = {};
    // The tracked file: the one file of the folder that holds this content
    // and is watched and uploaded by itself. Absent in records of earlier
    // versions: then the file of the record's name, or the only one.
    std::optional<QString> fileName = {};
    // Its name before the client renamed it, while no other content was
    // synchronised since: an editor that opened the copy before the rename
    // may still save there, and only such a save takes the copy's place.
    std::optional<QString> previousFileName = {};
    // The tracked file as it was when it last took its name from that one
    // (the rename, or a fold of that editor's save): a save under the
    // previous name is that editor's next edit only while the tracked file
    // is still so; after any other change it is a file of its own.
    std::optional<FileSignature> renamedFileSignature = {};
    // Hashes of content synchronised before this one, newest first: a file
    // that holds one of them is an older version of the document, not a
    // local change.
    QStringList earlierSyncedHashes = {};
    static constexpr int maxEarlierSyncedHashes = 10;

    // Takes over before's earlier hashes, and before's own when it differs
    // from this record's.
    void keepEarlierOf(const std::optional<LocalDocumentMetadata>& before);
    // Whether the hash is of a version synchronised before this one.
    bool isEarlierVersion(const QString& hash) const {
        return hash != localSyncedHash && earlierSyncedHashes.contains(hash);
    }

    // The file's text: compact JSON with the keys in a fixed order and null
    // for absent values (QJsonObject would sort the keys).
    QByteArray toJsonBytes() const;
    // Ids must be integers, times strings or null, the hash and names
    // strings or null (the names may be missing).
    static Result<LocalDocumentMetadata> fromJson(const QJsonObject& json);
    // The file's bytes: JSON text that holds one object.
    static Result<LocalDocumentMetadata> fromJsonBytes(const QByteArray& bytes);

    // 2024-03-05T08:15:00.000Z, with three more digits when the
    // microseconds are not zero.
    static QString formatUtc(AppInstant instant);

    friend bool operator==(const LocalDocumentMetadata&, const LocalDocumentMetadata&) = default;
};

} // namespace orv
