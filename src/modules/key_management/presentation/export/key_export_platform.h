#pragma once

#include "modules/key_management/services/export/key_pdf_service.h"

namespace orv {

class AppScope;

// The platform's save dialog, window-modal to the widget that asked.
class KeyFileDialogSaveLocationPicker : public KeySaveLocationPicker {
public:
    void pickSaveLocation(const QString& proposedName, const KeyExportFileTypeGroup& group, QObject* context,
                          Callback<std::optional<QString>> done) override;
};

// The system's default application for the file.
class DesktopKeyExportFileOpener : public KeyExportFileOpener {
public:
    bool openFile(const QString& path) override;
};

// Installs both in a scope (the module's registration).
void installKeyExportPlatform(AppScope& scope);

} // namespace orv
