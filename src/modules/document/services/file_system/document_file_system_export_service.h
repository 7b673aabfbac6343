#pragma once

#include <functional>
#include <memory>

#include <QHash>
#include <QObject>

#include "core/utils/callback.h"
#include "modules/document/models/document_folder.h"
#include "modules/document/models/document_model.h"
#include "modules/document/services/file_system/document_file_system_types.h"

namespace orv {

class DocumentRepository;

// Writes a folder of the server with every folder below it into a local
// directory: one directory per folder below one named after the exported
// folder, and every plain document of a folder as a file in its directory.
// Server names never leave the chosen directory: each is made a single safe
// name, an existing link or file is never written through or over (the new
// entry takes the next free number), and files are created exclusively, so
// nothing there is overwritten even when something else writes at the same
// time. A failed download leaves no file. Failures add German error entries
// and the export goes on. One service per export.
class DocumentFileSystemExportService : public QObject {
    Q_OBJECT

public:
    using EventHandler = std::function<void(const DocumentFileSystemEvent&)>;

    explicit DocumentFileSystemExportService(DocumentRepository& repository, QObject* parent = nullptr);

    // fileCount is the files written, folderCount the folders of the subtree.
    void exportFolder(int folderId, EventHandler onEvent, const QString& targetDirectory, int tenantId,
                      QObject* context, Callback<DocumentFileSystemResult> done);

    // One plain name for a folder or file: forbidden and control characters
    // become "_", white space one blank, no dots-only or empty name
    // ("Unbenannt"), no reserved device name, trailing point or more than
    // 200 bytes (the extension kept).
    static QString safeName(const QString& name);
    // The document's name with its extension (unless the name ends with it
    // already), or "Dokument_<id>" without a name; made safe.
    static QString documentFileName(const DocumentModel& document);
    // The folder and everything below it, breadth first; empty when the
    // folder is not in the list. Each folder at most once, so a list whose
    // parents form a cycle still ends.
    static QList<DocumentFolder> collectSubtree(const QList<DocumentFolder>& folders, int folderId);
    // A name in the directory that no entry (file, directory, link) has:
    // the name, else "base (n).ext" with the first free n.
    static QString uniqueName(const QString& directory, const QString& fileName);

private:
    struct Run;
    void loadDocuments(const std::shared_ptr<Run>& run, std::function<void()> done);
    void writeFolders(const std::shared_ptr<Run>& run, std::function<void()> done);
    void writeDocument(const std::shared_ptr<Run>& run, const DocumentModel& document,
                       const QString& directory, Callback<bool> done);
    // The folder's directory, made or reused; none (after an error entry)
    // when there cannot be one.
    std::optional<QString> directoryOf(const std::shared_ptr<Run>& run, const DocumentFolder& folder);

    DocumentRepository& m_repository;
};

} // namespace orv
