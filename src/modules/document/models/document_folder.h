#pragma once

#include <optional>

#include <QByteArray>
#include <QDateTime>
#include <QString>

namespace orv {

// One folder of a tenant's folder tree. Immutable: changed only through
// copyWith and sent as a whole record.
struct DocumentFolder {
    int folderId = 0; // 0 for a folder not yet created
    QString name;
    int tenantId = 0;
    std::optional<int> parentId = {}; // none (or 0) for a root folder
    // The signed-in user's right: below 0 unreachable, 2 and above may
    // edit the folder's permissions; new folders are sent with 2.
    int right = 0;
    QString tenantName;                        // never sent
    std::optional<QDateTime> createdDate = {}; // midnight in the application zone
    std::optional<int> createdUserId = {};
    bool deleted = false;
    std::optional<QDateTime> deletedDate = {};
    std::optional<int> deletedUserId = {};
    std::optional<bool> releaseWebIntern = {}; // none counts as false
    std::optional<bool> releaseWebPublic = {};
    // A flag of the server's that the client only carries back.
    std::optional<bool> description = {};
    // The server's row version, sent back unchanged.
    std::optional<QByteArray> timestamp = {};

    // Only the given fields change; none keeps the old value (so a move to
    // the top level is built without copyWith).
    struct Changes {
        std::optional<QString> name = {};
        std::optional<int> parentId = {};
        std::optional<bool> releaseWebIntern = {};
        std::optional<bool> releaseWebPublic = {};
    };
    DocumentFolder copyWith(const Changes& changes) const;

    // The record's text form in log entries.
    QString toString() const;
};

} // namespace orv
