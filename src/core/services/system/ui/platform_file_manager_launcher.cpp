/*
 * Picks the folder launcher at compile time and shares one instance of it, which is created on the
 * first call and must not be deleted by callers.
 */
#include "core/services/system/ui/platform_file_manager_launcher.h"

#include <QDesktopServices>
#include <QUrl>

namespace orv {

bool DesktopServicesFileManagerLauncher::openDirectory(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

FileManagerLauncher& platformFileManagerLauncher() {
#ifdef Q_OS_WIN
    static ExplorerFileManagerLauncher launcher;
#else
    static DesktopServicesFileManagerLauncher launcher;
#endif
    return launcher;
}

} // namespace orv
