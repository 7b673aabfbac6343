/*
 * Sends folder changes to the server and brings its answers into the drawer tree and the share
 * list. Adding, renaming, editing, deleting and moving all end in send, which applies the given
 * tree patch only after the server confirmed. Sharing runs the other way round: the loaded list
 * changes first and is put back on a refusal, while m_shareChanges blocks a second change with the
 * same key. Failures of both paths meet in showFailure, which picks the server's text or a
 * fallback in the user's language.
 */
#include "modules/document/services/folder_operations/folder_actions.h"

#include <memory>

#include <QPointer>
#include <string_view>

#include "core/l10n/app_locale.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/folder_operations/folder_actions_support.h"
#include "modules/document/state/document_providers.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv {

using folder_actions::whenSessionSettled;

namespace {

// The folder the user has just made shows at once: its parent opens and it
// is selected.
void showAddedFolder(DocumentTreeUi& tree, const DocumentFolder& added) {
    // The node has to be in the tree before it can be revealed by its id.
    tree.addFolderNode(added);
    tree.revealFolderNode(added.folderId);
}

} // namespace

FolderActions::FolderActions(AppScope& scope) : m_scope(scope) {}

void FolderActions::addFolder(const QString& name, std::optional<int> parentFolderId, int tenantId) {
    whenSessionSettled(m_scope.read(sessionManagerProvider), this,
                       [this, name, parentFolderId, tenantId](const AsyncValue<SessionModel>& session) {
                           // Without a session there is no user to name as creator, so nothing is
                           // sent. The session's error is wrapped as a repository failure to take
                           // the same way to the user as a refused command.
                           if (!session.hasValue()) {
                               showFailure(RepoResult<DocumentFolder>::failureMessage(session.errorMessage()),
                                           Failure::add);
                               return;
                           }
                           DocumentFolder folder;
                           folder.name = name;
                           folder.tenantId = tenantId;
                           folder.parentId = parentFolderId;
                           folder.right = 2;
                           folder.createdUserId = session.value().userId;
                           send(tenantId, folder, communicator::CRUD_ADD, Failure::add, &showAddedFolder);
                       });
}

// Goes out as a full update of a copy with the new name, so a failure shows the text for editing.
void FolderActions::renameFolder(const DocumentFolder& folder, const QString& name, int tenantId) {
    editFolder(folder.copyWith({.name = name}), tenantId);
}

void FolderActions::editFolder(const DocumentFolder& folder, int tenantId) {
    send(tenantId, folder, communicator::CRUD_UPDATE, Failure::edit,
         [](DocumentTreeUi& tree, const DocumentFolder& edited) { tree.updateFolderNode(edited); });
}

// The patch runs on the folder the server returned, not on the one passed in; until the answer
// arrives the node stays in the tree.
void FolderActions::deleteFolder(const DocumentFolder& folder, int tenantId) {
    send(tenantId, folder, communicator::CRUD_DELETE, Failure::remove,
         [](DocumentTreeUi& tree, const DocumentFolder& deleted) { tree.deleteFolderNode(deleted); });
}

void FolderActions::moveFolder(const DocumentFolder& folder, std::optional<int> newParentFolderId,
                               int tenantId) {
    // Assigned, not copied with: a move to the top level must drop the id.
    DocumentFolder moved = folder;
    moved.parentId = newParentFolderId;
    // The move is an ordinary update with another parent id; only the failure text and the patch
    // tell it from an edit. The patch takes the requested parent from the capture rather than from
    // the answer, and no value there means the top level.
    send(tenantId, moved, communicator::CRUD_UPDATE, Failure::move,
         [newParentFolderId](DocumentTreeUi& tree, const DocumentFolder& answered) {
             tree.moveFolderNode(answered, newParentFolderId);
         });
}

// Flips the value the caller's copy holds: unset or false sends true, true sends false. A stale
// copy therefore sends the state it was meant to leave.
void FolderActions::toggleReleaseWebIntern(const DocumentFolder& folder, int tenantId) {
    editFolder(folder.copyWith({.releaseWebIntern = !folder.releaseWebIntern.value_or(false)}), tenantId);
}

void FolderActions::toggleReleaseWebPublic(const DocumentFolder& folder, int tenantId) {
    editFolder(folder.copyWith({.releaseWebPublic = !folder.releaseWebPublic.value_or(false)}), tenantId);
}

void FolderActions::send(int tenantId, const DocumentFolder& folder, communicator::ProtoOperation operation,
                         Failure failure, TreePatch patch) {
    // Runs when the command is answered. A success without data counts as a failure here, since
    // the patch needs the returned folder.
    auto done = [this, tenantId, failure, patch = std::move(patch)](RepoResult<DocumentFolder> result) {
        if (!result.isSuccess() || !result.data()) {
            showFailure(result, failure);
            return;
        }
        // Only a tree that exists is patched: one not built yet loads the
        // server's list, which holds the change already.
        if (DocumentTreeUi* tree = m_scope.existing(documentTreeUiProvider, tenantId))
            patch(*tree, *result.data());
    };
    // Passing this as context ties the answer to the lifetime of FolderActions, which done
    // captures as a raw pointer.
    m_scope.read(documentRepositoryProvider)
        .commandDocumentFolderAsync(tenantId, folder, operation, this, std::move(done));
}

