/*
 * Connects the key export to the desktop: the save dialog comes from the shared file service, and
 * finished files open in the system's default application. Both classes are reached through
 * providers that the installer overrides in a scope.
 */
#include "modules/key_management/presentation/export/key_export_platform.h"

#include <QDesktopServices>
#include <QUrl>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/services/system/ui/file_import_service.h"

namespace orv {

void KeyFileDialogSaveLocationPicker::pickSaveLocation(const QString& proposedName,
                                                       const KeyExportFileTypeGroup& group, QObject* context,
                                                       Callback<std::optional<QString>> done) {
    // The cast gives null when the context is no widget, while the context itself is still passed
    // on for the callback.
    FileImportService::pickSaveFile(qobject_cast<QWidget*>(context), {group.extensions, group.label},
                                    proposedName, context, std::move(done));
}

bool DesktopKeyExportFileOpener::openFile(const QString& path) {
    return QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void installKeyExportPlatform(AppScope& scope) {
    // Each override is a factory, so nothing is built here.
    scope.overrideWith(keySaveLocationPickerProvider,
                       [](AppScope&) { return std::make_unique<KeyFileDialogSaveLocationPicker>(); });
    scope.overrideWith(keyExportFileOpenerProvider,
                       [](AppScope&) { return std::make_unique<DesktopKeyExportFileOpener>(); });
}

} // namespace orv
