#pragma once

#include <functional>
#include <optional>

#include <QObject>
#include <QString>

#include "communicator.pb.h"
#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "modules/document/models/document_folder.h"

namespace orv {

class AppScope;
class DocumentTreeUi;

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

private:
    enum class Failure { add, edit, remove, move };

    // What the tree of the tenant does with the folder the server returned.
    using TreePatch = std::function<void(DocumentTreeUi& tree, const DocumentFolder& answered)>;

    void send(int tenantId, const DocumentFolder& folder, communicator::ProtoOperation operation,
              Failure failure, TreePatch patch);
    void showFailure(const RepoResult<DocumentFolder>& result, Failure failure);
    QString fallbackText(Failure failure) const;

    AppScope& m_scope;
};

extern const Provider<FolderActions> folderActionsProvider;

} // namespace orv
