/*
 * Carries out the document commands of the result list for the selected document and folder. Each
 * command begins with inputs(), which gathers tenant, document and folder and tells the user what
 * is missing; only then does it open a dialog or call a service. Ids are taken from that one
 * reading, so a selection that changes while a dialog is open does not redirect the command. Files
 * from the picker and from a drop meet in importNext(), which uploads them one after another. Code
 * that runs after a wait often asks viewShown() again before it goes on.
 */
#include "modules/document/presentation/result_list/document_result_commands.h"

#include <QClipboard>
#include <QFile>
#include <QFileInfo>
#include <QGuiApplication>
#include <QWidget>

#include "core/errors/error_bus.h"
#include "core/l10n/app_localizations.h"
#include "core/logging/app_logger.h"
#include "core/messages/app_message_bus.h"
#include "core/services/system/ui/file_import_service.h"
#include "core/theme/ui/build_context.h"
#include "modules/document/presentation/dialogs/document_conflict_dialogs.h"
#include "modules/document/presentation/dialogs/document_sync_overview_dialog.h"
#include "modules/document/presentation/dialogs/empty_office_document_dialogs.h"
#include "modules/document/presentation/template_dialogs/document_create_from_template_dialog.h"
#include "modules/document/services/actions/document_commands.h"
#include "modules/document/services/actions/document_working_copies.h"
#include "modules/document/services/helpers/file_name_validator_helper.h"
#include "modules/document/state/action_availability/document_action_availability.h"
#include "modules/document/state/result_list/document_tree_selection.h"
#include "modules/document/state/tree/document_result_list_selection.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

// First part of the source given in log entries; the place within the class is appended to it.
const QString kSource = QStringLiteral("DocumentResultView");

} // namespace

// The view is also the QObject parent, so this object is deleted with it at the latest.
DocumentResultCommands::DocumentResultCommands(AppScope& scope, QWidget* view)
    : QObject(view), m_scope(scope), m_view(view) {}

// --- texts ------------------------------------------------------------------

QString DocumentResultCommands::noDocumentText(const AppLocalizations& l10n) {
    return l10n.pick(u"Kein Dokument ausgewählt.", u"No document selected.", u"Aucun document sélectionné.",
                     u"Nessun documento selezionato.");
}

QString DocumentResultCommands::noFolderText(const AppLocalizations& l10n) {
    return l10n.pick(u"Kein Ordner ausgewählt.", u"No folder selected.", u"Aucun dossier sélectionné.",
                     u"Nessuna cartella selezionata.");
}

QString DocumentResultCommands::selectTargetFolderText(const AppLocalizations& l10n) {
    return l10n.pick(u"Bitte zuerst einen Zielordner auswählen.", u"Select a target folder first.",
                     u"Sélectionnez d’abord un dossier cible.",
                     u"Seleziona prima una cartella di destinazione.");
}

QString DocumentResultCommands::selectFolderText(const AppLocalizations& l10n) {
    return l10n.pick(u"Bitte einen Ordner auswählen", u"Select a folder", u"Sélectionnez un dossier",
                     u"Seleziona una cartella");
}

QString DocumentResultCommands::targetFolderUnavailableText(const AppLocalizations& l10n) {
    return l10n.pick(u"Zielordner nicht verfügbar.", u"The target folder is unavailable.",
                     u"Le dossier cible n’est pas disponible.",
                     u"La cartella di destinazione non è disponibile.");
}

// The name stands at a different place in each language, so the sentence is put together per
// language instead of picked whole. For a.pdf the Italian text is: Caricamento di "a.pdf" non
// riuscito.
QString DocumentResultCommands::uploadFailedText(const QString& fileName, const AppLocalizations& l10n) {
    const QString quoted = u'"' + fileName + u'"';
    switch (l10n.language()) {
    case AppLanguage::en:
        return QStringLiteral("Failed to upload ") + quoted + u'.';
    case AppLanguage::fr:
        return QStringLiteral("Échec du téléversement de ") + quoted + u'.';
    case AppLanguage::it:
        return QStringLiteral("Caricamento di ") + quoted + QStringLiteral(" non riuscito.");
    // German leaves the switch and uses the return below it, which also gives every path through
    // the function a result.
    case AppLanguage::de:
        break;
    }
    return QStringLiteral("Upload von ") + quoted + QStringLiteral(" fehlgeschlagen.");
}

