#pragma once

#include <QList>

#include "core/scope/async_notifier.h"
#include "core/scope/provider.h"
#include "modules/document/services/working_copy/document_sync_models.h"

namespace orv {

class DocumentRepository;
class LocalDocumentManager;

// The status with the three counts of the items.
DocumentSyncStatus _buildDocumentSyncStatus(const QList<DocumentSyncItem>& items);

// The working copies of one tenant judged against their server records.
// Built when first read and again after each invalidation; file changes do
// not refresh it.
class DocumentSyncStatusNotifier : public AsyncNotifier<DocumentSyncStatus> {
public:
    DocumentSyncStatusNotifier(int tenantId, const LocalDocumentManager& manager,
                               DocumentRepository& repository);
};

// By tenant id.
extern const Family<DocumentSyncStatusNotifier, int> documentSyncStatusProvider;

} // namespace orv
