#pragma once

#include <functional>
#include <memory>

#include <QObject>

#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "modules/document/services/file_system/document_file_system_types.h"

namespace orv {

class DocumentRepository;

// How an import reaches the files it uploads.
struct DocumentFileSystemImportSettings {
    // Whether the file can be read; none: it opens for reading.
    std::function<bool(const QString& path)> readable = {};
};

// Copies a drop into a folder on the server, one step at a time: the
// dropped files first, then each dropped directory as a new folder with
// its content, to any depth. Names the server or Windows would refuse, a
// file that cannot be read, a directory that cannot be listed and a failed
// upload each add an error entry and the walk goes on; a folder that is
// not created is left out with everything in it. Links are never followed.
// Every file the walk reaches advances the progress. One service per
// import.
class DocumentFileSystemImportService : public QObject {
    Q_OBJECT

public:
    using EventHandler = std::function<void(const DocumentFileSystemEvent&)>;

    DocumentFileSystemImportService(DocumentRepository& repository, DocumentFileSystemImportSettings settings,
                                    QObject* parent = nullptr);

    // userId is recorded as creator of the new folders.
    void importDrop(const DocumentFileSystemDropData& drop, EventHandler onEvent, int targetFolderId,
                    int tenantId, int userId, QObject* context, Callback<DocumentFileSystemResult> done);

private:
    struct Run;
    // Uploads one file into the folder; done gets whether it was imported.
    void fileStep(const std::shared_ptr<Run>& run, const QString& path, int folderId, Callback<bool> done);
    // Creates the directory's folder below the parent and walks into it.
    void folderStep(const std::shared_ptr<Run>& run, const QString& path, int parentId,
                    std::function<void()> done);
    void walkInto(const std::shared_ptr<Run>& run, const QString& path, int folderId,
                  std::function<void()> done);

    DocumentRepository& m_repository;
    DocumentFileSystemImportSettings m_settings;
};

extern const Provider<DocumentFileSystemImportSettings> documentFileSystemImportSettingsProvider;

} // namespace orv
