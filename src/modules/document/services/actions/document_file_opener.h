#pragma once

#include <QString>

#include "core/scope/provider.h"
#include "core/services/system/open_in_file_manager_helper.h"

namespace orv {

// How handing a file to the system's default application went.
enum class DocumentOpenResultKind { done, noAppToOpen, fileNotFound, permissionDenied, blockedType, error };

// "done", "noAppToOpen" ...
QString documentOpenResultKindName(DocumentOpenResultKind kind);

struct DocumentOpenResult {
    DocumentOpenResultKind kind = DocumentOpenResultKind::done;
    QString message;
};

// Opens a local file with the system's default application.
class DocumentFileOpener {
public:
    virtual ~DocumentFileOpener() = default;
    virtual DocumentOpenResult openFile(const QString& path) = 0;
};

// Whether a working copy may go to the default application at all: office
// documents, text, PDF and images only, never anything the system would
// run (a script, a launcher, a program).
bool isOpenableDocumentFile(const QString& path);

// The platform parts; the module's registration installs the real ones.
extern const Provider<DocumentFileOpener> documentFileOpenerProvider;
// Shows a working copy's folder in the file manager.
extern const Provider<FileManagerLauncher> documentFolderLauncherProvider;

} // namespace orv
