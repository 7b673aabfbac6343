/*
 * Shows an action's outcome on the app message bus and refreshes the document, template or sync
 * status list it changed, passing over a list for which existing() returns null.
 */
#include "modules/document/services/actions/document_action_notices.h"

#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "modules/document/services/working_copy/document_sync_status_provider.h"
#include "modules/document/state/document_providers.h"

namespace orv {

void DocumentActionNotices::error(const QString& text) const {
    m_scope.read(appMessageBusProvider).error(text, {.persistent = false});
}

void DocumentActionNotices::message(const QString& text) const {
    m_scope.read(appMessageBusProvider).info(text);
}

void DocumentActionNotices::invalidateDocumentView(int folderId, bool isTemplate, int tenantId) const {
    // Templates are looked up by root folder, so folderId counts as the root folder's id in this
    // branch: folder 7 of tenant 3 gives RootFolderKey{7, 3}.
    if (isTemplate) {
        if (auto* templates =
                m_scope.existing(templatesByRootFolderProvider, RootFolderKey{folderId, tenantId}))
            templates->refresh();
        return;
    }
    if (auto* documents =
            m_scope.existing(documentsByFolderProvider, DocumentsByFolderKey{folderId, tenantId}))
        documents->refresh();
}

void DocumentActionNotices::invalidateSyncStatus(int tenantId) const {
    if (auto* status = m_scope.existing(documentSyncStatusProvider, tenantId))
        status->refresh();
}

} // namespace orv
