/*
 * Turns menu actions, folder drags and drops on the drawer tree into calls to the folder and
 * document commands. A method typically reads the folder out of the node, ends silently when there
 * is none, builds the localized text and hands a callback to confirm, pickDirectory or an input
 * dialog; the command runs from that callback. The two web toggles call their command at once. The
 * callbacks hold copies of the folder, the tenant id and the target, plus the address of the
 * scope, which must therefore outlive them. A picked import directory and a desktop drop meet in
 * confirmAndImportDrop.
 */
#include "modules/document/presentation/drawer/document_drawer_coordinator.h"

#include "core/l10n/app_localizations.h"
#include "core/messages/app_message_bus.h"
#include "core/scope/app_scope.h"
#include "core/services/system/ui/file_import_service.h"
#include "core/theme/ui/build_context.h"
#include "modules/document/presentation/rights_dialogs/folder_rights_dialog.h"
#include "modules/document/presentation/rights_dialogs/tenant_shared_dialog.h"
#include "modules/document/presentation/routes/document_route_pages.h"
#include "modules/document/presentation/template_dialogs/document_template_dialog.h"
#include "modules/document/services/actions/document_commands.h"
#include "modules/document/services/drawer/document_drawer_commands.h"
#include "modules/document/services/folder_operations/folder_actions.h"
#include "modules/document/state/action_availability/document_action_availability.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "shared/dialogs/widgets/question_dialogs.h"

