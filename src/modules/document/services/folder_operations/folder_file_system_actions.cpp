// The import of dropped files and folders and the export of folder trees
// through FolderActions.

#include <string_view>

#include "core/l10n/app_locale.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "modules/document/data/document_repository.h"
#include "modules/document/services/file_system/document_file_system_export_service.h"
#include "modules/document/services/file_system/document_file_system_import_service.h"
#include "modules/document/services/folder_operations/folder_actions.h"
#include "modules/document/services/folder_operations/folder_actions_support.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/tree/document_tree_ui.h"

namespace orv {

namespace {

// Each value is the row number in both text tables, kImportTexts and kExportTexts. A new value
// needs a row at the same position in both, and the 10 in Texts has to grow with it.
enum class Text {
    title,
    preparing,
    running,
    done,
    doneWithErrors,
    files,
    filesAnd,
    errors,
    failedTitle,
    failed
};
using Texts = std::u16string_view[10][4];

// German, English, French, Italian, by Text.
constexpr Texts kImportTexts = {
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

// The end of an import that names the folder holding what it brought, by
// language: without errors, with errors. %1 files, %2 the folder, %3 errors.
constexpr std::u16string_view kImportedInto[2][4] = {
    {u"%1 Datei(en) in „%2“ importiert.", u"%1 file(s) imported into “%2”.",
     u"%1 fichier(s) importé(s) dans « %2 ».", u"%1 file importati in «%2»."},
    {u"%1 Datei(en) in „%2“ importiert, %3 Fehler.", u"%1 file(s) imported into “%2”, %3 error(s).",
     u"%1 fichier(s) importé(s) dans « %2 », %3 erreur(s).", u"%1 file importati in «%2», %3 errori."}};

// Same row order as the import table, since FileSystemNotice reads either one through the same
// Text values.
constexpr Texts kExportTexts = {
    {u"Dokumentexport", u"Document export", u"Exportation de documents", u"Esportazione documenti"},
    {u"Export wird vorbereitet...", u"Preparing export...", u"Préparation de l’exportation...",
     u"Preparazione esportazione..."},
    {u"Dateien werden exportiert...", u"Exporting files...", u"Exportation des fichiers...",
     u"Esportazione dei file..."},
    {u"Export abgeschlossen", u"Export completed", u"Exportation terminée", u"Esportazione completata"},
    {u"Export abgeschlossen mit Fehlern", u"Export completed with errors",
     u"Exportation terminée avec des erreurs", u"Esportazione completata con errori"},
    {u" Datei(en) exportiert.", u" file(s) exported.", u" fichier(s) exporté(s).", u" file esportati."},
    {u" Datei(en) exportiert, ", u" file(s) exported, ", u" fichier(s) exporté(s), ", u" file esportati, "},
    {u" Fehler.", u" error(s).", u" erreur(s).", u" errori."},
    {u"Export fehlgeschlagen", u"Export failed", u"Échec de l’exportation", u"Esportazione non riuscita"},
    {u"Der Ordner konnte nicht exportiert werden.", u"The folder could not be exported.",
     u"Le dossier n’a pas pu être exporté.", u"Non è stato possibile esportare la cartella."}};

// The progress notice of an import or export, its texts taken in the
// language of the moment they show.
class FileSystemNotice {
public:
    // Holds pointers instead of references or copies, which keeps the notice cheap to copy into
    // the callbacks of a run. The tables are constants of static lifetime; the scope has to
    // outlive the copies.
    FileSystemNotice(AppScope& scope, const Texts& texts) : m_scope(&scope), m_texts(&texts) {}

    QString text(Text which) const {
        const auto& row = (*m_texts)[int(which)];
        return m_scope->read(appLocalizationsProvider).l10n().pick(row[0], row[1], row[2], row[3]);
    }
    AppMessageBus& bus() const { return m_scope->read(appMessageBusProvider); }

    // Has to run before the notice is copied into a callback: a copy takes m_id as it is at that
    // moment, and updates through an older copy would not reach this progress entry.
    void show(int total) { m_id = bus().showProgress(text(Text::preparing), text(Text::title), total); }
    // Only progress events change the notice. The others pass unused, as the totals for the last
    // text come with the result in finish.
    void onEvent(const DocumentFileSystemEvent& event) const {
        if (const auto* progress = std::get_if<DocumentFileSystemProgress>(&event))
            bus().updateProgress(m_id, progress->processed, progress->name, text(Text::running),
                                 text(Text::title), progress->total);
    }
    // place: the folder that holds what an import brought, named in the
    // last text.
    void finish(const DocumentFileSystemResult& result, const QString& place = {}) const {
        const QString files = QString::number(result.fileCount);
        // With a place the sentence names the folder; an export passes none and an import gets an
        // empty one when the tree could not show it. Both then take the shorter text below.
        if (!place.isEmpty()) {
            const auto& row = kImportedInto[result.hasErrors() ? 1 : 0];
            const QString text =
                m_scope->read(appLocalizationsProvider).l10n().pick(row[0], row[1], row[2], row[3]);
            // The arguments go in with one call, so a folder name that itself contains %1 or %3 is
            // not filled in again. With 3 files, a folder named Plans and 2 errors the English
            // text reads: 3 file(s) imported into “Plans”, 2 error(s).
            if (result.hasErrors())
                bus().finishProgress(m_id, text.arg(files, place, QString::number(result.errors.size())),
                                     this->text(Text::doneWithErrors), AppMessageType::warning);
            else
                bus().finishProgress(m_id, text.arg(files, place), this->text(Text::done),
                                     AppMessageType::success);
            return;
        }
        // Joined from parts: 5 files and 1 error of an export give "5 file(s) exported, 1
        // error(s)." The leading and trailing blanks in the table rows are needed for this.
        if (result.hasErrors())
            bus().finishProgress(m_id,
                                 files + text(Text::filesAnd) + QString::number(result.errors.size()) +
                                     text(Text::errors),
                                 text(Text::doneWithErrors), AppMessageType::warning);
        else
            bus().finishProgress(m_id, files + text(Text::files), text(Text::done), AppMessageType::success);
    }

private:
    AppScope* m_scope;
    const Texts* m_texts;
    // Stays -1 until show has opened the progress entry.
    int m_id = -1;
};

} // namespace

using folder_actions::whenSessionSettled;

QString FolderActions::showImported(const DocumentFileSystemDropData& drop,
                                    const DocumentFileSystemResult& result, int targetFolderId,
                                    int tenantId) {
    DocumentTreeUi* tree = m_scope.existing(documentTreeUiProvider, tenantId);
    // The tree is only looked up, not built for this. An empty name makes finish use the text
    // without a folder.
    if (!tree || !tree->tree())
        return {};
    // The new folders show at once, before the folder list is loaded again.
    for (const DocumentFolder& folder : result.createdFolders)
        tree->addFolderNode(folder);
    // One directory dropped alone went into a new folder of its own name;
    // anything else lies in the target.
    int place = targetFolderId;
    // Parents come before their children in createdFolders, so for a single dropped directory the
    // first entry is its own folder. Dropping A with B inside gives A, B and opens A. If A was
    // refused the list is empty and the target is opened instead.
    if (drop.files().isEmpty() && drop.directories().size() == 1 && !result.createdFolders.isEmpty() &&
        result.createdFolders.first().parentId == targetFolderId)
        place = result.createdFolders.first().folderId;
    // Asked only after the new folders were added, or a place that was just created would not be
    // found.
    const std::optional<DocumentTreeUi::Node> node =
        tree->tree()->treeController->getNode(DocumentTreeUi::Key{place, DocumentTreeNodeType::folder});
    if (!node)
        return {};
    tree->revealFolderNode(place);
    return node->title();
}

void FolderActions::importDrop(const DocumentFileSystemDropData& drop, int targetFolderId, int tenantId) {
    if (drop.isEmpty())
        return;
    // The user id goes to the service as creator of the new folders, so the run cannot start
    // before the session has settled. The drop is captured by value because the caller's object
    // may be gone by then.
    whenSessionSettled(
        m_scope.read(sessionManagerProvider), this,
        [this, drop, targetFolderId, tenantId](const AsyncValue<SessionModel>& session) {
            FileSystemNotice notice(m_scope, kImportTexts);
            // No progress entry is open yet, so the failure appears as an ordinary error notice
            // and there is nothing to finish.
            if (!session.hasValue()) {
                notice.bus().error(notice.text(Text::failed), {.persistent = false});
                AppLogger::error(QStringLiteral("importDrop failed"),
                                 {.source = QStringLiteral("FolderActions/importDrop"),
                                  .error = session.hasError() ? session.errorMessage() : QString(),
                                  .data = {{QStringLiteral("tenantId"), tenantId},
                                           {QStringLiteral("targetFolderId"), targetFolderId}}});
                return;
            }
            // Only files count towards the total, because progress advances by file; a drop of
            // empty folders starts with 0.
            notice.show(drop.analyze().fileCount);
            // Made anew for each import. FolderActions is the parent, so a run still open when it
            // is destroyed takes the service with it.
            auto* service = new DocumentFileSystemImportService(
                m_scope.read(documentRepositoryProvider),
                m_scope.read(documentFileSystemImportSettingsProvider), this);
            service->importDrop(
                drop, [notice](const DocumentFileSystemEvent& event) { notice.onEvent(event); },
                targetFolderId, tenantId, int(session.value().userId), this,
                [this, service, notice, tenantId, drop,
                 targetFolderId](const DocumentFileSystemResult& result) {
                    // Deleted later, not at once: this callback is called on behalf of the
                    // service, whose own code may still be on the stack.
                    service->deleteLater();
                    // showImported runs first, as its result is an argument of finish. It also
                    // comes before the reload, so the new folders are in the tree and one is
                    // revealed without waiting for the server's list.
                    notice.finish(result, showImported(drop, result, targetFolderId, tenantId));
                    // The drawer tree is built from the folder list and
                    // follows its reload.
                    if (auto* folders = m_scope.existing(foldersByTenantProvider, tenantId))
                        folders->reload();
                });
        });
}

void FolderActions::exportFolder(const DocumentFolder& folder, const QString& targetDirectoryPath,
                                 int tenantId) {
    // The trimmed path is both what is tested and what is handed to the service, so blanks around
    // it never reach the disk.
    const QString target = targetDirectoryPath.trimmed();
    if (target.isEmpty())
        return;
    FileSystemNotice notice(m_scope, kExportTexts);
    // The number of files is not known here, so 1 stands in until the first progress event brings
    // the real total. No session is awaited, as an export passes no user id.
    notice.show(1);
    auto* service = new DocumentFileSystemExportService(m_scope.read(documentRepositoryProvider), this);
    service->exportFolder(
        folder.folderId, [notice](const DocumentFileSystemEvent& event) { notice.onEvent(event); }, target,
        tenantId, this,
        [service, notice](const DocumentFileSystemResult& result) {
            service->deleteLater();
            // Without a place finish takes the plain count text; the folder sentences exist for
            // imports only.
            notice.finish(result);
        });
}

} // namespace orv
