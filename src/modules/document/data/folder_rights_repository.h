#pragma once

#include <QList>
#include <QObject>

#include "communicator.pb.h"
#include "core/grpc/repo_result.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "modules/document/models/folder_rights_models.h"

namespace orv {

class AppScope;

// The rights operations of the documents module: a folder's user and role
// rows, a row's change, and the propagation onto subfolders.
class FolderRightsRepository {
public:
    virtual ~FolderRightsRepository() = default;

    virtual void queryStreamFolderUserRights(int tenantId, int folderId, QObject* context,
                                             Callback<RepoResult<QList<DocumentFolderUserRights>>> done) = 0;
    // Envelopes without a row are passed over.
    virtual void queryStreamFolderRoleRights(int tenantId, int folderId, QObject* context,
                                             Callback<RepoResult<QList<DocumentFolderRoleRights>>> done) = 0;
    // The row as the server answered it.
    virtual void commandFolderUserRight(int tenantId, const DocumentFolderUserRights& row,
                                        communicator::ProtoOperation operation, QObject* context,
                                        Callback<RepoResult<DocumentFolderUserRights>> done) = 0;
    virtual void commandFolderRoleRight(int tenantId, const DocumentFolderRoleRights& row,
                                        communicator::ProtoOperation operation, QObject* context,
                                        Callback<RepoResult<DocumentFolderRoleRights>> done) = 0;
    virtual void commandPropagateRights(int tenantId, int folderId, bool overwriteAll,
                                        const QList<int>& roleIds, const QList<int>& userIds,
                                        QObject* context,
                                        Callback<RepoResult<DocumentPropagateRightsResult>> done) = 0;
};

// The scope's rights repository: the documents repository itself.
FolderRightsRepository& folderRightsRepositoryOf(AppScope& scope);

} // namespace orv
