/*
 * Writes server documents to a place the user picks, decides which of them may be opened
 * afterwards, and puts key-management failures into words. Saving runs from the cleaned file name
 * through the injected picker to writeFile(), and the outcome reaches the caller through one
 * callback. The picker and opener providers throw until real ones are registered, so the picker
 * has to be registered before the service is read from a scope. keyManagementErrorText() looks at
 * a failure's cause before its message, and the notices of failed changes are built on it.
 */
#include "modules/key_management/services/export/key_pdf_service.h"

#include <memory>

#include <QFileInfo>
#include <QSaveFile>

#include "core/l10n/app_localizations.h"
#include "core/scope/app_scope.h"
#include "core/system/safe_file_name.h"
#include "modules/key_management/data/key_management_repository.h"

namespace orv {

QString KeyPdfService::proposedFileName(const QString& suggestedFilename) {
    return SafeFileName::baseNameOf(suggestedFilename);
}

KeyExportFileTypeGroup KeyPdfService::fileTypeGroupFor(const QString& fileName,
                                                       const QString& allFilesLabel) {
    // The last dot counts, and letter case does not: "Liste.2.XLSX" gives "xlsx". Without a dot,
    // or with one at the end, ext is empty and the all-files group is returned.
    const qsizetype dot = fileName.lastIndexOf(QLatin1Char('.'));
    const QString ext = dot < 0 ? QString() : fileName.mid(dot + 1).toLower();
    if (ext == u"xlsx")
        return {QStringLiteral("Excel"), {QStringLiteral("xlsx")}};
    if (ext == u"pdf")
        return {QStringLiteral("PDF"), {QStringLiteral("pdf")}};
    if (ext == u"docx")
        return {QStringLiteral("Word"), {QStringLiteral("docx")}};
    return {allFilesLabel, {}};
}

Status KeyPdfService::writeFile(const QString& path, const QByteArray& bytes) {
    const auto failed = [&path](const QString& why) {
        return Status::fail(QStringLiteral("Datei %1 konnte nicht geschrieben werden: %2").arg(path, why));
    };
    // QSaveFile replaces path in commit() and not before, so an existing file keeps its content
    // until the new one is complete.
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        return failed(file.errorString());
    // A short write, such as on a full disk, counts as a failure. The reason is read before
    // cancelWriting() so that it is the one of the write.
    if (file.write(bytes) != bytes.size()) {
        const QString why = file.errorString();
        file.cancelWriting();
        return failed(why);
    }
    if (!file.commit())
        return failed(file.errorString());
    return Status::ok({});
}

bool KeyPdfService::mayOpen(const QString& path, const QByteArray& bytes) {
    // Looks at the path the user chose, not at the server's suggestion: a PDF saved as "list.xlsx"
    // fails the zip check and is not opened.
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == u"pdf")
        return bytes.startsWith("%PDF-");
    if (ext == u"xlsx" || ext == u"docx")
        return bytes.startsWith("PK\x03\x04");
    return false;
}

void KeyPdfService::savePdf(const QByteArray& bytes, const QString& suggestedFilename,
                            const QString& allFilesLabel, QObject* context,
                            Callback<Result<std::optional<QString>>> done) {
    using R = Result<std::optional<QString>>;
    // The group is derived from the cleaned name, so the name and the file type in the dialog
    // agree.
    const QString proposed = proposedFileName(suggestedFilename);
    m_picker.pickSaveLocation(proposed, fileTypeGroupFor(proposed, allFilesLabel), context,
                              [bytes, done = std::move(done)](std::optional<QString> path) {
                                  // Cancelling is a success without a value, which keeps it apart
                                  // from a failed write.
                                  if (!path) {
                                      done(R::ok(std::nullopt));
                                      return;
                                  }
                                  const Status written = writeFile(*path, bytes);
                                  done(written ? R::ok(path) : R::fail(written.failure()));
                              });
}

