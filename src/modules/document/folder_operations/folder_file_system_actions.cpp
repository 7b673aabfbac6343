// The import of dropped files and folders through FolderActions.

#include <string_view>

#include "core/l10n/app_locale.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/file_system/document_file_system_import_service.h"
#include "modules/document/folder_operations/folder_actions.h"
#include "modules/document/folder_operations/folder_actions_support.h"
#include "modules/document/state/folders_by_tenant.h"

namespace orv {

namespace {

// The values index the rows of kImportTexts, so both must keep the same order: errors is 7 and
// picks the eighth row. The compiler does not check that the row count matches; a value added here
// without a row would read past the table.
enum class ImportText {
    title,
    preparing,
    running,
    done,
    doneWithErrors,
    filesImported,
    filesImportedAnd,
    errors,
    failedTitle,
    failed
};

// German, English, French, Italian, by ImportText.
constexpr std::u16string_view kImportTexts[][4] = {
    {u"Dokumentimport", u"Document import", u"Importation de documents", u"Importazione documenti"},
    {u"Import wird vorbereitet...", u"Preparing import...", u"Préparation de l’importation...",
     u"Preparazione importazione..."},
    {u"Dateien werden importiert...", u"Importing files...", u"Importation des fichiers...",
     u"Importazione dei file..."},
    {u"Import abgeschlossen", u"Import completed", u"Importation terminée", u"Importazione completata"},
    {u"Import abgeschlossen mit Fehlern", u"Import completed with errors",
     u"Importation terminée avec des erreurs", u"Importazione completata con errori"},
    {u" Datei(en) importiert.", u" file(s) imported.", u" fichier(s) importé(s).", u" file importati."},
    {u" Datei(en) importiert, ", u" file(s) imported, ", u" fichier(s) importé(s), ", u" file importati, "},
    {u" Fehler.", u" error(s).", u" erreur(s).", u" errori."},
    {u"Import fehlgeschlagen", u"Import failed", u"Échec de l’importation", u"Importazione non riuscita"},
    {u"Dateien oder Ordner konnten nicht importiert werden.", u"Files or folders could not be imported.",
     u"Les fichiers ou dossiers n’ont pas pu être importés.",
     u"Non è stato possibile importare file o cartelle."}};

} // namespace

using folder_actions::whenSessionSettled;

// Runs one import from start to finish: it waits for the session, opens a progress notice, hands
// the drop to an import service and closes the notice with the result. The call returns without a
// result of its own; the user learns the outcome from the message bus. An empty drop ends at once,
// with no notice.
void FolderActions::importDrop(const DocumentFileSystemDropData& drop, int targetFolderId, int tenantId) {
    if (drop.isEmpty())
        return;
    // Texts in the language of the moment they show.
    auto text = [this](ImportText which) {
        // The row holds German, English, French and Italian in the order pick() takes them.
        const auto& row = kImportTexts[int(which)];
        return m_scope.read(appLocalizationsProvider).l10n().pick(row[0], row[1], row[2], row[3]);
    };
    // Read when used: the callbacks run while this holder (and its scope) lives.
    auto bus = [this]() -> AppMessageBus& { return m_scope.read(appMessageBusProvider); };
    // The callback may run after this method has returned, so the drop, the ids and the two
    // helpers are captured by value; a reference to a parameter or local would dangle.
    whenSessionSettled(
        m_scope.read(sessionManagerProvider), this,
        [this, drop, targetFolderId, tenantId, text, bus](const AsyncValue<SessionModel>& session) {
            // Without a session there is no user id to import for. This ends before a progress
            // notice is opened, so a single error message is enough and nothing is left to close.
            // The log entry has an empty error text when the session settled without a value and
            // without an error.
            if (!session.hasValue()) {
                bus().error(text(ImportText::failed), {.persistent = false});
                AppLogger::error(QStringLiteral("importDrop failed"),
                                 {.source = QStringLiteral("FolderActions/importDrop"),
                                  .error = session.hasError() ? session.errorMessage() : QString(),
                                  .data = {{QStringLiteral("tenantId"), tenantId},
                                           {QStringLiteral("targetFolderId"), targetFolderId}}});
                return;
            }
            // The number returned here identifies the notice; both callbacks below pass it back so
            // that progress and result land on this same notice. The file count is the total at
            // the start, and later updates bring their own.
            const int notice = bus().showProgress(text(ImportText::preparing), text(ImportText::title),
                                                  drop.analyze().fileCount);
            // Allocated on the heap because the import can outlast this callback; the result
            // callback releases it.
            auto* service = new DocumentFileSystemImportService(
                m_scope.read(documentRepositoryProvider),
                m_scope.read(documentFileSystemImportSettingsProvider), this);
            service->importDrop(
                drop,
                [text, notice, bus](const DocumentFileSystemEvent& event) {
                    // The event is a variant; kinds other than progress are passed over here, and
                    // the final figures come with the result callback.
                    if (const auto* progress = std::get_if<DocumentFileSystemProgress>(&event))
                        bus().updateProgress(notice, progress->processed, progress->name,
                                             text(ImportText::running), text(ImportText::title),
                                             progress->total);
                },
                targetFolderId, tenantId, int(session.value().userId), this,
                [this, service, notice, tenantId, text, bus](const DocumentFileSystemResult& result) {
                    // Deferred instead of a plain delete, because the service may still be running
                    // the code that called back; the event loop destroys it once control has
                    // returned there.
                    service->deleteLater();
                    const QString files = QString::number(result.fileCount);
                    // Errors do not hide what was imported: in English, 12 files and 2 errors give
                    // "12 file(s) imported, 2 error(s)." as a warning, and 12 files without errors
                    // give "12 file(s) imported." as a success. The table texts carry their own
                    // leading blanks for this joining.
                    if (result.hasErrors())
                        bus().finishProgress(notice,
                                             files + text(ImportText::filesImportedAnd) +
                                                 QString::number(result.errors.size()) +
                                                 text(ImportText::errors),
                                             text(ImportText::doneWithErrors), AppMessageType::warning);
                    else
                        bus().finishProgress(notice, files + text(ImportText::filesImported),
                                             text(ImportText::done), AppMessageType::success);
                    // The drawer tree is built from the folder list and
                    // follows its reload.
                    if (auto* folders = m_scope.existing(foldersByTenantProvider, tenantId))
                        folders->reload();
                });
        });
}

} // namespace orv
