#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QString>

#include "modules/document/models/document_model.h"
#include "modules/document/models/template_root_folder_assignment.h"
#include "shared/controls/context_menu/super_context_menu.h"

namespace orv {

class AppLocalizations;

// A template shown in a root folder that belongs to another root folder.
bool isLinkedTemplate(const DocumentModel& document);

// The words of the template dialogs in the user's language.
namespace DocumentTemplateTexts {
// "Pfarrei Nord Vorlagen", "Modèles de Pfarrei Nord" ...
QString dialogTitle(const QString& rootFolderTitle, const AppLocalizations& l10n);
QString importTooltip(const AppLocalizations& l10n);
QString blankTooltip(const AppLocalizations& l10n);
QString closeTooltip(const AppLocalizations& l10n);
QString loadFailed(const AppLocalizations& l10n);
QString empty(const AppLocalizations& l10n);
// The template's name, or the words for one without.
QString name(const DocumentModel& document, const AppLocalizations& l10n);
// The extension, behind "Verlinkte Vorlage • " for a linked template.
QString subtitle(const DocumentModel& document, const AppLocalizations& l10n);
// The link mark's tooltip; with the source's root folder once known.
QString linkedTooltip(const std::optional<QString>& sourceRootFolderName, const AppLocalizations& l10n);
QString blankTypeTitle(const AppLocalizations& l10n);
QString blankNameTitle(const AppLocalizations& l10n);
QString pickerLabel(const AppLocalizations& l10n);
QString importFailed(const AppLocalizations& l10n);
QString renameTitle(const AppLocalizations& l10n);
QString renameLabel(const AppLocalizations& l10n);
QString deleteTitle(const AppLocalizations& l10n);
QString deleteMessage(const DocumentModel& document, const AppLocalizations& l10n);
QString deleteConfirm(const AppLocalizations& l10n);
} // namespace DocumentTemplateTexts

// The file types a template may be imported from, in the picker's order.
QStringList templateImportExtensions();

enum class DocumentTemplateAction { open, rename, download, duplicate, link, remove };

// The menu of one template. A linked template has no link handler, so its
// menu offers no sharing: it is shared from its source.
class DocumentTemplateContextMenuDataSource
    : public SuperContextMenuDataSource<DocumentTemplateAction, DocumentModel> {
public:
    using Handler = std::function<void(const DocumentModel&)>;
    struct Handlers {
        Handler open;
        Handler rename;
        Handler download;
        Handler duplicate;
        Handler link; // may be empty
        Handler remove;
    };

    static constexpr int kMenuWidth = 220;

    DocumentTemplateContextMenuDataSource(const AppLocalizations& l10n, Handlers handlers);

    QList<SuperContextMenuAction<DocumentTemplateAction>>
    actionsForContext(const std::optional<DocumentModel>& item) const override;
    void onActionSelected(const std::optional<DocumentModel>& item,
                          const DocumentTemplateAction& value) override;

private:
    const AppLocalizations& m_l10n;
    Handlers m_handlers;
};

// The words of the template's root-folder links dialog.
namespace TemplateShareTexts {
QString title(const AppLocalizations& l10n);
QString information(const AppLocalizations& l10n);
QString noEntries(const AppLocalizations& l10n);
QString linkedHere(const AppLocalizations& l10n);
QString notLinked(const AppLocalizations& l10n);
// "2 Root-Ordner ausgewählt"
QString count(int selected, const AppLocalizations& l10n);
QString cancel(const AppLocalizations& l10n);
QString save(const AppLocalizations& l10n);
QString loadFailed(const AppLocalizations& l10n);
} // namespace TemplateShareTexts

// The root folders chosen for a template's links, in the order they were
// chosen. It starts from the server's linked flags of the first list that
// arrives; later lists leave the user's choice alone. The template's own
// root folder is never offered nor chosen.
class TemplateShareSelection {
public:
    explicit TemplateShareSelection(int ownRootFolderId) : m_ownRootFolderId(ownRootFolderId) {}

    // The entries to show: the list without the template's own root folder,
    // in the server's order. Fills the selection the first time.
    QList<TemplateRootFolderAssignment> take(const QList<TemplateRootFolderAssignment>& list);
    void toggle(int rootFolderId, bool selected);

    bool isSelected(int rootFolderId) const { return m_ids.contains(rootFolderId); }
    bool isInitialised() const { return m_initialised; }
    const QList<int>& ids() const { return m_ids; }

private:
    int m_ownRootFolderId;
    QList<int> m_ids;
    bool m_initialised = false;
};

} // namespace orv
