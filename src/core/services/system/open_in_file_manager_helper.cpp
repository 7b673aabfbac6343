#include "core/services/system/open_in_file_manager_helper.h"

#include <QFileInfo>
#include <QLoggingCategory>
#include <QProcess>

namespace orv {

namespace {
Q_LOGGING_CATEGORY(lcFileManager, "orv.files.filemanager")

constexpr auto kSource = "OpenInFileManagerHelper/openDirectory";
} // namespace

QString ExplorerFileManagerLauncher::explorerArgument(const QString& path) {
    QString arg = path;
    arg.replace(QLatin1Char('/'), QLatin1Char('\\'));
    return arg;
}

bool ExplorerFileManagerLauncher::openDirectory(const QString& path) {
    return QProcess::startDetached(m_program, {explorerArgument(path)});
}

void OpenInFileManagerHelper::openDirectory(const QString& path, FileManagerLauncher& launcher,
                                            QObject* context, Callback<bool> done) {
    bool started = false;
    if (!QFileInfo(path).isDir()) {
        qCWarning(lcFileManager).noquote() << kSource << "Directory does not exist"
                                           << "path:" << path;
    } else {
        started = launcher.openDirectory(path);
        if (!started)
            qCCritical(lcFileManager).noquote() << kSource << "openDirectory failed"
                                                << "error: the file manager did not start"
                                                << "path:" << path;
    }
    deliver(QPointer<QObject>(context), std::move(done), started);
}

} // namespace orv
