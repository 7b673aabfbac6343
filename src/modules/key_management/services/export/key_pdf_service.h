#pragma once

#include <optional>

#include <QByteArray>
#include <QObject>
#include <QString>
#include <QStringList>

#include "core/grpc/repo_error.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"

namespace orv {

class AppLocalizations;

// The one file-type group a save dialog offers; no extensions means any
// file.
struct KeyExportFileTypeGroup {
    QString label;
    QStringList extensions;
};

// Asks the user where to save a file (the platform's save dialog; tests
// answer with paths of their own). done runs once with the chosen path,
// or nullopt when the user cancelled.
class KeySaveLocationPicker {
public:
    virtual ~KeySaveLocationPicker() = default;
    // context: the widget that asked (the dialog's parent when it is one).
    virtual void pickSaveLocation(const QString& proposedName, const KeyExportFileTypeGroup& group,
                                  QObject* context, Callback<std::optional<QString>> done) = 0;
};

// Opens a saved file with the system's default application; false when
// that did not happen.
class KeyExportFileOpener {
public:
    virtual ~KeyExportFileOpener() = default;
    virtual bool openFile(const QString& path) = 0;
};

// Takes a document the server produced to a file where the user wants it.
class KeyPdfService {
public:
    explicit KeyPdfService(KeySaveLocationPicker& picker) : m_picker(picker) {}

    // Asks for a location with the server's name made safe and the group
    // its extension calls for, and writes the bytes there whole. done gets
    // the saved path, nullopt when the user cancelled (nothing written), or
    // the failure of the write (no partial file left).
    void savePdf(const QByteArray& bytes, const QString& suggestedFilename, const QString& allFilesLabel,
                 QObject* context, Callback<Result<std::optional<QString>>> done);

    // The server's name cut to a plain, safe file name ("document" when
    // nothing is left): no folders, "..", forbidden characters or
    // reserved device names.
    static QString proposedFileName(const QString& suggestedFilename);
    // xlsx, pdf and docx get their own group; anything else the all-files
    // group.
    static KeyExportFileTypeGroup fileTypeGroupFor(const QString& fileName, const QString& allFilesLabel);
    // Creates or replaces the file through a temporary one, so a failure
    // leaves no partial file behind.
    static Status writeFile(const QString& path, const QByteArray& bytes);
    // Whether a saved file may be handed to the default application: only
    // documents of the kinds the server makes whose bytes are of that kind
    // (a PDF starts with "%PDF-", xlsx and docx are zip archives).
    static bool mayOpen(const QString& path, const QByteArray& bytes);

private:
    KeySaveLocationPicker& m_picker;
};

// The platform parts; the module's screens register the real ones.
extern const Provider<KeySaveLocationPicker> keySaveLocationPickerProvider;
extern const Provider<KeyExportFileOpener> keyExportFileOpenerProvider;
extern const Provider<KeyPdfService> keyExportFileServiceProvider;

// The user text of a key-management failure message: a call that brought
// no answer by its cause (the server out of reach, no answer in time, the
// sign-in expired), the empty answer and an answer that is not valid in
// words, anything else (the server's own message) as it is.
QString keyManagementErrorText(const AppLocalizations& l10n, const QString& failureMessage,
                               FailureCause cause = FailureCause::none);
QString keyManagementErrorText(const AppLocalizations& l10n, const RepoError& error);

// The module's sentence for a failed load of its data.
QString keyManagementLoadFailed(const AppLocalizations& l10n);
// A failed load's why as the module's screens say it: the repository's own
// messages in words, the server's own message without its "Exception: ".
Failure keyManagementLoadFailure(const AppLocalizations& l10n, const Failure& failure);

// The notice of a failed change of the screens: "Fehler beim Speichern: ",
// "… Löschen: " or "… Aktualisieren: " with the error's text.
enum class KeyChangeKind { save, remove, update };
QString keyManagementChangeFailedText(const AppLocalizations& l10n, KeyChangeKind kind,
                                      const RepoError& error);

} // namespace orv
