/*
 * Checks that a path is an existing folder, passes it to the given launcher and reports through
 * done whether the file manager started. Both ways to fail are logged here and end in the same
 * false, so only the log tells them apart. The explorer launcher converts the path's separators
 * and starts its program detached.
 */
#include "core/services/system/open_in_file_manager_helper.h"

#include <QFileInfo>
#include <QProcess>

#include "core/logging/app_logger.h"

namespace orv {

namespace {
const QString kSource = QStringLiteral("OpenInFileManagerHelper/openDirectory");
} // namespace

QString ExplorerFileManagerLauncher::explorerArgument(const QString& path) {
    QString arg = path;
    arg.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return arg;
}

bool ExplorerFileManagerLauncher::openDirectory(const QString& path) {
    // The path is one list element, so a space does not split it: "C:/My Files" arrives as the
    // single argument "C:\My Files".
    return QProcess::startDetached(m_program, {explorerArgument(path)});
}

void OpenInFileManagerHelper::openDirectory(const QString& path, FileManagerLauncher& launcher,
                                            QObject* context, Callback<bool> done) {
    bool started = false;
    const LogData data{{QStringLiteral("path"), path}};
    if (!QFileInfo(path).isDir()) {
        AppLogger::warning(QStringLiteral("Directory does not exist"), {.source = kSource, .data = data});
    } else {
        started = launcher.openDirectory(path);
        if (!started)
            AppLogger::error(QStringLiteral("openDirectory failed"),
                             {.source = kSource,
                              .error = QStringLiteral("Der Dateimanager konnte nicht gestartet werden."),
                              .data = data});
    }
    deliver(QPointer<QObject>(context), std::move(done), started);
}

} // namespace orv
