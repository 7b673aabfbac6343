#pragma once

#include <QObject>
#include <QString>

#include "core/utils/callback.h"

namespace orv {

// Shows a local folder in the platform's file manager.
class FileManagerLauncher {
public:
    virtual ~FileManagerLauncher() = default;
    // True once the file manager was started (its end is not awaited).
    virtual bool openDirectory(const QString& path) = 0;
};

// Windows: starts "explorer.exe" with the folder as its one argument, in
// native separators. Never goes through a shell.
class ExplorerFileManagerLauncher : public FileManagerLauncher {
public:
    explicit ExplorerFileManagerLauncher(QString program = QStringLiteral("explorer.exe"))
        : m_program(std::move(program)) {}

    bool openDirectory(const QString& path) override;

    // The argument the explorer gets: every "/" turned into "\".
    static QString explorerArgument(const QString& path);

private:
    QString m_program;
};

class OpenInFileManagerHelper {
public:
    // Opens an existing folder; done gets false (after a log entry) when the
    // folder does not exist or the file manager could not be started.
    // The platform's launcher is platformFileManagerLauncher() in
    // core/services/system/ui/.
    static void openDirectory(const QString& path, FileManagerLauncher& launcher, QObject* context,
                              Callback<bool> done);
};

} // namespace orv