// --- inputs -----------------------------------------------------------------

const AppLocalizations& DocumentResultCommands::l10n() const {
    // Falls back to German when the view is gone, so a late callback can still form its message.
    return m_view ? BuildContextX::l10n(m_view) : AppLocalizations::german();
}

// Three channels lead to the message bus and errorBus to the separate error bus. The commands
// choose the channel per missing input, so the same text can reach the user in different ways.
void DocumentResultCommands::tell(Channel channel, const QString& text) const {
    switch (channel) {
    case Channel::info:
        m_scope.read(appMessageBusProvider).info(text);
        return;
    case Channel::warning:
        m_scope.read(appMessageBusProvider).warning(text, {.persistent = false});
        return;
    case Channel::error:
        m_scope.read(appMessageBusProvider).error(text);
        return;
    case Channel::errorBus:
        m_scope.read(errorBusProvider).show(text);
        return;
    }
}

// False for a view that is gone, hidden itself or inside a hidden parent, for example on a page
// that is not in front.
bool DocumentResultCommands::viewShown() const {
    return m_view && m_view->isVisible();
}

std::optional<int> DocumentResultCommands::tenantId() const {
    // The signed-in user's tenant, as the document operations see it.
    const DocumentActionsSettings& settings = m_scope.read(documentActionsSettingsProvider);
    // The setting is a function that may be unset; that counts as having no tenant.
    return settings.activeTenantId ? settings.activeTenantId() : std::nullopt;
}

// A tree that does not exist yet is passed on as null, and the key is then worked out without it.
std::optional<ResultViewKey> DocumentResultCommands::folderKey(int tenantId) const {
    const DocumentTreeUi* tree = m_scope.existing(documentTreeUiProvider, tenantId);
    return documentSelectedGroupKey(tenantId, tree ? tree->tree() : nullptr);
}

// Without a tree nothing counts as writable, so changing commands are refused until the tenant's
// tree exists.
bool DocumentResultCommands::folderWritable(int tenantId) const {
    const DocumentTreeUi* tree = m_scope.existing(documentTreeUiProvider, tenantId);
    return tree && writableFolderSelected(*tree);
}

std::optional<DocumentResultCommands::Inputs>
DocumentResultCommands::inputs(std::optional<Channel> needsDocument, FolderNeed folderNeed,
                               std::optional<Channel> folderChannel, const QString& folderText,
                               bool endsWhenGone, bool changes) {
    // The checks run in a fixed order and the first failure ends them, so at most one message
    // appears: with neither document nor folder selected, copying speaks only of the document. The
    // document and folder fields are filled only when asked for, and a caller may dereference only
    // those it required. Any folder need other than none must come with a channel, which is
    // dereferenced below without a test.
    Inputs in;
    const std::optional<int> tenant = tenantId();
    if (needsDocument) {
        // A missing tenant leaves the document empty as well, so a command that needs a document
        // reports that none is selected, while the others end silently further down.
        if (tenant) {
            if (auto* selection = m_scope.existing(documentResultListSelectionProvider, *tenant))
                in.document = selection->state();
        }
        if (!in.document) {
            tell(*needsDocument, noDocumentText(l10n()));
            return std::nullopt;
        }
    }
    // Without a signed-in tenant there is nothing to act in.
    if (!tenant)
        return std::nullopt;
    in.tenantId = *tenant;
    // Ends without a message, as there is no visible view left to act for.
    if (endsWhenGone && !viewShown())
        return std::nullopt;
    // Two strengths of need: anyKey accepts whatever kind of node is selected, folder insists on a
    // node of type folder. A selected node of another type therefore passes for opening a document
    // but not for adding files.
    if (folderNeed != FolderNeed::none) {
        in.folder = folderKey(in.tenantId);
        const bool fits =
            in.folder && (folderNeed == FolderNeed::anyKey || in.folder->nodeType == ResultNodeType::folder);
        if (!fits) {
            tell(*folderChannel, folderText);
            return std::nullopt;
        }
    }
    // A read-only folder takes no change; the server would refuse it.
    if (changes && !folderWritable(in.tenantId)) {
        tell(Channel::info, l10n().documentsFolderWriteDenied());
        return std::nullopt;
    }
    return in;
}

// --- commands ---------------------------------------------------------------

