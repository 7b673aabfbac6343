#pragma once

#include <functional>
#include <optional>
#include <set>
#include <tuple>

#include <QObject>
#include <QString>

#include "communicator.pb.h"
#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "modules/document/models/document_folder.h"

namespace orv {

class AppScope;
class DocumentFileSystemDropData;
class DocumentTreeUi;
struct DocumentFileSystemResult;
struct DocumentFolderRootTenantOptions;
struct RootFolderKey;

// Changes folders on the server for the documents screens. Each operation
// sends one folder command; once the server confirmed it, the tenant's
// drawer tree is patched with the folder the server returned (its folder
// list keeps its last load until it is loaded again). A failure shows one
// error notice for a few seconds and changes nothing. The operations ask
// nothing: the screens confirm before they call. Fire and forget: nothing
// is returned, nothing is thrown.
class FolderActions : public QObject {
    Q_OBJECT

public:
    explicit FolderActions(AppScope& scope);

    // name is trimmed and not empty; without a parent the folder becomes a
    // root folder of the tenant. It is created for the signed-in user, so
    // the call waits for the session.
    void addFolder(const QString& name, std::optional<int> parentFolderId, int tenantId);
    void renameFolder(const DocumentFolder& folder, const QString& name, int tenantId);
    // Sends the folder as it is given.
    void editFolder(const DocumentFolder& folder, int tenantId);
    // Removes the folder's node with its whole subtree.
    void deleteFolder(const DocumentFolder& folder, int tenantId);
    // Without a parent the folder moves to the top level of its tenant.
    void moveFolder(const DocumentFolder& folder, std::optional<int> newParentFolderId, int tenantId);
    // An unset release counts as off, so the first toggle switches it on.
    void toggleReleaseWebIntern(const DocumentFolder& folder, int tenantId);
    void toggleReleaseWebPublic(const DocumentFolder& folder, int tenantId);

    // Shares the root folder of args with another tenant, or stops sharing
    // it. The loaded share list shows the requested state at once and the
    // server's state once it answered; a refusal puts the previous entry
    // back with an error notice. done gets true once the server confirmed
    // it, and false at once (nothing sent, nothing shown) while a change of
    // the same tenant and root folder runs, or when the list is not loaded
    // or does not name the tenant.
    void setTenantShare(const RootFolderKey& args, bool shared, int targetTenantId, QObject* context,
                        Callback<bool> done);

    // Copies the drop into the folder on the server, with a progress notice
    // that ends by naming the imported files, the folder that holds them and
    // the errors. The drawer opens that folder (a directory dropped alone
    // becomes a new folder of its own; anything else lies in the target), and
    // the tenant's folders reload. An empty drop does nothing.
    void importDrop(const DocumentFileSystemDropData& drop, int targetFolderId, int tenantId);
    // Writes the folder with everything below it into the directory, with
    // a progress notice that ends by naming the written files and the
    // errors. A blank path does nothing.
    void exportFolder(const DocumentFolder& folder, const QString& targetDirectoryPath, int tenantId);

private:
    enum class Failure { add, edit, remove, move, share };

    // A share change in flight: root folder, its tenant, target tenant.
    using ShareChange = std::tuple<int, int, int>;

    // What the tree of the tenant does with the folder the server returned.
    using TreePatch = std::function<void(DocumentTreeUi& tree, const DocumentFolder& answered)>;

    void send(int tenantId, const DocumentFolder& folder, communicator::ProtoOperation operation,
              Failure failure, TreePatch patch);
    // Shows the server's or the repository's text; the fallback only for a
    // success that brought nothing. The text shown.
    template <class T> QString showFailure(const RepoResult<T>& result, Failure failure);
    QString fallbackText(Failure failure) const;
    void restoreShare(const RootFolderKey& args, const DocumentFolderRootTenantOptions& previous);
    // Puts the folders an import made into the drawer's tree and opens the
    // one holding what it brought; that folder's name, empty without a tree.
    QString showImported(const DocumentFileSystemDropData& drop, const DocumentFileSystemResult& result,
                         int targetFolderId, int tenantId);

    AppScope& m_scope;
    std::set<ShareChange> m_shareChanges;
};

extern const Provider<FolderActions> folderActionsProvider;

} // namespace orv
