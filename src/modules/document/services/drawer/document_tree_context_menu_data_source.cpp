/*
 * Builds the entry list of the drawer tree's node menu and passes a chosen entry on to the
 * handler. actionsForContext takes the folder out of the node with folderOfNode, derives a few
 * flags from its parent, tenant and right, and turns these into the enabled and visible state of
 * the entries. Nothing about a node is kept between calls, so both methods are given the node
 * anew, and onActionSelected checks no rights of its own.
 */
#include "modules/document/services/drawer/document_tree_context_menu_data_source.h"

#include "core/l10n/app_localizations.h"
#include "modules/document/services/drawer/document_drawer_commands.h"
#include "modules/document/state/action_availability/document_action_availability.h"

namespace orv {

namespace {

// Code points of the icon font.
constexpr char32_t kCreateNewFolder = 0xe2cc;
constexpr char32_t kEditOutlined = 0xe3c9;
constexpr char32_t kUploadFile = 0xe9fc;
constexpr char32_t kArrowDownward = 0xe5db;
constexpr char32_t kDeleteOutline = 0xe92e;
constexpr char32_t kShare = 0xe80d;
constexpr char32_t kLockOutline = 0xe899;
constexpr char32_t kArticleOutlined = 0xef42;

} // namespace

// The payload's type is compared as well as the node's, because value() on a variant of another
// type would hand back a default-made folder that looks real. Callers get nullopt instead and must
// test for it.
std::optional<DocumentFolder> folderOfNode(const DocumentTreeNode& node) {
    if (node.type() != DocumentTreeNodeType::folder ||
        node.payload().metaType() != QMetaType::fromType<DocumentFolder>())
        return std::nullopt;
    return node.payload().value<DocumentFolder>();
}

// Keeps a reference to the localizations, not a copy, so they must outlive this object.
DocumentTreeContextMenuDataSource::DocumentTreeContextMenuDataSource(int tenantId, bool desktopLayout,
                                                                     const AppLocalizations& l10n,
                                                                     Handler handler)
    : m_tenantId(tenantId), m_desktopLayout(desktopLayout), m_l10n(l10n), m_handler(std::move(handler)) {}

QList<SuperContextMenuAction<DocumentTreeContextMenuAction>>
DocumentTreeContextMenuDataSource::actionsForContext(const std::optional<DocumentTreeNode>& item) const {
    using A = DocumentTreeContextMenuAction;
    if (!item)
        return {};
    const AppLocalizations& l = m_l10n;
    const bool isFolderNode = item->type() == DocumentTreeNodeType::folder;
    const std::optional<DocumentFolder> folder = folderOfNode(*item);
    // A parent id that is unset or 0 means top level: 0 gives true, 7 gives false. A folder node
    // without its folder also counts as root, but ownFolder is then false and its shares entry is
    // greyed.
    const bool rootFolder = isFolderNode && (!folder || folder->parentId.value_or(0) == 0);
    const bool ownFolder = folder && folder->tenantId == m_tenantId;
    const bool admin = folder && folder->right >= int(FolderRight::admin);
    // A folder node without its folder cannot be acted on; a tenant takes
    // new root folders.
    const bool writable = !isFolderNode || (folder && folder->right >= int(FolderRight::write));
    // An unset release looks the same as one that is switched off.
    const auto releaseColor = [](const std::optional<bool>& release) {
        return release.value_or(false) ? kReleaseOn : kReleaseOff;
    };
    const auto itemOnly = ContextMenuTarget::itemOnly;

    // The fifth value says whether an entry can be chosen, the sixth whether it is shown. On a
    // tenant node isFolderNode is false, so newFolder is enabled and the four entries after it
    // drop out below.
    QList<SuperContextMenuAction<A>> entries{
        {A::newFolder, itemOnly, newFolderText(l), kCreateNewFolder, writable},
        {A::renameFolder, itemOnly, l.pick(u"Umbenennen", u"Rename", u"Renommer", u"Rinomina"), kEditOutlined,
         writable, isFolderNode},
        {A::importFolder, itemOnly, l.pick(u"Importieren", u"Import", u"Importer", u"Importa"), kUploadFile,
         writable, isFolderNode},
        {A::exportFolder, itemOnly, l.pick(u"Exportieren", u"Export", u"Exporter", u"Esporta"),
         kArrowDownward, true, isFolderNode},
        {A::deleteFolder, itemOnly, l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina"), kDeleteOutline,
         writable && !(folder && folder->deleted), isFolderNode},
    };
    // These three entries exist in the desktop layout only. Shares appear on root folders and are
    // greyed unless the folder belongs to this tenant and carries the admin right; permissions are
    // hidden without that right, never greyed.
    if (m_desktopLayout) {
        entries.append({A::shareWithTenants, itemOnly,
                        l.pick(u"Freigaben", u"Shares", u"Partages", u"Condivisioni"), kShare,
                        ownFolder && admin, rootFolder, kAmber});
        entries.append({A::permissions, itemOnly,
                        l.pick(u"Berechtigungen", u"Permissions", u"Autorisations", u"Autorizzazioni"),
                        kLockOutline, true, admin, kAmber});
        entries.append(
            {A::manageTemplates, itemOnly,
             l.pick(u"Vorlagen verwalten", u"Manage templates", u"Gérer les modèles", u"Gestisci modelli"),
             kArticleOutlined, writable, isFolderNode});
    }
    entries.append(
        {A::toggleWebInternal, itemOnly,
         l.pick(u"Intern freigeben", u"Share internally", u"Partager en interne", u"Condividi internamente"),
         kGlobeOutlined, writable, isFolderNode,
         releaseColor(folder ? folder->releaseWebIntern : std::nullopt)});
    entries.append({A::toggleWebPublic, itemOnly,
                    l.pick(u"Öffentlich freigeben", u"Share publicly", u"Partager publiquement",
                           u"Condividi pubblicamente"),
                    kGlobeFilled, writable, isFolderNode,
                    releaseColor(folder ? folder->releaseWebPublic : std::nullopt)});
    // Hidden entries are left out here already, so the list reads as shown.
    QList<SuperContextMenuAction<A>> shown;
    for (const auto& entry : entries) {
        if (entry.isVisible)
            shown.append(entry);
    }
    return shown;
}

void DocumentTreeContextMenuDataSource::onActionSelected(const std::optional<DocumentTreeNode>& item,
                                                         const DocumentTreeContextMenuAction& value) {
    // Calling an empty std::function throws, so a menu without a handler ignores the choice, as
    // does one opened on no node.
    if (item && m_handler)
        m_handler(*item, value);
}

} // namespace orv