void DocumentResultCommands::_cmdOpenSelected() {
    // The folder is only a condition here and is not handed on. The command does not count as a
    // change, so a document in a read-only folder can still be opened.
    const auto in =
        inputs(Channel::errorBus, FolderNeed::anyKey, Channel::errorBus, noFolderText(l10n()), true, false);
    if (!in)
        return;
    m_scope.read(documentWorkingCopiesProvider)
        .openDocument(*in->document, documentOpenPrompts(m_view), documentSavePrompt(m_view), in->tenantId,
                      this, [](std::optional<QString>) {});
}

void DocumentResultCommands::_cmdAddSelected() {
    // Checked before the picker opens, so nobody chooses files for a folder that cannot take them.
    const auto in =
        inputs(std::nullopt, FolderNeed::folder, Channel::info, selectTargetFolderText(l10n()), true, true);
    if (!in)
        return;
    // Copied out because the picker answers later, when the local inputs no longer exist.
    const int folderId = in->folder->nodeId;
    const int tenant = in->tenantId;
    FileImportService::pickFiles(m_view, {}, this,
                                 [this, folderId, tenant](std::optional<QStringList> files) {
                                     // Nothing chosen, a cancelled picker and a view hidden in the
                                     // meantime all end here without a message.
                                     if (!files || files->isEmpty() || !viewShown())
                                         return;
                                     _importFiles(*files, folderId, tenant);
                                 });
}

void DocumentResultCommands::dropFiles(const QStringList& paths) {
    // The same conditions as for picked files, checked once for the whole drop. An empty list does
    // nothing.
    const auto in =
        inputs(std::nullopt, FolderNeed::folder, Channel::info, selectTargetFolderText(l10n()), true, true);
    if (in)
        _importFiles(paths, in->folder->nodeId, in->tenantId);
}

void DocumentResultCommands::_importFiles(const QStringList& paths, int folderId, int tenantId) {
    importNext(paths, folderId, tenantId);
}

// Loops over files that are refused and leaves the loop as soon as one upload starts; the callback
// then calls this again with the rest. With a good, a bad and a good file, the first upload starts
// holding two names, its callback reports the bad one and goes on to the third, and the last
// callback finds an empty list. The list is taken by value because entries are removed from it.
void DocumentResultCommands::importNext(QStringList paths, int folderId, int tenantId) {
    while (!paths.isEmpty()) {
        // Asked before each file, so hiding the view drops the files still waiting. An upload
        // already handed over is not stopped from here.
        if (!viewShown())
            return;
        const QString path = paths.takeFirst();
        // The platform's own name of the file: on Linux a path keeps its
        // slashes, so the text after the last backslash would be all of it.
        const QString fileName = QFileInfo(path).fileName();
        const FileNameValidationResult valid = FileNameValidatorHelper::validate(fileName);
        // One unusable name costs only its own file; the loop goes on with the next.
        if (!valid.isValid()) {
            tell(Channel::errorBus, fileNameValidationErrorText(*valid.error(), l10n()));
            continue;
        }
        // The bytes are read as they are sent (a dropped video need not fit
        // in memory); a file that cannot be opened is reported here.
        QFile file(path);
        // A folder or a path that no longer exists is turned away by isFile() before an open is
        // tried.
        if (!QFileInfo(path).isFile() || !file.open(QIODevice::ReadOnly)) {
            AppLogger::error(QStringLiteral("Document import failed"),
                             {.source = kSource + QStringLiteral("/_importFiles"),
                              .data = {{QStringLiteral("fileName"), fileName},
                                       {QStringLiteral("message"), file.errorString()}}});
            tell(Channel::errorBus, uploadFailedText(fileName, l10n()));
            continue;
        }
        // The file was opened only to see whether it can be read. The upload gets the path, not
        // this handle.
        file.close();
        // The validated name is sent, while the path still says where the bytes are. The captured
        // list no longer holds this file, and the callback brings no result, so the next file
        // follows whatever became of this one.
        m_scope.read(documentCommandsProvider)
            .uploadFileFromPath(
                path, *valid.name(), folderId, tenantId, this,
                [this, paths, folderId, tenantId](Unit) { importNext(paths, folderId, tenantId); });
        return;
    }
}

