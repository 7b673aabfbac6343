#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>

#include "core/time/app_instant.h"

namespace orv {

// One document or template of a tenant's folder tree, as the client keeps
// it. Immutable: changed only through copyWith and sent as a whole record.
struct DocumentModel {
    int id = 0;
    int folderId = 0;
    int documentTenantId = 0;
    std::optional<QString> name = {}; // file name without extension
    std::optional<QString> description = {};
    std::optional<QString> ext = {};        // extension without the dot
    std::optional<QString> type = {};       // "template" for a template
    bool pdf = false;                       // offered on the web
    std::optional<QByteArray> content = {}; // the bytes when the server sent them
    std::optional<QString> createdAt = {};  // ISO-8601 in UTC, e.g. 2024-03-05T08:15:00.000Z
    std::optional<QString> changedAt = {};
    std::optional<int> createdUserId = {};
    std::optional<int> changedUserId = {};
    std::optional<QString> createdUserName = {}; // shown as the owner
    std::optional<QString> changedUserName = {};
    std::optional<int> origId = {}; // a non-zero value marks a link to that document

    // The trimmed name with its extension, unless the name already ends in
    // it; "Dokument <id>" for a document without a name.
    QString displayName() const;
    std::optional<QDateTime> createdAtUtc() const;
    std::optional<QDateTime> updatedAtUtc() const;
    // The last editor, else the creator; none when both are blank.
    std::optional<QString> lastEditorUserName() const;

    // Only the given fields change; none keeps the old value.
    struct Changes {
        std::optional<int> id = {};
        std::optional<int> folderId = {};
        std::optional<int> documentTenantId = {};
        std::optional<QString> name = {};
        std::optional<bool> pdf = {};
    };
    DocumentModel copyWith(const Changes& changes) const;

    // The record's text form in log entries (without the bytes).
    QString toString() const;
};

// The change time of a record: changed, else created.
std::optional<AppInstant> documentChangeTime(const DocumentModel& document);

} // namespace orv
