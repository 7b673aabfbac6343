/*
 * Hands out the scope's documents repository through its rights interface, without making an
 * object of its own.
 */
#include "modules/document/data/folder_rights_repository.h"

#include "core/scope/app_scope.h"
#include "modules/document/data/document_repository.h"

namespace orv {

FolderRightsRepository& folderRightsRepositoryOf(AppScope& scope) {
    return scope.read(documentRepositoryProvider);
}

} // namespace orv
