/*
 * Writes the two kinds of folder rights as one-line texts from their ids and flags, without the
 * user, role or tenant names.
 */
#include "modules/document/models/folder_rights_models.h"

namespace orv {

QString DocumentFolderUserRights::toString() const {
    // arg takes a bool through its integer form, so a right prints as 1 or 0.
    return QStringLiteral("DocumentFolderUserRights(ordnerRightId: %1, userId: %2, folderId: %3, read: %4, "
                          "write: %5, admin: %6)")
        .arg(ordnerRightId)
        .arg(userId)
        .arg(folderId)
        .arg(folderRightsRead)
        .arg(folderRightsWrite)
        .arg(folderRightsAdmin);
}

QString DocumentFolderRoleRights::toString() const {
    return QStringLiteral(
               "DocumentFolderRoleRights(ordnerRightId: %1, profileId: %2, folderId: %3, read: %4, "
               "write: %5)")
        .arg(ordnerRightId)
        .arg(profileId)
        .arg(folderId)
        .arg(folderRightsRead)
        .arg(folderRightsWrite);
}

} // namespace orv