const Provider<KeySaveLocationPicker> keySaveLocationPickerProvider{
    QStringLiteral("keySaveLocationPickerProvider"), [](AppScope&) -> std::unique_ptr<KeySaveLocationPicker> {
        throw ScopeError(
            "keySaveLocationPickerProvider: the key-management screens register the save dialog");
    }};

const Provider<KeyExportFileOpener> keyExportFileOpenerProvider{
    QStringLiteral("keyExportFileOpenerProvider"), [](AppScope&) -> std::unique_ptr<KeyExportFileOpener> {
        throw ScopeError("keyExportFileOpenerProvider: the key-management screens register the file opener");
    }};

const Provider<KeyPdfService> keyExportFileServiceProvider{
    QStringLiteral("keyExportFileServiceProvider"), [](AppScope& scope) {
        // The service keeps a reference to the picker, which therefore has to outlive it.
        return std::make_unique<KeyPdfService>(scope.read(keySaveLocationPickerProvider));
    }};

QString keyManagementErrorText(const AppLocalizations& l10n, const QString& failureMessage,
                               FailureCause cause) {
    // The order matters: a known cause replaces the message altogether. The two repository
    // constants are compared for equality, so a server text that merely contains one passes
    // through unchanged.
    if (cause != FailureCause::none)
        return l10n.failureCause(cause);
    if (failureMessage == KeyManagementRepository::kEmptyServerResponse)
        return l10n.pick(u"Leere Antwort vom Server.", u"Empty response from server.",
                         u"Réponse vide du serveur.", u"Risposta vuota dal server.");
    if (failureMessage == KeyManagementRepository::kNoValidServerResponse)
        return l10n.pick(u"Keine gültige Antwort vom Server.", u"No valid response from server.",
                         u"Aucune réponse valide du serveur.", u"Nessuna risposta valida dal server.");
    return failureMessage;
}

QString keyManagementErrorText(const AppLocalizations& l10n, const RepoError& error) {
    return keyManagementErrorText(l10n, error.message(), error.cause());
}

QString keyManagementLoadFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Schlüsselverwaltung konnte nicht geladen werden.",
                     u"Key management could not be loaded.", u"La gestion des clés n’a pas pu être chargée.",
                     u"Non è stato possibile caricare la gestione delle chiavi.");
}

Failure keyManagementLoadFailure(const AppLocalizations& l10n, const Failure& failure) {
    // Returned untouched, with its cause, so that keyManagementErrorText() can still word it by
    // that cause later.
    if (failure.cause != FailureCause::none)
        return failure;
    Failure said = failure;
    said.message = keyManagementErrorText(l10n, failure.message);
    // Cuts the prefix at the start alone: "Exception: Not found" becomes "Not found", while the
    // same word further in stays.
    if (said.message.startsWith(KeyManagementRepository::kExceptionPrefix))
        said.message = said.message.mid(KeyManagementRepository::kExceptionPrefix.size()).trimmed();
    return said;
}

QString keyManagementChangeFailedText(const AppLocalizations& l10n, KeyChangeKind kind,
                                      const RepoError& error) {
    QString prefix;
    // Each prefix ends in a blank, since the error text is appended directly.
    switch (kind) {
    case KeyChangeKind::save:
        prefix = l10n.pick(u"Fehler beim Speichern: ", u"Error while saving: ",
                           u"Erreur lors de l'enregistrement : ", u"Errore durante il salvataggio: ");
        break;
    case KeyChangeKind::remove:
        prefix = l10n.pick(u"Fehler beim Löschen: ", u"Error while deleting: ",
                           u"Erreur lors de la suppression : ", u"Errore durante l'eliminazione: ");
        break;
    case KeyChangeKind::update:
        prefix = l10n.pick(u"Fehler beim Aktualisieren: ", u"Error while updating: ",
                           u"Erreur lors de la mise à jour : ", u"Errore durante l'aggiornamento: ");
        break;
    }
    return prefix + keyManagementErrorText(l10n, error);
}

} // namespace orv
