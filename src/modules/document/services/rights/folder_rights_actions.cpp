/*
 * Runs the save of a folder's edited rights as a chain of repository calls, each started from the
 * answer to the one before. save() checks and collects the rows into a shared Run, sendUser and
 * sendRole work through them, propagate follows when asked for, and both success and failure end
 * in finish. The notifier's own state is the busy flag: it goes up in save() and comes down only
 * after the rights have been read back. The caller gets its result last.
 */
#include "modules/document/services/rights/folder_rights_actions.h"

#include "core/scope/app_scope.h"
#include "modules/document/data/folder_rights_repository.h"
#include "modules/document/state/folders_by_tenant.h"

namespace orv {

QString folderRightsApplyStatusName(FolderRightsApplyStatus status) {
    switch (status) {
    case FolderRightsApplyStatus::success:
        return QStringLiteral("FolderRightsApplyStatus.success");
    case FolderRightsApplyStatus::lastAdminRequired:
        return QStringLiteral("FolderRightsApplyStatus.lastAdminRequired");
    case FolderRightsApplyStatus::saveFailed:
        return QStringLiteral("FolderRightsApplyStatus.saveFailed");
    case FolderRightsApplyStatus::propagationFailed:
        return QStringLiteral("FolderRightsApplyStatus.propagationFailed");
    case FolderRightsApplyStatus::alreadyInProgress:
        return QStringLiteral("FolderRightsApplyStatus.alreadyInProgress");
    }
    return {};
}

// What one save carries from step to step. The callbacks hold it by shared pointer, so it lives
// until the last of them is gone.
struct FolderRightsActions::Run {
    QList<DocumentFolderUserRights> users;
    QList<DocumentFolderRoleRights> roles;
    std::optional<bool> overwriteAll; // none: no propagation
    _ApplyPhase phase = _ApplyPhase::saving;
    int saved = 0;
    QPointer<QObject> caller;
    Callback<FolderRightsApplyResult> done;
};

FolderRightsActions::FolderRightsActions(AppScope& scope, FolderRightsKey key)
    : Notifier<bool>(false), m_scope(scope), m_key(key) {}

void FolderRightsActions::saveCurrentFolder(QObject* context, Callback<FolderRightsApplyResult> done) {
    // No value means that propagation is skipped altogether, which differs from passing false.
    save(std::nullopt, context, std::move(done));
}

void FolderRightsActions::saveAndPropagate(bool overwriteAll, QObject* context,
                                           Callback<FolderRightsApplyResult> done) {
    // Both true and false lead to propagation; the value is handed on to the repository.
    save(overwriteAll, context, std::move(done));
}

void FolderRightsActions::save(std::optional<bool> overwriteAll, QObject* context,
                               Callback<FolderRightsApplyResult> done) {
    // The flag also covers the reading back at the end, so a second save is turned away until
    // finish has settled.
    if (state()) {
        deliver(context, std::move(done),
                FolderRightsApplyResult{FolderRightsApplyStatus::alreadyInProgress});
        return;
    }
    const AsyncValue<FolderRightsState>& rights = m_scope.read(folderRightsProvider, m_key).state();
    // Rights that are not loaded are refused with the same status as rights without an
    // administrator. Nothing has been sent at this point.
    if (!rights.hasValue() || rights.value().adminCount() < 1) {
        deliver(context, std::move(done),
                FolderRightsApplyResult{FolderRightsApplyStatus::lastAdminRequired});
        return;
    }
    auto run = std::make_shared<Run>();
    // The changed rows are taken over here, so the run keeps its own lists while the answers come
    // in.
    run->users = rights.value().dirtyUsers();
    run->roles = rights.value().dirtyRoles();
    run->overwriteAll = overwriteAll;
    run->caller = context;
    run->done = std::move(done);
    // Raised before the first row is posted, so that a second call made in between already finds
    // the save running.
    setState(true);
    // Every step answers later, so the first row goes out from the event loop.
    postToUi(this, [this, run] { sendUser(run, 0); });
}

// Sends one row and calls itself with the next index from the answer, so rows go out strictly one
// after another. An index past the end, at once for an empty list, moves on to the roles.
void FolderRightsActions::sendUser(std::shared_ptr<Run> run, qsizetype index) {
    if (index >= run->users.size()) {
        sendRole(run, 0);
        return;
    }
    const DocumentFolderUserRights& row = run->users.at(index);
    // A row without a single right is sent as a delete; one right is enough to make it an add.
    const bool none = !row.folderRightsAdmin && !row.folderRightsWrite && !row.folderRightsRead;
    folderRightsRepositoryOf(m_scope).commandFolderUserRight(
        m_key.tenantId, row, none ? communicator::CRUD_DELETE : communicator::CRUD_ADD, this,
        [this, run, index](RepoResult<DocumentFolderUserRights> answer) {
            if (answer.isFailure()) {
                failed(run);
                return;
            }
            ++run->saved;
            sendUser(run, index + 1);
        });
}

// Works like sendUser, but a role row has no administrator flag, and the end of the list decides
// how the run goes on.
void FolderRightsActions::sendRole(std::shared_ptr<Run> run, qsizetype index) {
    if (index >= run->roles.size()) {
        // Tests whether a value is present, not whether it is true. Without propagation the folder
        // list is reloaded only if at least one row was saved.
        if (run->overwriteAll)
            propagate(run);
        else
            finish(run, run->saved > 0, {FolderRightsApplyStatus::success});
        return;
    }
    const DocumentFolderRoleRights& row = run->roles.at(index);
    const bool none = !row.folderRightsWrite && !row.folderRightsRead;
    folderRightsRepositoryOf(m_scope).commandFolderRoleRight(
        m_key.tenantId, row, none ? communicator::CRUD_DELETE : communicator::CRUD_ADD, this,
        [this, run, index](RepoResult<DocumentFolderRoleRights> answer) {
            if (answer.isFailure()) {
                failed(run);
                return;
            }
            ++run->saved;
            sendRole(run, index + 1);
        });
}

void FolderRightsActions::propagate(std::shared_ptr<Run> run) {
    // From here on failed() reports propagationFailed instead of saveFailed.
    run->phase = _ApplyPhase::propagating;
    // Only the ids of the rows this run has just saved are passed on, not those of all users and
    // roles of the folder.
    QList<int> roleIds;
    for (const DocumentFolderRoleRights& r : run->roles)
        roleIds.append(r.profileId);
    QList<int> userIds;
    for (const DocumentFolderUserRights& u : run->users)
        userIds.append(u.userId);
    folderRightsRepositoryOf(m_scope).commandPropagateRights(
        m_key.tenantId, m_key.folderId, *run->overwriteAll, roleIds, userIds, this,
        [this, run](RepoResult<DocumentPropagateRightsResult> answer) {
            // An answer without data counts as a failure, since the number of subfolders is read
            // from it below.
            if (answer.isFailure() || !answer.data()) {
                failed(run);
                return;
            }
            finish(run, true, {FolderRightsApplyStatus::success, answer.data()->affectedChildren});
        });
}

// The phase picks the status. With three changed rows and an error on the third, saved is 2, so
// the result is saveFailed with partiallySaved set and the folder list is reloaded.
void FolderRightsActions::failed(std::shared_ptr<Run> run) {
    const bool partially = run->saved > 0;
    FolderRightsApplyResult result;
    result.status = run->phase == _ApplyPhase::saving ? FolderRightsApplyStatus::saveFailed
                                                      : FolderRightsApplyStatus::propagationFailed;
    result.partiallySaved = partially;
    finish(run, partially, result);
}

// Completes the run after success and failure alike. The result is held back until the rights have
// been read again, because reloadFailed is known only then.
void FolderRightsActions::finish(std::shared_ptr<Run> run, bool reloadFolders,
                                 FolderRightsApplyResult result) {
    if (reloadFolders) {
        if (auto* folders = m_scope.existing(foldersByTenantProvider, m_key.tenantId))
            folders->refresh();
    }
    // The rights as the server now holds them: every row clean again.
    FolderRights& rights = m_scope.read(folderRightsProvider, m_key);
    rights.refresh();
    // The slot has to cut its own connection, which exists only once connect() has returned; the
    // shared pointer lets it see the value assigned afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    auto settle = [this, run, result, &rights, connection]() mutable {
        // Changes that still report loading are passed over; the first settled state, with data or
        // an error, ends the wait.
        if (rights.state().isLoading())
            return;
        QObject::disconnect(*connection);
        result.reloadFailed = rights.state().hasError();
        // Lowered before the callback runs, so that the callback can start another save.
        setState(false);
        // If the caller is gone, its callback is dropped, but the flag has been cleared all the
        // same.
        if (run->caller)
            run->done(result);
    };
    *connection = connect(&rights, &StateHolder::changed, this, settle);
}

const Family<FolderRightsActions, FolderRightsKey> folderRightsActionsProvider{
    QStringLiteral("folderRightsActionsProvider"), [](AppScope& scope, const FolderRightsKey& key) {
        return std::make_unique<FolderRightsActions>(scope, key);
    }};

} // namespace orv
