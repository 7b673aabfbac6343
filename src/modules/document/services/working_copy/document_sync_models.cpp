/*
 * Answers small questions about a listed working-copy file from the item's own fields, without
 * reading the disk or asking the server: whether its folder tracks it, under which state it
 * counts, and how a state is spelled as text.
 */
#include "modules/document/services/working_copy/document_sync_models.h"

#include <QFileInfo>

#include "modules/document/services/helpers/document_path_helper.h"

namespace orv {

bool isExtraFile(const DocumentSyncItem& item) {
    if (!item.metadata)
        return true;
    // The sync record's name wins and the server record is only the fallback; with neither there
    // is no name to match, and the file counts as extra.
    std::optional<QString> tracked = item.metadata->fileName;
    if (!tracked && item.document)
        tracked = DocumentPathHelper::buildFileName(item.document->name, item.document->ext);
    return !tracked || QFileInfo(item.file).fileName() != *tracked;
}

std::optional<DocumentSyncState> countedState(const DocumentSyncItem& item) {
    if (item.olderVersion && item.state != DocumentSyncState::synced)
        return std::nullopt;
    return item.state;
}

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
