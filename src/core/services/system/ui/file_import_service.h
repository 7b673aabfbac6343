#pragma once

#include <optional>

#include <QObject>
#include <QStringList>

#include "core/utils/callback.h"

class QWidget;

namespace orv {

// Picking local files and folders with the platform's file dialog
// (document templates, logos, folders to import). The dialog is
// window-modal to parent and opened with open(), so nothing blocks; done
// runs once with the choice, or nullopt when the user cancelled or the
// dialog failed.
class FileImportService {
public:
    struct PickOptions {
        // Without "." ("png", "docx"); empty allows any file.
        QStringList allowedExtensions{};
        QString label = QStringLiteral("Dateien auswählen");
    };

    static void pickFiles(QWidget* parent, PickOptions options, QObject* context,
                          Callback<std::optional<QStringList>> done);

    static void pickSingleFile(QWidget* parent, PickOptions options, QObject* context,
                               Callback<std::optional<QString>> done);

    struct DirectoryPickOptions {
        QString label = QStringLiteral("Ordner auswählen");
        // The confirm button's text ("Exportieren"); none keeps the dialog's own.
        std::optional<QString> acceptLabel{};
    };

    // One existing folder, as an absolute path.
    static void pickDirectory(QWidget* parent, DirectoryPickOptions options, QObject* context,
                              Callback<std::optional<QString>> done);

    // Where to save a new file: the dialog proposes proposedName in the
    // one type group of options (no extensions: any file). The path as
    // chosen, nothing added.
    static void pickSaveFile(QWidget* parent, PickOptions options, const QString& proposedName,
                             QObject* context, Callback<std::optional<QString>> done);

    // The dialog's file-type filter: "Bilder (*.png *.jpg)".
    static QString nameFilter(const PickOptions& options);
};

} // namespace orv
