#pragma once

#include <compare>

#include <QHash>
#include <QList>

#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "modules/document/models/folder_rights_models.h"

namespace orv {

enum class FolderRightsUserUpdateValidation { valid, userNotFound, lastAdminRequired };

// "FolderRightsUserUpdateValidation.valid" ...
QString folderRightsUserUpdateValidationName(FolderRightsUserUpdateValidation value);

// The rights rows of one folder as edited, with the flags as loaded: a row
// is dirty when it differs from what the server holds.
class FolderRightsState {
public:
    struct UserFlags {
        bool admin = false;
        bool read = false;
        bool write = false;
    };
    struct RoleFlags {
        bool read = false;
        bool write = false;
    };

    FolderRightsState() = default;
    // The loaded rows; a later row with the same id wins in the loaded flags.
    static FolderRightsState fromCurrent(const QList<DocumentFolderRoleRights>& roles,
                                         const QList<DocumentFolderUserRights>& users);
    // New lists, the same loaded flags.
    FolderRightsState copyWith(std::optional<QList<DocumentFolderUserRights>> users = std::nullopt,
                               std::optional<QList<DocumentFolderRoleRights>> roles = std::nullopt) const;

    const QList<DocumentFolderUserRights>& users() const { return m_users; }
    const QList<DocumentFolderRoleRights>& roles() const { return m_roles; }
    const QHash<int, UserFlags>& loadedUsers() const { return m_loadedUsers; }
    const QHash<int, RoleFlags>& loadedRoles() const { return m_loadedRoles; }

    bool isUserDirty(const DocumentFolderUserRights& row) const;
    bool isRoleDirty(const DocumentFolderRoleRights& row) const;
    QList<DocumentFolderUserRights> dirtyUsers() const;
    QList<DocumentFolderRoleRights> dirtyRoles() const;
    int dirtyCount() const;
    bool hasChanges() const { return dirtyCount() > 0; }
    int adminCount() const;

    // At least one user keeps admin: taking it from the last one is refused.
    FolderRightsUserUpdateValidation validateUserUpdate(const DocumentFolderUserRights& changed) const;

private:
    QList<DocumentFolderUserRights> m_users;
    QList<DocumentFolderRoleRights> m_roles;
    QHash<int, UserFlags> m_loadedUsers;
    QHash<int, RoleFlags> m_loadedRoles;
};

struct FolderRightsKey {
    int folderId = 0;
    int tenantId = 0;
    friend auto operator<=>(const FolderRightsKey&, const FolderRightsKey&) = default;
};

// One folder's rights: users, then roles, loaded when first read; edits
// stay in memory until saved.
class FolderRights : public AsyncNotifier<FolderRightsState> {
public:
    FolderRights(FolderRightsKey key, Work work) : AsyncNotifier(std::move(work)), m_key(key) {}

    const FolderRightsKey& key() const { return m_key; }

    // On valid the row is in the state; refused while nothing is loaded.
    FolderRightsUserUpdateValidation replaceUserRights(const DocumentFolderUserRights& changed);
    // True when the row was put in the state.
    bool replaceRoleRights(const DocumentFolderRoleRights& changed);

private:
    FolderRightsKey m_key;
};

extern const Family<FolderRights, FolderRightsKey> folderRightsProvider;

} // namespace orv
