/*
 * Supplies the desktop side of opening files, showing folders and asking for a save path.
 * installDocumentPlatform puts the three implementations into the scope as provider overrides, and
 * code reading those providers then gets them.
 */
#include "modules/document/presentation/platform/document_platform.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QFileInfo>
#include <QUrl>

#include "core/scope/app_scope.h"
#include "core/services/system/ui/platform_file_manager_launcher.h"
#include "modules/document/services/actions/document_download_helper.h"

namespace orv {

namespace {

// The process-wide launcher of the platform, as a scope object.
class PlatformFolderLauncher : public FileManagerLauncher {
public:
    bool openDirectory(const QString& path) override {
        return platformFileManagerLauncher().openDirectory(path);
    }
};

// The platform's save dialog, proposing the name and nothing else.
class FileDialogSaveDialog : public DocumentSaveDialog {
public:
    void askSavePath(const QString& proposedName, QObject* context,
                     Callback<std::optional<QString>> done) override {
        const QString path = QFileDialog::getSaveFileName(nullptr, QString(), proposedName);
        // getSaveFileName returns once the dialog is closed, with an empty string when it was
        // cancelled; that becomes nullopt, so done hears of a cancel too.
        deliver<std::optional<QString>>(context, std::move(done),
                                        path.isEmpty() ? std::nullopt : std::optional<QString>(path));
    }
};

} // namespace

DocumentOpenResult DesktopDocumentFileOpener::openFile(const QString& path) {
    // isFile is false for a missing path and for a directory, so both report fileNotFound, and the
    // desktop is not asked.
    if (!QFileInfo(path).isFile())
        return {DocumentOpenResultKind::fileNotFound, path};
    if (!QDesktopServices::openUrl(QUrl::fromLocalFile(path)))
        return {DocumentOpenResultKind::noAppToOpen, QStringLiteral("no application took %1").arg(path)};
    return {DocumentOpenResultKind::done, QString()};
}

void installDocumentPlatform(AppScope& scope) {
    // Each override is a factory, so the object is made when the scope calls it, not here.
    scope.overrideWith(documentFileOpenerProvider,
                       [](AppScope&) { return std::make_unique<DesktopDocumentFileOpener>(); });
    scope.overrideWith(documentFolderLauncherProvider,
                       [](AppScope&) { return std::make_unique<PlatformFolderLauncher>(); });
    scope.overrideWith(documentSaveDialogProvider,
                       [](AppScope&) { return std::make_unique<FileDialogSaveDialog>(); });
}

} // namespace orv
