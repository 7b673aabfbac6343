#pragma once

#include "core/services/system/open_in_file_manager_helper.h"

namespace orv {

// Linux and macOS: the desktop's default handler of the folder URL.
class DesktopServicesFileManagerLauncher : public FileManagerLauncher {
public:
    bool openDirectory(const QString& path) override;
};

// The launcher of this platform: the explorer on Windows, the desktop
// services elsewhere. Lives for the whole process.
FileManagerLauncher& platformFileManagerLauncher();

} // namespace orv
