/*
 * Chains a document fetch, a save dialog with the file write, and the opening of the saved file,
 * and turns each end of that chain into a notice on the message bus. Both asynchronous steps carry
 * a copy of one Export value, which holds the services by reference and the starting object by a
 * weak pointer. The fetched bytes travel along to the last step, because whether the file may be
 * opened depends on them and on the path the user finally chose.
 */
#include "modules/key_management/services/export/download_key_pdf.h"

#include <QPointer>

#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/services/export/key_pdf_service.h"

namespace orv {

namespace {

// Copied into the callbacks, so the references must stay valid until the last one has run; origin
// turns null by itself when the object is destroyed.
struct Export {
    QPointer<QObject> origin;
    const AppLocalizations& l10n;
    KeyPdfService& service;
    KeyExportFileOpener& opener;
    AppMessageBus& bus;

    void fail(const QString& failureMessage, FailureCause cause = FailureCause::none) const {
        if (!origin)
            return;
        bus.error(l10n.pick(u"Fehler beim PDF-Export: ", u"Error while exporting PDF: ",
                            u"Erreur lors de l'exportation du PDF : ",
                            u"Errore durante l'esportazione del PDF: ") +
                  keyManagementErrorText(l10n, failureMessage, cause));
    }

    void saved(const QString& path, const QByteArray& bytes) const {
        bus.info(
            l10n.pick(u"Datei gespeichert: ", u"File saved: ", u"Fichier enregistré : ", u"File salvato: ") +
            path);
        // A file of another kind than the server's documents, or whose bytes
        // are not what its name says, stays saved but is not run.
        const bool opened = KeyPdfService::mayOpen(path, bytes) && opener.openFile(path);
        // A refused kind and a failed opening give the same warning; for a refused kind openFile()
        // is not even called.
        if (!opened && origin)
            bus.warning(l10n.pick(u"Lokale Datei konnte nicht geöffnet werden.",
                                  u"The local file could not be opened.",
                                  u"Le fichier local n’a pas pu être ouvert.",
                                  u"Non è stato possibile aprire il file locale."));
    }
};

} // namespace

void downloadKeyPdf(AppScope& scope, QObject* origin, KeyFileFetch fetch) {
    if (!origin)
        return;
    const Export job{origin, scope.read(appLocalizationsProvider).l10n(),
                     scope.read(keyExportFileServiceProvider), scope.read(keyExportFileOpenerProvider),
                     scope.read(appMessageBusProvider)};
    fetch(origin, [job](RepoResult<KeyFilePayload> fetched) {
        if (fetched.isFailure()) {
            const Failure failed = fetched.failureOr(QString());
            job.fail(failed.message, failed.cause);
            return;
        }
        // A success without a payload becomes one with no bytes, so the check below covers both
        // cases.
        const KeyFilePayload payload = fetched.data().value_or(KeyFilePayload{});
        // Nothing to save is the empty answer, not an empty file.
        if (payload.bytes.isEmpty()) {
            job.fail(KeyManagementRepository::kEmptyServerResponse);
            return;
        }
        const QString allFiles =
            job.l10n.pick(u"Alle Dateien", u"All files", u"Tous les fichiers", u"Tutti i file");
        job.service.savePdf(payload.bytes, payload.suggestedFilename, allFiles, job.origin,
                            [job, bytes = payload.bytes](Result<std::optional<QString>> outcome) {
                                // Any write is over by now: with origin gone, a saved file stays
                                // on disk but is neither announced nor opened.
                                if (!job.origin)
                                    return;
                                // Three ends: a failed write, a success without a path
                                // (cancelled), and a success with the path.
                                if (!outcome) {
                                    job.fail(outcome.errorMessage());
                                } else if (!outcome.value()) {
                                    job.bus.info(job.l10n.pick(u"Speichern abgebrochen.", u"Save cancelled.",
                                                               u"Enregistrement annulé.",
                                                               u"Salvataggio annullato."));
                                } else {
                                    job.saved(*outcome.value(), bytes);
                                }
                            });
    });
}

} // namespace orv
