#pragma once

#include <optional>

#include <QString>

namespace orv {

// One user's rights on a folder. The levels nest: admin implies write,
// write implies read.
struct DocumentFolderUserRights {
    int ordnerRightId = 0; // 0: the user has no entry on this folder
    int userId = 0;        // the row's identity within a folder
    int folderId = 0;
    QString userName = {};
    bool folderRightsRead = false;
    bool folderRightsWrite = false;
    bool folderRightsAdmin = false; // may manage the folder's rights
    QString mandant = {};           // the user's tenant, as the server shows it

    DocumentFolderUserRights copyWith(std::optional<bool> read = std::nullopt,
                                      std::optional<bool> write = std::nullopt,
                                      std::optional<bool> admin = std::nullopt) const {
        DocumentFolderUserRights copy = *this;
        copy.folderRightsRead = read.value_or(folderRightsRead);
        copy.folderRightsWrite = write.value_or(folderRightsWrite);
        copy.folderRightsAdmin = admin.value_or(folderRightsAdmin);
        return copy;
    }
    QString toString() const;
    friend bool operator==(const DocumentFolderUserRights&, const DocumentFolderUserRights&) = default;
};

// One role's rights on a folder: read and write.
struct DocumentFolderRoleRights {
    int ordnerRightId = 0; // 0: the role has no entry on this folder
    int profileId = 0;     // the row's identity within a folder
    int folderId = 0;
    QString roleName = {};
    bool folderRightsRead = false;
    bool folderRightsWrite = false;

    DocumentFolderRoleRights copyWith(std::optional<bool> read = std::nullopt,
                                      std::optional<bool> write = std::nullopt) const {
        DocumentFolderRoleRights copy = *this;
        copy.folderRightsRead = read.value_or(folderRightsRead);
        copy.folderRightsWrite = write.value_or(folderRightsWrite);
        return copy;
    }
    QString toString() const;
    friend bool operator==(const DocumentFolderRoleRights&, const DocumentFolderRoleRights&) = default;
};

// How far a propagation reached.
struct DocumentPropagateRightsResult {
    int affectedChildren = 0;
    friend bool operator==(const DocumentPropagateRightsResult&,
                           const DocumentPropagateRightsResult&) = default;
};

} // namespace orv