// A failure without a message and a success without data both leave message empty and so reach the
// fallback. The text is returned so that a caller can log exactly what was shown.
template <class T> QString FolderActions::showFailure(const RepoResult<T>& result, Failure failure) {
    const QString message = result.isFailure() ? result.message().value_or(QString()) : QString();
    const QString text = message.isEmpty() ? fallbackText(failure) : message;
    m_scope.read(appMessageBusProvider).error(text, {.persistent = false});
    return text;
}

void FolderActions::setTenantShare(const RootFolderKey& args, bool shared, int targetTenantId,
                                   QObject* context, Callback<bool> done) {
    // The source tenant is part of the key, so changes to different target tenants or different
    // root folders may run side by side.
    const ShareChange change{args.rootFolderId, args.tenantId, targetTenantId};
    // Takes done by reference and moves it out, so it may be called once at most and only directly
    // before a return; further down done is moved into answer instead.
    auto answerAtOnce = [context, &done](bool value) { deliver<bool>(context, std::move(done), value); };
    if (m_shareChanges.count(change)) {
        answerAtOnce(false);
        return;
    }
    TenantSharesByRootFolder* shares = m_scope.existing(tenantSharesByRootFolderProvider, args);
    const std::optional<DocumentFolderRootTenantOptions> previous =
        shares ? shares->optionOf(targetTenantId) : std::nullopt;
    // Without the previous entry there would be nothing to put back after a refusal. This check
    // stands before the insert, because a key entered and then left by an early return would block
    // that tenant for good.
    if (!previous) {
        answerAtOnce(false);
        return;
    }
    m_shareChanges.insert(change);
    // Shown before the server has answered; previous keeps the old entry for restoreShare.
    shares->replaceOption(previous->copyWith(shared));

    const LogData data{{QStringLiteral("tenantId"), args.tenantId},
                       {QStringLiteral("rootFolderId"), args.rootFolderId},
                       {QStringLiteral("targetTenantId"), targetTenantId},
                       {QStringLiteral("shared"), shared}};
    // The request is bound to this, not to context, so a dialog closed meanwhile does not stop the
    // list from being updated or restored. Only the call of done is dropped then.
    Callback<bool> answer = [guard = QPointer<QObject>(context), done = std::move(done)](bool value) {
        if (guard)
            done(value);
    };
    m_scope.read(documentRepositoryProvider)
        .commandSharedRootTenantOption(
            args.tenantId, args.rootFolderId, shared, targetTenantId, this,
            [this, args, change, previous = *previous, data,
             answer](RepoResult<DocumentFolderRootTenantOptions> result) {
                // Whatever happens below, the tenant may be changed again.
                m_shareChanges.erase(change);
                if (result.isSuccess() && result.data()) {
                    // The list may have gone with its dialog meanwhile.
                    if (auto* shares = m_scope.existing(tenantSharesByRootFolderProvider, args))
                        shares->replaceOption(*result.data());
                    answer(true);
                    return;
                }
                // previous was copied into the callback, so the old state can be restored even
                // though the list already shows the new one.
                restoreShare(args, previous);
                const QString shown = showFailure(result, Failure::share);
                AppLogger::error(
                    QStringLiteral("setTenantShare failed"),
                    {.source = QStringLiteral("FolderActions/setTenantShare"), .error = shown, .data = data});
                answer(false);
            });
}

// Looks the list up again instead of keeping a pointer from the start of the change, as it may be
// gone by now; then there is nothing to restore.
void FolderActions::restoreShare(const RootFolderKey& args, const DocumentFolderRootTenantOptions& previous) {
    if (auto* shares = m_scope.existing(tenantSharesByRootFolderProvider, args))
        shares->replaceOption(previous);
}

QString FolderActions::fallbackText(Failure failure) const {
    // German, English, French, Italian, by Failure.
    static constexpr std::u16string_view texts[][4] = {
        {u"Der Ordner konnte nicht hinzugefügt werden.", u"The folder could not be added.",
         u"Le dossier n’a pas pu être ajouté.", u"Non è stato possibile aggiungere la cartella."},
        {u"Der Ordner konnte nicht geändert werden.", u"The folder could not be changed.",
         u"Le dossier n’a pas pu être modifié.", u"Non è stato possibile modificare la cartella."},
        {u"Der Ordner konnte nicht gelöscht werden.", u"The folder could not be deleted.",
         u"Le dossier n’a pas pu être supprimé.", u"Non è stato possibile eliminare la cartella."},
        {u"Der Ordner konnte nicht verschoben werden.", u"The folder could not be moved.",
         u"Le dossier n’a pas pu être déplacé.", u"Non è stato possibile spostare la cartella."},
        {u"Freigabe konnte nicht gespeichert werden.", u"The share could not be saved.",
         u"Le partage n’a pas pu être enregistré.", u"Non è stato possibile salvare la condivisione."}};
    // The enum value is the row number, so the rows must keep the order of Failure: move is 3 and
    // takes the fourth row. A new value needs its row at the same place.
    const auto& row = texts[int(failure)];
    return m_scope.read(appLocalizationsProvider).l10n().pick(row[0], row[1], row[2], row[3]);
}

const Provider<FolderActions> folderActionsProvider{
    QStringLiteral("folderActionsProvider"),
    [](AppScope& scope) { return std::make_unique<FolderActions>(scope); }};

} // namespace orv