void DocumentResultCommands::_cmdCreateEmptyDocument() {
    // Needs a real, writable folder, since the new document is created in it.
    const auto in =
        inputs(std::nullopt, FolderNeed::folder, Channel::info, selectTargetFolderText(l10n()), true, true);
    if (!in)
        return;
    const int folderId = in->folder->nodeId;
    const int tenant = in->tenantId;
    EmptyOfficeDocumentDialog::show(
        m_view, [this, folderId, tenant](std::optional<EmptyOfficeDocumentDialogResult> result) {
            // The dialog may be answered after the view was hidden; then nothing is created, as
            // with a cancelled dialog.
            if (!result || !viewShown())
                return;
            m_scope.read(documentCommandsProvider)
                .createEmptyDocument(result->name, documentSavePrompt(m_view), folderId, tenant, result->type,
                                     this, [](bool) {});
        });
}

void DocumentResultCommands::_cmdCreateDocumentFromTemplate() {
    const auto in =
        inputs(std::nullopt, FolderNeed::folder, Channel::info, selectTargetFolderText(l10n()), true, true);
    if (!in)
        return;
    // The dialog is handed the root and tenant along with the folder, as one fixed target, and
    // does the rest itself; no answer comes back here.
    DocumentCreateFromTemplateDialog::show(m_view, m_scope,
                                           {in->folder->rootId, in->folder->nodeId, in->tenantId});
}

void DocumentResultCommands::_cmdInProgress() {
    // Any selected node will do, as it only permits the command. The overview itself is opened for
    // the tenant, not for that node.
    const auto in =
        inputs(std::nullopt, FolderNeed::anyKey, Channel::info, selectFolderText(l10n()), true, false);
    if (in)
        showDocumentSyncOverviewDialog(m_view, m_scope, in->tenantId);
}

void DocumentResultCommands::_cmdCopySelected() {
    // No dialog follows, so this may run while the view is hidden. The folder passed on is the one
    // selected now.
    const auto in = inputs(Channel::info, FolderNeed::folder, Channel::info,
                           targetFolderUnavailableText(l10n()), false, true);
    if (in)
        m_scope.read(documentCommandsProvider)
            .copyDocument(*in->document, in->folder->nodeId, in->tenantId, this, [](Unit) {});
}

void DocumentResultCommands::_cmdRenameSelected() {
    const auto in = inputs(Channel::info, FolderNeed::folder, Channel::info,
                           targetFolderUnavailableText(l10n()), true, true);
    if (!in)
        return;
    const AppLocalizations& l = l10n();
    // The document is copied because the dialog's answer comes after this function has returned.
    const DocumentModel document = *in->document;
    // A missing name and an empty one both give the placeholder as the text to start from.
    const QString current = document.name && !document.name->isEmpty()
                                ? *document.name
                                : l.pick(u"Unbenanntes Dokument", u"Untitled document",
                                         u"Document sans titre", u"Documento senza titolo");
    const int folderId = in->folder->nodeId;
    const int tenant = in->tenantId;
    showCustomInputDialog(
        m_view,
        l.pick(u"Dokument umbenennen", u"Rename document", u"Renommer le document", u"Rinomina documento"),
        l.pick(u"Neuer Name", u"New name", u"Nouveau nom", u"Nuovo nome"), current,
        [this, document, folderId, tenant](std::optional<QString> text) {
            // No text means the dialog was cancelled. An empty text is a different case and goes
            // on to the validation.
            if (!text)
                return;
            // Checked here as an import is, so an unusable name sends nothing.
            const FileNameValidationResult valid = FileNameValidatorHelper::validate(*text);
            if (!valid.isValid()) {
                tell(Channel::errorBus, fileNameValidationErrorText(*valid.error(), l10n()));
                return;
            }
            // Sends the name the validator returns, not the text as typed.
            m_scope.read(documentCommandsProvider)
                .renameDocument(int(document.id), folderId, *valid.name(), tenant, this, [](Unit) {});
        });
}

