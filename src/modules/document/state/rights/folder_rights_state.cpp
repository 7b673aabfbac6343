/*
 * Holds the user and role rights of one folder while they are edited, next to a snapshot of the
 * rights as loaded. Edits replace rows in a copy of the state, which is then published; comparing
 * the rows with the snapshot tells which of them are dirty. User edits are checked first so that
 * the folder keeps an admin. Loading queries the users and then the roles, and yields a state only
 * when both have succeeded.
 */
#include "modules/document/state/rights/folder_rights_state.h"

#include "modules/document/data/folder_rights_repository.h"

namespace orv {

QString folderRightsUserUpdateValidationName(FolderRightsUserUpdateValidation value) {
    switch (value) {
    case FolderRightsUserUpdateValidation::valid:
        return QStringLiteral("FolderRightsUserUpdateValidation.valid");
    case FolderRightsUserUpdateValidation::userNotFound:
        return QStringLiteral("FolderRightsUserUpdateValidation.userNotFound");
    case FolderRightsUserUpdateValidation::lastAdminRequired:
        return QStringLiteral("FolderRightsUserUpdateValidation.lastAdminRequired");
    }
    // Reached only by a value outside the enumerators. With no default case, compilers can warn
    // when a new enumerator is left out above.
    return {};
}

// Takes the rows twice, as the editable lists and as the snapshot keyed by user or profile id, so
// nothing is dirty right after a load. Should an id occur twice, the snapshot keeps the last row's
// rights.
FolderRightsState FolderRightsState::fromCurrent(const QList<DocumentFolderRoleRights>& roles,
                                                 const QList<DocumentFolderUserRights>& users) {
    FolderRightsState state;
    state.m_users = users;
    state.m_roles = roles;
    state.m_loadedUsers.reserve(users.size());
    for (const DocumentFolderUserRights& u : users)
        state.m_loadedUsers.insert(u.userId, {u.folderRightsAdmin, u.folderRightsRead, u.folderRightsWrite});
    state.m_loadedRoles.reserve(roles.size());
    for (const DocumentFolderRoleRights& r : roles)
        state.m_loadedRoles.insert(r.profileId, {r.folderRightsRead, r.folderRightsWrite});
    return state;
}

// An argument left as nullopt keeps the present rows, while an empty list replaces them. The
// snapshot is carried over unchanged, so rows are still measured against the load and not against
// the previous edit.
FolderRightsState FolderRightsState::copyWith(std::optional<QList<DocumentFolderUserRights>> users,
                                              std::optional<QList<DocumentFolderRoleRights>> roles) const {
    FolderRightsState copy = *this;
    if (users)
        copy.m_users = std::move(*users);
    if (roles)
        copy.m_roles = std::move(*roles);
    return copy;
}

bool FolderRightsState::isUserDirty(const DocumentFolderUserRights& row) const {
    const auto loaded = m_loadedUsers.constFind(row.userId);
    // A row that was not in the load is compared with no rights at all: it is dirty once it grants
    // something.
    if (loaded == m_loadedUsers.constEnd())
        return row.folderRightsAdmin || row.folderRightsRead || row.folderRightsWrite;
    // Compares values and keeps no record of edits, so switching a right on and off again leaves
    // the row clean.
    return loaded->admin != row.folderRightsAdmin || loaded->read != row.folderRightsRead ||
           loaded->write != row.folderRightsWrite;
}

bool FolderRightsState::isRoleDirty(const DocumentFolderRoleRights& row) const {
    const auto loaded = m_loadedRoles.constFind(row.profileId);
    if (loaded == m_loadedRoles.constEnd())
        return row.folderRightsRead || row.folderRightsWrite;
    return loaded->read != row.folderRightsRead || loaded->write != row.folderRightsWrite;
}

QList<DocumentFolderUserRights> FolderRightsState::dirtyUsers() const {
    QList<DocumentFolderUserRights> dirty;
    for (const DocumentFolderUserRights& u : m_users)
        if (isUserDirty(u))
            dirty.append(u);
    return dirty;
}

QList<DocumentFolderRoleRights> FolderRightsState::dirtyRoles() const {
    QList<DocumentFolderRoleRights> dirty;
    for (const DocumentFolderRoleRights& r : m_roles)
        if (isRoleDirty(r))
            dirty.append(r);
    return dirty;
}

// Each dirty row adds 1, as true converts to 1: two changed users and one changed role give 3.
// Equals the combined length of dirtyUsers and dirtyRoles without building either list.
int FolderRightsState::dirtyCount() const {
    int count = 0;
    for (const DocumentFolderUserRights& u : m_users)
        count += isUserDirty(u);
    for (const DocumentFolderRoleRights& r : m_roles)
        count += isRoleDirty(r);
    return count;
}

// Counts the rows as edited, not as loaded, so an admin given up earlier in the same editing no
// longer counts.
int FolderRightsState::adminCount() const {
    int count = 0;
    for (const DocumentFolderUserRights& u : m_users)
        count += u.folderRightsAdmin;
    return count;
}

FolderRightsUserUpdateValidation
FolderRightsState::validateUserUpdate(const DocumentFolderUserRights& changed) const {
    const auto current =
        std::find_if(m_users.cbegin(), m_users.cend(),
                     [&](const DocumentFolderUserRights& u) { return u.userId == changed.userId; });
    if (current == m_users.cend())
        return FolderRightsUserUpdateValidation::userNotFound;
    // Only taking the admin right away can fail. With one admin left, clearing that flag gives
    // lastAdminRequired; with two, the first may be cleared and the second then may not. Changing
    // the read or write right of the last admin passes.
    if (current->folderRightsAdmin && !changed.folderRightsAdmin && adminCount() <= 1)
        return FolderRightsUserUpdateValidation::lastAdminRequired;
    return FolderRightsUserUpdateValidation::valid;
}

// Checks the change against the current rows and publishes it only when valid; any other verdict
// leaves the state untouched. While no rights are loaded, every user counts as not found. Nothing
// is sent to the server here, the row merely becomes dirty.
FolderRightsUserUpdateValidation FolderRights::replaceUserRights(const DocumentFolderUserRights& changed) {
    if (!state().hasValue())
        return FolderRightsUserUpdateValidation::userNotFound;
    const FolderRightsState& current = state().value();
    const FolderRightsUserUpdateValidation verdict = current.validateUserUpdate(changed);
    if (verdict != FolderRightsUserUpdateValidation::valid)
        return verdict;
    QList<DocumentFolderUserRights> users = current.users();
    for (DocumentFolderUserRights& u : users)
        if (u.userId == changed.userId)
            u = changed;
    // current refers into the state being replaced, so the new state is built from it before
    // setState runs, and it must not be read afterwards.
    setState(AsyncValue<FolderRightsState>::data(current.copyWith(users)));
    return verdict;
}

// Roles carry no admin right, so there is no rule to check: false means only that no rights are
// loaded or that the profile has no row, and then nothing is published.
bool FolderRights::replaceRoleRights(const DocumentFolderRoleRights& changed) {
    if (!state().hasValue())
        return false;
    const FolderRightsState& current = state().value();
    QList<DocumentFolderRoleRights> roles = current.roles();
    bool found = false;
    for (DocumentFolderRoleRights& r : roles) {
        if (r.profileId == changed.profileId) {
            r = changed;
            found = true;
        }
    }
    if (!found)
        return false;
    // nullopt keeps the user rows, including their unsaved edits.
    setState(AsyncValue<FolderRightsState>::data(current.copyWith(std::nullopt, roles)));
    return true;
}

namespace {

// Users first, then roles; the first failure ends the load with the
// server's message.
FolderRights::Work loadRights(AppScope& scope, FolderRightsKey key) {
    // The scope is captured by reference and must outlive the returned work; the key is copied.
    // The repository is looked up when the work runs, not when it is made.
    return [&scope, key](QObject* context, Callback<Result<FolderRightsState>> done) {
        using R = Result<FolderRightsState>;
        FolderRightsRepository& repository = folderRightsRepositoryOf(scope);
        repository.queryStreamFolderUserRights(
            key.tenantId, key.folderId, context,
            [&repository, key, context, done](RepoResult<QList<DocumentFolderUserRights>> users) {
                // A reply that reports success but carries no data also counts as a failure, so
                // the data is not dereferenced unchecked below.
                if (users.isFailure() || !users.data()) {
                    done(R::fail(
                        users.failureOr(QStringLiteral("Benutzerrechte konnten nicht geladen werden."))));
                    return;
                }
                // Copied because the reply ends with this callback, while the rows are needed
                // until the role query has answered.
                const QList<DocumentFolderUserRights> userRows = *users.data();
                repository.queryStreamFolderRoleRights(
                    key.tenantId, key.folderId, context,
                    [userRows, done](RepoResult<QList<DocumentFolderRoleRights>> roles) {
                        if (roles.isFailure() || !roles.data()) {
                            done(R::fail(roles.failureOr(
                                QStringLiteral("Rollenrechte konnten nicht geladen werden."))));
                            return;
                        }
                        // Both lists are present only here, so the rows and their snapshot are
                        // always made from one complete load.
                        done(R::ok(FolderRightsState::fromCurrent(*roles.data(), userRows)));
                    });
            });
    };
}

} // namespace

const Family<FolderRights, FolderRightsKey> folderRightsProvider{
    QStringLiteral("folderRightsProvider"), [](AppScope& scope, const FolderRightsKey& key) {
        return std::make_unique<FolderRights>(key, loadRights(scope, key));
    }};

} // namespace orv
