#pragma once

#include <optional>

#include <QHash>
#include <QList>
#include <QString>

#include "modules/document/models/document_model.h"
#include "modules/document/services/working_copy/file_signature.h"
#include "modules/document/services/working_copy/local_document_metadata.h"

namespace orv {

// The sync state of a working copy. The order is interface: the overview
// ranks and labels items by position.
enum class DocumentSyncState {
    synced,      // as last synchronised, and the server has nothing newer (or no copy at all)
    localNewer,  // changed here since (or its sync record is missing or incomplete)
    serverNewer, // changed on the server since; the copy is unchanged
    conflict,    // both
};

// "DocumentSyncState.synced" ...
QString documentSyncStateName(DocumentSyncState state);

struct DocumentSyncInfo {
    bool hasLocalFile = false;
    DocumentSyncState state = DocumentSyncState::synced;

    friend bool operator==(const DocumentSyncInfo&, const DocumentSyncInfo&) = default;
};

// What each content file of a document's folder looked like, by name.
using CopySignatures = QHash<QString, FileSignature>;

// One content file of a working copy's folder found on disk: the working
// copy itself, or a file beside it (an earlier name the editor saved to).
struct DocumentSyncItem {
    qint64 tenantId = 0;
    qint64 documentId = 0;
    // The document's folder in the drawer tree; filled in by the overview.
    std::optional<QString> folderPath = {};
    // The file (the newest content file of its folder comes first).
    QString file;
    // What the file looked like when it was listed: a discard from the
    // overview removes it only while it still looks so.
    FileSignature signature = {};
    // Absent when missing or unreadable.
    std::optional<LocalDocumentMetadata> metadata = {};
    DocumentSyncState state = DocumentSyncState::synced;
    // Its content is a version of the document synchronised before the
    // current one (not a local change, though not the current content).
    bool olderVersion = false;
    // The server record, once the status has fetched it.
    std::optional<DocumentModel> document = {};

    // Only the folder path changes; none keeps the old one.
    DocumentSyncItem copyWith(const std::optional<QString>& newFolderPath = std::nullopt) const {
        DocumentSyncItem copy = *this;
        if (newFolderPath)
            copy.folderPath = newFolderPath;
        return copy;
    }
};

// Whether the item's file is not the tracked file of its folder (the one
// its sync record names, else the record's own file name): a file whose
// base version is unknown, so uploading it is always the conflict's
// question. Without a sync record no file is tracked.
bool isExtraFile(const DocumentSyncItem& item);

// The state an item is counted under (the overview's summary, the badge of
// "In Arbeit"): none for a file that holds a version synchronised before,
// which reads "Ältere Version" and is no change of the user's.
std::optional<DocumentSyncState> countedState(const DocumentSyncItem& item);

// The working copies of one tenant with their states.
struct DocumentSyncStatus {
    int localNewerCount = 0;
    int serverNewerCount = 0;
    int conflictCount = 0;
    QList<DocumentSyncItem> items; // in scan order
};

} // namespace orv
