#include "modules/document/services/working_copy/document_sync_models.h"

namespace orv {

QString documentSyncStateName(DocumentSyncState state) {
    switch (state) {
    case DocumentSyncState::synced:
        return QStringLiteral("DocumentSyncState.synced");
    case DocumentSyncState::localNewer:
        return QStringLiteral("DocumentSyncState.localNewer");
    case DocumentSyncState::serverNewer:
        return QStringLiteral("DocumentSyncState.serverNewer");
    case DocumentSyncState::conflict:
        return QStringLiteral("DocumentSyncState.conflict");
    }
    return {};
}

} // namespace orv