namespace orv {

namespace {

// A folder's parent as the tree places it: 0 counts as none.
std::optional<int> parentOf(const DocumentFolder& folder) {
    // A missing parent id and a stored 0 both become nullopt, so handleNodeMoved can compare the
    // result directly with its new parent; an id of 7 stays 7.
    return folder.parentId.value_or(0) == 0 ? std::nullopt : folder.parentId;
}

} // namespace

// The widget is kept in a QPointer, which turns null when the drawer is destroyed, so the methods
// test it before they open anything on it. The scope is a plain reference and has to outlive this
// object and its copies.
DocumentDrawerCoordinator::DocumentDrawerCoordinator(AppScope& scope, QWidget* context, int tenantId,
                                                     bool desktopLayout)
    : m_scope(scope), m_context(context), m_tenantId(tenantId), m_desktopLayout(desktopLayout) {}

const AppLocalizations& DocumentDrawerCoordinator::l10n() const {
    // German stands in once the drawer is gone. The fallback is needed because
    // selectAndExportFolder and selectAndImportFolder fetch their label before pickDirectory tests
    // the context.
    return m_context ? BuildContextX::l10n(m_context) : AppLocalizations::of(AppLanguage::de);
}

// A tenant node's id is itself the tenant id, while a folder node answers with the tenant stored
// in its folder.
std::optional<int> DocumentDrawerCoordinator::tenantOf(const DocumentTreeNode& node) {
    if (node.type() == DocumentTreeNodeType::tenant)
        return int(node.id());
    const std::optional<DocumentFolder> folder = folderOfNode(node);
    return folder ? std::optional<int>(folder->tenantId) : std::nullopt;
}

bool DocumentDrawerCoordinator::writableOrTell(const DocumentFolder& folder) const {
    // Rights compare as ordered integers, so write and any higher value pass.
    if (folder.right >= int(FolderRight::write))
        return true;
    m_scope.read(appMessageBusProvider).info(l10n().documentsFolderWriteDenied());
    return false;
}

void DocumentDrawerCoordinator::confirm(const QString& title, const QString& message,
                                        const QString& confirmLabel, std::function<void()> onConfirm) const {
    // Without a drawer there is nothing to ask on, so the question is dropped and onConfirm never
    // runs.
    if (!m_context)
        return;
    const ConfirmationDialogLabels labels{.cancelLabel =
                                              l10n().pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla"),
                                          .confirmLabel = confirmLabel};
    // The dialog answers only while the drawer exists.
    showConfirmationDialog(m_context, message, title, labels, [onConfirm = std::move(onConfirm)](bool yes) {
        // Declining just ends here; the change lives entirely in onConfirm.
        if (yes)
            onConfirm();
    });
}

void DocumentDrawerCoordinator::pickDirectory(const QString& confirmLabel,
                                              std::function<void(const QString&)> chosen) const {
    if (!m_context)
        return;
    FileImportService::DirectoryPickOptions options;
    options.acceptLabel = confirmLabel;
    FileImportService::pickDirectory(m_context, options, m_context,
                                     [chosen = std::move(chosen)](std::optional<QString> path) {
                                         // A pick without a path, or with a blank one, ends
                                         // without a word. The trimming serves the test alone:
                                         // chosen receives the path as picked, since blanks can be
                                         // part of a directory name.
                                         if (path && !path->trimmed().isEmpty())
                                             chosen(*path);
                                     });
}

void DocumentDrawerCoordinator::addFolder(const DocumentTreeNode& node) const {
    if (!m_context)
        return;
    // Folder node 12 gives parent 12; a tenant node gives no parent, which makes the new folder a
    // root folder.
    const std::optional<int> parent =
        node.type() == DocumentTreeNodeType::folder ? std::optional<int>(int(node.id())) : std::nullopt;
    const AppLocalizations& l = l10n();
    showCustomInputDialog(
        m_context, newFolderText(l),
        l.pick(u"Ordnername", u"Folder name", u"Nom du dossier", u"Nome cartella"), QString(),
        [scope = &m_scope, parent, tenant = m_tenantId](std::optional<QString> name) {
            // The callback captures the scope's address and plain values instead of this, because
            // DocumentDrawer hands out coordinators by value and one may be gone when the name
            // arrives. A cancelled or blank name sends nothing.
            if (name && !name->trimmed().isEmpty())
                scope->read(folderActionsProvider).addFolder(name->trimmed(), parent, tenant);
        });
}

void DocumentDrawerCoordinator::renameFolder(const DocumentTreeNode& node) const {
    const std::optional<DocumentFolder> folder = folderOfNode(node);
    if (!folder || !m_context)
        return;
    const AppLocalizations& l = l10n();
    // The dialog starts with the present name. The folder is copied into the callback, so the
    // later comparison and the command use the folder as it was when the question was asked.
    showCustomInputDialog(
        m_context,
        l.pick(u"Ordner umbenennen", u"Rename folder", u"Renommer le dossier", u"Rinomina cartella"),
        l.pick(u"Neuer Name", u"New name", u"Nouveau nom", u"Nuovo nome"), folder->name,
        [scope = &m_scope, folder = *folder, tenant = m_tenantId](std::optional<QString> answer) {
            // A cancelled dialog is mapped to an empty string, so one test covers cancelling and
            // blank input. Trimming comes before the comparison: " Reports " for a folder named
            // "Reports" counts as unchanged and sends nothing.
            const QString name = answer ? answer->trimmed() : QString();
            if (!name.isEmpty() && name != folder.name)
                scope->read(folderActionsProvider).renameFolder(folder, name, tenant);
        });
}

void DocumentDrawerCoordinator::deleteFolder(const DocumentTreeNode& node) const {
    const std::optional<DocumentFolder> folder = folderOfNode(node);
    if (!folder)
        return;
    const AppLocalizations& l = l10n();
    const QString message =
        l.pick(u"Möchten Sie den Ordner \"%1\" wirklich löschen?\n\nDiese Aktion kann nur vom Support "
               u"rückgängig gemacht werden.",
               u"Are you sure you want to delete the folder \"%1\"?\n\nThis action can only be undone by "
               u"support.",
               u"Voulez-vous vraiment supprimer le dossier \"%1\" ?\n\nCette action ne peut être annulée que "
               u"par le support.",
               u"Vuoi davvero eliminare la cartella \"%1\"?\n\nQuesta azione può essere annullata solo "
               u"dall’assistenza.")
            .arg(node.title());
    // The callback carries its own copy of the folder, so a tree reload while the question is open
    // cannot change which folder is deleted.
    confirm(
        l.pick(u"Ordner löschen?", u"Delete folder?", u"Supprimer le dossier ?", u"Eliminare la cartella?"),
        message, l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina"),
        [scope = &m_scope, folder = *folder, tenant = m_tenantId] {
            scope->read(folderActionsProvider).deleteFolder(folder, tenant);
        });
}

// Resolves both keys in the tree, drops moves that cross tenants or change nothing, and asks
// before it sends the rest. A tenant node as target means the same as no target: the folder
// becomes a root folder.
void DocumentDrawerCoordinator::handleNodeMoved(const Key& moved, const std::optional<Key>& target,
                                                const DocumentTreeController& tree) const {
    if (moved.type != DocumentTreeNodeType::folder)
        return;
    // The key carries just an id and a type, so the folder has to come from the tree; a key that
    // no longer resolves, or a node without a folder, ends the move.
    const std::optional<DocumentTreeNode> movedNode = tree.getNode(moved);
    const std::optional<DocumentFolder> folder = movedNode ? folderOfNode(*movedNode) : std::nullopt;
    if (!folder)
        return;
    const std::optional<DocumentTreeNode> targetNode = target ? tree.getNode(*target) : std::nullopt;
    // Never into another tenant: there the folder would lose its rights.
    if (targetNode && tenantOf(*targetNode) != folder->tenantId)
        return;
    // Only a folder can be a parent. A drop on folder 12 gives 12; a drop on the tenant node or on
    // no node gives nullopt.
    const std::optional<int> newParent = target && target->type == DocumentTreeNodeType::folder
                                             ? std::optional<int>(int(target->id))
                                             : std::nullopt;
    // Dropping a folder where it already lies asks nothing. A root folder stored with parent 0 and
    // dropped on its tenant node compares nullopt with nullopt and ends here.
    if (parentOf(*folder) == newParent)
        return;
    const AppLocalizations& l = l10n();
    // The missing target is tested first, because targetNode is empty both for no target and for a
    // key the tree does not resolve; the second case gets the general wording.
    const QString targetName = !target      ? l.pick(u"die oberste Ebene", u"the top level",
                                                     u"le niveau supérieur", u"il livello superiore")
                               : targetNode ? targetNode->title()
                                            : l.pick(u"den Zielordner", u"the target folder",
                                                     u"le dossier cible", u"la cartella di destinazione");
    // Both titles go into one arg call, which replaces the markers in a single pass. With two
    // chained calls, a folder titled "%2" would have its own name overwritten by the target's.
    const QString message = l.pick(u"Möchten Sie den Ordner \"%1\" wirklich nach \"%2\" verschieben?",
                                   u"Are you sure you want to move the folder \"%1\" to \"%2\"?",
                                   u"Voulez-vous vraiment déplacer le dossier \"%1\" vers \"%2\" ?",
                                   u"Vuoi davvero spostare la cartella \"%1\" in \"%2\"?")
                                .arg(movedNode->title(), targetName);
    confirm(
        l.pick(u"Ordner verschieben?", u"Move folder?", u"Déplacer le dossier ?", u"Spostare la cartella?"),
        message, l.pick(u"Verschieben", u"Move", u"Déplacer", u"Sposta"),
        [scope = &m_scope, folder = *folder, newParent, tenant = m_tenantId] {
            scope->read(folderActionsProvider).moveFolder(folder, newParent, tenant);
        });
}

// Folder nodes alone take outside drops; one on a tenant node is ignored. Files go on to the
// import question, result rows to the move question.
void DocumentDrawerCoordinator::handleExternalDrop(const DocumentTreeDropPayload& payload,
                                                   const DocumentTreeNode& node) const {
    if (node.type() != DocumentTreeNodeType::folder)
        return;
    if (const auto* drop = std::get_if<DocumentFileSystemDropData>(&payload)) {
        confirmAndImportDrop(*drop, node);
        return;
    }
    // The payload has two alternatives and the file drop has returned above, so this get finds the
    // row. A row that is no document fails the cast and is ignored.
    const ResultEntry& entry = std::get<ResultEntry>(payload);
    if (const auto* document = dynamic_cast<const ResultDocumentModel*>(entry.get()))
        moveDocumentToFolder(*document, node);
}

void DocumentDrawerCoordinator::moveDocumentToFolder(const ResultDocumentModel& entry,
                                                     const DocumentTreeNode& node) const {
    const std::optional<DocumentFolder> target = folderOfNode(node);
    if (!target)
        return;
    const DocumentModel document = entry.model();
    // The row's folder is in this tree; a row of another tenant stays there.
    const DocumentTreeUi* tree = m_scope.existing(documentTreeUiProvider, m_tenantId);
    // The tree may not exist or not be built yet, and the row's folder may not be in it. The
    // source then stays empty and the tenant comparison below is skipped.
    const std::optional<DocumentTreeNode> source =
        tree && tree->tree()
            ? tree->tree()->treeController->getNode({qint64(document.folderId), DocumentTreeNodeType::folder})
            : std::nullopt;
    const std::optional<DocumentFolder> sourceFolder = source ? folderOfNode(*source) : std::nullopt;
    if (sourceFolder && sourceFolder->tenantId != target->tenantId)
        return;
    // Checked after the tenant, so a row from another tenant ends silently, while a read-only
    // folder of the same tenant brings the notice.
    if (!writableOrTell(*target))
        return;
    const AppLocalizations& l = l10n();
    const QString message = l.pick(u"Möchten Sie das Dokument \"%1\" wirklich nach \"%2\" verschieben?",
                                   u"Are you sure you want to move the document \"%1\" to \"%2\"?",
                                   u"Voulez-vous vraiment déplacer le document \"%1\" vers \"%2\" ?",
                                   u"Vuoi davvero spostare il documento \"%1\" in \"%2\"?")
                                .arg(entry.name(), node.title());
    confirm(
        l.pick(u"Dokument verschieben?", u"Move document?", u"Déplacer le document ?",
               u"Spostare il documento?"),
        message, l.pick(u"Verschieben", u"Move", u"Déplacer", u"Sposta"),
        [scope = &m_scope, context = m_context, document, folderId = target->folderId, tenant = m_tenantId] {
            // The context is captured as a QPointer and tested again at the answer, because
            // moveDocument is handed the widget itself.
            if (context)
                scope->read(documentCommandsProvider)
                    .moveDocument(document, document.folderId, folderId, tenant, context, [](Unit) {});
        });
}

// With target "Invoices", 12 files and 3 folders the English text names the folder in quotes, then
// lists "12 file(s)" and "3 folder(s)" on lines of their own, and ends with the question.
QString DocumentDrawerCoordinator::importMessage(const AppLocalizations& l, const QString& target,
                                                 const DocumentFileSystemDropSummary& summary) {
    return l.pick(u"Zielordner: ", u"Target folder: ", u"Dossier cible : ", u"Cartella di destinazione: ") +
           QLatin1Char('"') + target + QStringLiteral("\"\n\n") +
           l.pick(u"Import:", u"Import:", u"Importation :", u"Importazione:") + QLatin1Char('\n') +
           QString::number(summary.fileCount) + l.pick(u" Datei(en)", u" file(s)", u" fichier(s)", u" file") +
           QLatin1Char('\n') + QString::number(summary.folderCount) +
           l.pick(u" Ordner", u" folder(s)", u" dossier(s)", u" cartella/e") + QStringLiteral("\n\n") +
           l.pick(u"Möchten Sie den Import starten?", u"Do you want to start the import?",
                  u"Voulez-vous lancer l’importation ?", u"Vuoi avviare l’importazione?");
}

void DocumentDrawerCoordinator::confirmAndImportDrop(const DocumentFileSystemDropData& drop,
                                                     const DocumentTreeNode& node) const {
    const std::optional<DocumentFolder> folder = folderOfNode(node);
    // The order matters: writableOrTell shows a notice, so it comes last and is reached only with
    // something to import and a folder to import into.
    if (drop.isEmpty() || !folder || !writableOrTell(*folder))
        return;
    const AppLocalizations& l = l10n();
    // The drop is analyzed for its counts while the message is built, before the question appears.
    // The callback keeps its own copy of the drop for the import.
    confirm(
        l.pick(u"Dateien importieren?", u"Import files?", u"Importer les fichiers ?", u"Importare i file?"),
        importMessage(l, node.title(), drop.analyze()),
        l.pick(u"Importieren", u"Import", u"Importer", u"Importa"),
        [scope = &m_scope, drop, folderId = folder->folderId, tenant = m_tenantId] {
            scope->read(folderActionsProvider).importDrop(drop, folderId, tenant);
        });
}

void DocumentDrawerCoordinator::handleContextMenuAction(const DocumentTreeNode& node,
                                                        DocumentTreeContextMenuAction action) const {
    using A = DocumentTreeContextMenuAction;
    switch (action) {
    case A::newFolder:
        return addFolder(node);
    case A::renameFolder:
        return renameFolder(node);
    case A::importFolder:
        return selectAndImportFolder(node);
    case A::exportFolder:
        return selectAndExportFolder(node);
    case A::toggleWebInternal:
        return toggleWebInternal(node);
    case A::toggleWebPublic:
        return toggleWebPublic(node);
    // Node 40 below root folder 7 opens the templates of 7. A node that reports no section root
    // supplies its own id and title instead.
    case A::manageTemplates:
        // The templates belong to the root folder that holds the node.
        if (m_context)
            showDocumentTemplateDialog(m_context, m_scope, int(node.sectionRootId().value_or(node.id())),
                                       m_tenantId, node.sectionRootTitle().value_or(node.title()));
        return;
    case A::permissions:
        return openFolderRights(node);
    case A::shareWithTenants:
        return openTenantSharing(node);
    case A::deleteFolder:
        return deleteFolder(node);
    }
}

void DocumentDrawerCoordinator::openTenantSharing(const DocumentTreeNode& node,
                                                  std::function<void()> closed) const {
    // Callers may wait for closed, so it also runs when nothing can be opened. An empty closed has
    // to be tested, as calling an empty std::function throws.
    if (!m_context) {
        if (closed)
            closed();
        return;
    }
    if (m_desktopLayout)
        showTenantSharedDialog(m_context, m_scope, int(node.id()), node.title(), m_tenantId,
                               std::move(closed));
    else
        pushDocumentFolderSharesPage(m_scope, m_context, m_tenantId, int(node.id()), node.title(),
                                     std::move(closed));
}

void DocumentDrawerCoordinator::openFolderRights(const DocumentTreeNode& node,
                                                 std::function<void()> closed) const {
    const std::optional<DocumentFolder> folder = folderOfNode(node);
    // The folder is tested before its right is read. Unlike writableOrTell, a refusal here shows
    // no notice; the caller just gets closed.
    if (!m_context || !folder || folder->right < int(FolderRight::admin)) {
        if (closed)
            closed();
        return;
    }
    if (m_desktopLayout)
        showFolderRightsDialog(m_context, m_scope, int(node.id()), node.title(), std::move(closed));
    else
        pushDocumentFolderRightsPage(m_scope, m_context, int(node.id()), std::move(closed));
}

void DocumentDrawerCoordinator::toggleWebInternal(const DocumentTreeNode& node) const {
    // No question is asked and no widget is needed, so this works without the context. A node
    // without a folder does nothing.
    if (const std::optional<DocumentFolder> folder = folderOfNode(node))
        m_scope.read(folderActionsProvider).toggleReleaseWebIntern(*folder, m_tenantId);
}

void DocumentDrawerCoordinator::toggleWebPublic(const DocumentTreeNode& node) const {
    if (const std::optional<DocumentFolder> folder = folderOfNode(node))
        m_scope.read(folderActionsProvider).toggleReleaseWebPublic(*folder, m_tenantId);
}

void DocumentDrawerCoordinator::selectAndExportFolder(const DocumentTreeNode& node) const {
    const std::optional<DocumentFolder> folder = folderOfNode(node);
    if (!folder)
        return;
    pickDirectory(l10n().pick(u"Exportieren", u"Export", u"Exporter", u"Esporta"),
                  [scope = &m_scope, folder = *folder, tenant = m_tenantId](const QString& path) {
                      scope->read(folderActionsProvider).exportFolder(folder, path, tenant);
                  });
}

void DocumentDrawerCoordinator::selectAndImportFolder(const DocumentTreeNode& node) const {
    // The callback needs confirmAndImportDrop and so carries a copy of the whole coordinator, not
    // this. The copied QPointer still turns null with the drawer, and confirm then asks nothing.
    pickDirectory(l10n().pick(u"Importieren", u"Import", u"Importer", u"Importa"),
                  [self = *this, node](const QString& path) {
                      // The picked directory is wrapped as a drop of one path, so it meets the
                      // same checks and the same question as a desktop drop.
                      self.confirmAndImportDrop(DocumentFileSystemDropData::fromPaths({path}), node);
                  });
}

} // namespace orv