void DocumentResultCommands::_cmdDeleteSelected() {
    // The question is asked only once document, folder and write access are settled, so a
    // confirmed answer can be carried out with the values captured here.
    const auto in = inputs(Channel::info, FolderNeed::folder, Channel::info,
                           targetFolderUnavailableText(l10n()), true, true);
    if (!in)
        return;
    const AppLocalizations& l = l10n();
    ConfirmationDialogLabels labels;
    labels.cancelLabel = l.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla");
    labels.confirmLabel = l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina");
    // Keeps the document the question was asked about, even if another one is selected before the
    // answer comes.
    const DocumentModel document = *in->document;
    const int folderId = in->folder->nodeId;
    const int tenant = in->tenantId;
    showConfirmationDialog(m_view,
                           l.pick(u"Diese Aktion kann nur vom Support rückgängig gemacht werden.",
                                  u"This action can only be undone by support.",
                                  u"Cette action ne peut être annulée que par le support.",
                                  u"Questa azione può essere annullata solo dall’assistenza."),
                           l.pick(u"Wirklich löschen?", u"Delete permanently?", u"Supprimer définitivement ?",
                                  u"Eliminare definitivamente?"),
                           labels, [this, document, folderId, tenant](bool confirmed) {
                               // Any answer but a confirmation leaves the document alone.
                               if (confirmed)
                                   m_scope.read(documentCommandsProvider)
                                       .deleteDocument(document, folderId, tenant, this, [](Unit) {});
                           });
}

void DocumentResultCommands::_cmdDownloadSelected() {
    // Needs no folder, so neither a channel nor a text is given for one. Reading changes nothing
    // either, which lets it work in read-only folders.
    const auto in = inputs(Channel::info, FolderNeed::none, std::nullopt, QString(), false, false);
    if (in)
        m_scope.read(documentCommandsProvider).downloadDocument(*in->document, in->tenantId, this, [](Unit) {
        });
}

void DocumentResultCommands::_cmdToggleWebVisibilitySelected() {
    // Any node key is enough, but the command counts as a change, so the selection must still be
    // writable.
    const auto in =
        inputs(Channel::info, FolderNeed::anyKey, Channel::info, noFolderText(l10n()), false, true);
    if (in)
        m_scope.read(documentCommandsProvider)
            .toggleWebVisibility(*in->document, in->folder->nodeId, in->tenantId, this, [](Unit) {});
}

void DocumentResultCommands::_cmdCopySelectedDocumentDownloadLink() {
    // The document alone is enough, and a hidden view does not stop the request; visibility
    // matters only when the link arrives.
    const auto in = inputs(Channel::info, FolderNeed::none, std::nullopt, QString(), false, false);
    if (!in)
        return;
    // Captured for the log entry, because the inputs are gone when the link arrives.
    const qint64 documentId = in->document->id;
    m_scope.read(documentCommandsProvider)
        .getDocumentDownloadUrl(
            int(documentId), in->tenantId, this, [this, documentId](std::optional<QString> link) {
                // The failure was told by the actions.
                if (!link || !viewShown())
                    return;
                QClipboard* clipboard = QGuiApplication::clipboard();
                // Qt may have no clipboard to offer; the user is then told that copying failed,
                // and the document's id goes to the log.
                if (!clipboard) {
                    AppLogger::error(QStringLiteral("copy download URL failed"),
                                     {.source = kSource + QStringLiteral("/_cmdShowDownloadLinkSelected"),
                                      .data = {{QStringLiteral("documentId"), documentId}}});
                    tell(Channel::error, l10n().pick(u"Download-Link konnte nicht kopiert werden.",
                                                     u"The download link could not be copied.",
                                                     u"Le lien de téléchargement n’a pas pu être copié.",
                                                     u"Non è stato possibile copiare il link di download."));
                    return;
                }
                clipboard->setText(*link);
                // The link is on the clipboard by now, so only the confirmation is left out if the
                // view is no longer shown.
                if (!viewShown())
                    return;
                tell(Channel::info,
                     l10n().pick(u"Download-Link wurde kopiert.", u"The download link was copied.",
                                 u"Le lien de téléchargement a été copié.",
                                 u"Il link di download è stato copiato."));
            });
}

void DocumentResultCommands::_cmdOpenLocalDocumentLocation() {
    // Speaks of a missing document as a warning where the other commands use info or the error
    // bus. The tenant is needed to find the selected document but is not passed on, since the
    // working copies are asked by document alone.
    const auto in = inputs(Channel::warning, FolderNeed::none, std::nullopt, QString(), false, false);
    if (in)
        m_scope.read(documentWorkingCopiesProvider).openLocalDocumentLocation(*in->document, this, [](Unit) {
        });
}

} // namespace orv
