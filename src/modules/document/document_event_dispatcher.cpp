/*
 * Turns pushed folder and rights commands into changes to a tenant's existing folder list and
 * tree. A decoded deletion is applied directly in handle; the other handled changes go through
 * reloadLater, which gathers tenant ids until the queued reloadPending takes them all and reloads
 * each list that still exists.
 */
#include "modules/document/document_event_dispatcher.h"

#include "core/scope/app_scope.h"
#include "document.pb.h"
#include "modules/document/mappers/document_mapper.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "wire/any_codec.h"

namespace orv {

Status DocumentEventDispatcher::handle(communicator::ProtoAction action,
                                       const communicator::ProtoCommand& command) {
    const int tenantId = command.meta().tenant_id();
    // Tenant 0 stands for no tenant here: the command is passed over and still answers ok.
    if (tenantId == 0)
        return Status::ok({});
    switch (action) {
    case communicator::DOC_COMMAND_DOCUMENT_FOLDER:
        // A delete that canUnpackInto turns down is not a failure: it falls through to the reload
        // below and answers ok.
        if (command.operation() == communicator::CRUD_DELETE &&
            wire::canUnpackInto(command.data(), document::ProtoDocumentFolder::default_instance())) {
            document::ProtoDocumentFolder proto;
            if (const auto failure = wire::unpackInto(command.data(), proto)) {
                reloadLater(tenantId);
                return Status::fail(QString::fromStdString(*failure));
            }
            const DocumentFolder folder = DocumentMapper::mapDocumentFolder(proto);
            if (FoldersByTenant* list = m_scope.existing(foldersByTenantProvider, tenantId))
                list->removeFolder(folder.folderId);
            if (DocumentTreeUi* tree = m_scope.existing(documentTreeUiProvider, tenantId))
                tree->deleteFolderNode(folder);
            return Status::ok({});
        }
        reloadLater(tenantId);
        return Status::ok({});
    case communicator::DOC_COMMAND_FOLDER_USER_RIGHT:
    case communicator::DOC_COMMAND_FOLDER_ROLE_RIGHT:
    case communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT:
        reloadLater(tenantId);
        return Status::ok({});
    default:
        return Status::ok({});
    }
}

void DocumentEventDispatcher::reloadLater(int tenantId) {
    if (m_pendingReloads.contains(tenantId))
        return;
    // An empty list means no call is queued yet, so this test must come before the append. Pushes
    // for tenants 7, 7 and 9 in one turn queue one call and leave 7 and 9 waiting.
    if (m_pendingReloads.isEmpty())
        QMetaObject::invokeMethod(this, &DocumentEventDispatcher::reloadPending, Qt::QueuedConnection);
    m_pendingReloads.append(tenantId);
}

void DocumentEventDispatcher::reloadPending() {
    // The member is emptied before the loop, so a push handled during a reload queues a new call
    // instead of changing the list being walked.
    const QList<int> tenants = std::exchange(m_pendingReloads, {});
    for (int tenantId : tenants) {
        // Looked up now: the list may have gone since the push.
        if (FoldersByTenant* list = m_scope.existing(foldersByTenantProvider, tenantId))
            list->reload();
    }
}

const Provider<DocumentEventDispatcher> documentEventDispatcherProvider{
    QStringLiteral("documentEventDispatcherProvider"),
    [](AppScope& scope) { return std::make_unique<DocumentEventDispatcher>(scope); }};

} // namespace orv
