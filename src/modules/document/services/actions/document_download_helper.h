#pragma once

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>

#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/document/models/document_model.h"

namespace orv {

// Asks the user where to save a file (the platform's save dialog).
class DocumentSaveDialog {
public:
    virtual ~DocumentSaveDialog() = default;
    // Answers the chosen path, or none when the user cancelled.
    virtual void askSavePath(const QString& proposedName, QObject* context,
                             Callback<std::optional<QString>> done) = 0;
};

// Writes downloaded bytes where the user chooses.
class DocumentDownloadHelper {
public:
    // Asks the dialog with buildFileName's proposal and writes the bytes
    // there, replacing a file only once all bytes are on disk. true when
    // written, false when cancelled; a failed write is the failure.
    static void saveBytes(DocumentSaveDialog& dialog, const QByteArray& bytes, const DocumentModel& document,
                          QObject* context, Callback<Result<bool>> done);
    // The document's name and extension as one plain file name ("Dokument"
    // when it has no name; the type stands in for a missing extension),
    // hardened so that it never holds a separator or a reserved name.
    static QString buildFileName(const DocumentModel& document);
    // The bytes at path, atomically: the old file or the complete new one.
    static Status writeFile(const QString& path, const QByteArray& bytes);
};

// The platform's dialog; the module's registration installs the real one.
// Without it every save counts as cancelled.
extern const Provider<DocumentSaveDialog> documentSaveDialogProvider;

} // namespace orv
