/*
 * Supplies the wording of the template dialogs, the context menu of one template and the choice of
 * root folders it is linked to. The text functions keep no state: they go by the language of the
 * localizations object, and pick takes German, English, French and Italian in that order.
 * isLinkedTemplate is the test shared by the subtitle, the menu's sharing entry and the guard
 * behind that entry. The menu source routes a selection to the handler its owner supplied. The
 * share selection changes over time: the first list given to take seeds it, and toggle edits it.
 */
#include "modules/document/services/templates/template_dialog_rules.h"

#include "core/l10n/app_localizations.h"

namespace orv {

// A missing origId counts as 0, and only a positive one marks a link: 12 is linked, while none, 0
// and -1 are not.
bool isLinkedTemplate(const DocumentModel& document) {
    return document.origId.value_or(0) > 0;
}

namespace DocumentTemplateTexts {

// The folder is compared with the current language's word only: in German " vorlagen " becomes
// "Vorlagen", while in English a folder called "Vorlagen" gives "Vorlagen – Templates".
QString dialogTitle(const QString& rootFolderTitle, const AppLocalizations& l10n) {
    const QString templates = l10n.pick(u"Vorlagen", u"Templates", u"Modèles", u"Modelli");
    // A root folder that is the templates folder needs no second word.
    if (rootFolderTitle.trimmed().compare(templates, Qt::CaseInsensitive) == 0)
        return templates;
    // French and Italian put the word before the folder, as in "Modèles de Verwaltung", so they
    // need patterns of their own. The default serves German and English.
    switch (l10n.language()) {
    case AppLanguage::fr:
        return QStringLiteral("Modèles de ") + rootFolderTitle;
    case AppLanguage::it:
        return QStringLiteral("Modelli di ") + rootFolderTitle;
    default:
        // Set apart, so that the folder's name does not read as part of
        // the word: "Verwaltung – Vorlagen".
        return rootFolderTitle + QStringLiteral(" – ") + templates;
    }
}

QString importTooltip(const AppLocalizations& l10n) {
    return l10n.pick(u"Vorlage importieren", u"Import template", u"Importer un modèle", u"Importa modello");
}

QString blankTooltip(const AppLocalizations& l10n) {
    return l10n.pick(u"Leere Vorlage erstellen", u"Create blank template", u"Créer un modèle vierge",
                     u"Crea modello vuoto");
}

QString closeTooltip(const AppLocalizations& l10n) {
    return l10n.pick(u"Schließen", u"Close", u"Fermer", u"Chiudi");
}

QString loadFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Vorlagen konnten nicht geladen werden.", u"The templates could not be loaded.",
                     u"Les modèles n’ont pas pu être chargés.", u"Non è stato possibile caricare i modelli.");
}

QString empty(const AppLocalizations& l10n) {
    return l10n.pick(u"Keine Vorlagen vorhanden", u"No templates available", u"Aucun modèle disponible",
                     u"Nessun modello disponibile");
}

// A missing and an empty name both get the fallback; a name of blanks alone is returned as it is.
// deleteMessage relies on this, so its question never quotes an empty name.
QString name(const DocumentModel& document, const AppLocalizations& l10n) {
    if (document.name && !document.name->isEmpty())
        return *document.name;
    return l10n.pick(u"Unbenannte Vorlage", u"Untitled template", u"Modèle sans titre",
                     u"Modello senza titolo");
}

QString subtitle(const DocumentModel& document, const AppLocalizations& l10n) {
    // A missing extension becomes an empty string, so an unlinked template without one has an
    // empty subtitle. With "docx" a linked one reads "Linked template • docx".
    const QString ext = document.ext.value_or(QString());
    if (!isLinkedTemplate(document))
        return ext;
    return l10n.pick(u"Verlinkte Vorlage • ", u"Linked template • ", u"Modèle lié • ",
                     u"Modello collegato • ") +
           ext;
}

QString linkedTooltip(const std::optional<QString>& sourceRootFolderName, const AppLocalizations& l10n) {
    const QString linked =
        l10n.pick(u"Verlinkte Vorlage", u"Linked template", u"Modèle lié", u"Modello collegato");
    // Without the source's name the tooltip is one line. With "Verwaltung" a second line,
    // "Original: Verwaltung", follows.
    if (!sourceRootFolderName)
        return linked;
    return linked + u'\n' + l10n.pick(u"Original: ", u"Original: ", u"Original : ", u"Originale: ") +
           *sourceRootFolderName;
}

QString blankTypeTitle(const AppLocalizations& l10n) {
    return l10n.pick(u"Vorlagentyp auswählen", u"Select template type", u"Sélectionner le type de modèle",
                     u"Seleziona tipo di modello");
}

QString blankNameTitle(const AppLocalizations& l10n) {
    return l10n.pick(u"Dateiname", u"File name", u"Nom du fichier", u"Nome file");
}

QString pickerLabel(const AppLocalizations& l10n) {
    return l10n.pick(u"Vorlage auswählen", u"Select template", u"Sélectionner un modèle",
                     u"Seleziona modello");
}

QString importFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Vorlage konnte nicht importiert werden.", u"The template could not be imported.",
                     u"Le modèle n’a pas pu être importé.", u"Non è stato possibile importare il modello.");
}

QString renameTitle(const AppLocalizations& l10n) {
    return l10n.pick(u"Vorlage umbenennen", u"Rename template", u"Renommer le modèle", u"Rinomina modello");
}

QString renameLabel(const AppLocalizations& l10n) {
    return l10n.pick(u"Neuer Name", u"New name", u"Nouveau nom", u"Nuovo nome");
}

QString deleteTitle(const AppLocalizations& l10n) {
    return l10n.pick(u"Vorlage löschen", u"Delete template", u"Supprimer le modèle", u"Elimina modello");
}

QString deleteMessage(const DocumentModel& document, const AppLocalizations& l10n) {
    const QString quoted = u'"' + name(document, l10n) + u'"';
    // Sentences are built per language because the words around the name differ: German needs some
    // on both sides, as in Soll "Brief" gelöscht werden?, and French sets a space before the
    // question mark. A language without its own case gets the German sentence.
    switch (l10n.language()) {
    case AppLanguage::en:
        return QStringLiteral("Delete ") + quoted + u'?';
    case AppLanguage::fr:
        return QStringLiteral("Supprimer ") + quoted + QStringLiteral(" ?");
    case AppLanguage::it:
        return QStringLiteral("Eliminare ") + quoted + u'?';
    default:
        return QStringLiteral("Soll ") + quoted + QStringLiteral(" gelöscht werden?");
    }
}

QString deleteConfirm(const AppLocalizations& l10n) {
    return l10n.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina");
}

} // namespace DocumentTemplateTexts

// The extensions are lower case and carry no dot, so a caller that needs file patterns has to add
// "*." itself.
QStringList templateImportExtensions() {
    return {QStringLiteral("doc"), QStringLiteral("docx"), QStringLiteral("dot"), QStringLiteral("dotx"),
            QStringLiteral("xls"), QStringLiteral("xlsx"), QStringLiteral("pdf")};
}

namespace {

// Code points of the icon font.
constexpr char32_t kOpenIcon = 0xe89e;     // open_in_new
constexpr char32_t kEditIcon = 0xe3c9;     // edit
constexpr char32_t kDownloadIcon = 0xe2c4; // file_download
constexpr char32_t kCopyIcon = 0xe14d;     // content_copy
constexpr char32_t kLinkIcon = 0xe157;     // link
constexpr char32_t kDeleteIcon = 0xe872;   // delete

} // namespace

// The handlers are moved in, but the localizations are kept by reference and have to outlive this
// object.
DocumentTemplateContextMenuDataSource::DocumentTemplateContextMenuDataSource(const AppLocalizations& l10n,
                                                                             Handlers handlers)
    : m_l10n(l10n), m_handlers(std::move(handlers)) {}

QList<SuperContextMenuAction<DocumentTemplateAction>>
DocumentTemplateContextMenuDataSource::actionsForContext(const std::optional<DocumentModel>& item) const {
    using A = DocumentTemplateAction;
    const auto entry = [](A value, QString label, char32_t icon, bool visible = true) {
        return SuperContextMenuAction<A>{.value = value,
                                         .target = ContextMenuTarget::itemOnly,
                                         .label = std::move(label),
                                         .icon = icon,
                                         .isVisible = visible};
    };
    const AppLocalizations& l = m_l10n;
    // The item is tested first because dereferencing an empty optional is undefined. When sharing
    // is not possible the entry stays in the list, marked invisible, so the result has six entries
    // either way.
    const bool mayLink = item && !isLinkedTemplate(*item) && bool(m_handlers.link);
    return {
        entry(A::open, l.pick(u"Öffnen", u"Open", u"Ouvrir", u"Apri"), kOpenIcon),
        entry(A::rename, l.pick(u"Umbenennen", u"Rename", u"Renommer", u"Rinomina"), kEditIcon),
        entry(A::download, l.pick(u"Herunterladen", u"Download", u"Télécharger", u"Scarica"), kDownloadIcon),
        entry(A::duplicate, l.pick(u"Kopieren", u"Copy", u"Copier", u"Copia"), kCopyIcon),
        entry(A::link,
              l.pick(u"Vorlagenfreigabe verwalten", u"Manage template sharing", u"Gérer le partage du modèle",
                     u"Gestisci condivisione modello"),
              kLinkIcon, mayLink),
        entry(A::remove, l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina"), kDeleteIcon),
    };
}

void DocumentTemplateContextMenuDataSource::onActionSelected(const std::optional<DocumentModel>& item,
                                                             const DocumentTemplateAction& value) {
    if (!item)
        return;
    // The chosen handler is copied to a local, so the running function does not depend on
    // m_handlers staying alive if the handler brings down this object.
    Handler handler;
    switch (value) {
    case DocumentTemplateAction::open:
        handler = m_handlers.open;
        break;
    case DocumentTemplateAction::rename:
        handler = m_handlers.rename;
        break;
    case DocumentTemplateAction::download:
        handler = m_handlers.download;
        break;
    case DocumentTemplateAction::duplicate:
        handler = m_handlers.duplicate;
        break;
    case DocumentTemplateAction::link:
        // A linked template is shared from its source.
        if (!isLinkedTemplate(*item))
            handler = m_handlers.link;
        break;
    case DocumentTemplateAction::remove:
        handler = m_handlers.remove;
        break;
    }
    // Calling an empty std::function throws std::bad_function_call, so an unset handler, or link
    // on a linked template, ends here without effect.
    if (handler)
        handler(*item);
}

namespace TemplateShareTexts {

// These words repeat the menu's link entry in actionsForContext; nothing ties the two, so a change
// of wording belongs in both.
QString title(const AppLocalizations& l10n) {
    return l10n.pick(u"Vorlagenfreigabe verwalten", u"Manage template sharing", u"Gérer le partage du modèle",
                     u"Gestisci condivisione modello");
}

QString information(const AppLocalizations& l10n) {
    return l10n.pick(u"Wähle aus, in welchen weiteren Root-Ordnern diese Vorlage sichtbar sein soll.",
                     u"Choose the additional root folders in which this template should be visible.",
                     u"Choisissez les autres dossiers racine dans lesquels ce modèle doit être visible.",
                     u"Scegli le altre cartelle principali in cui rendere visibile questo modello.");
}

QString noEntries(const AppLocalizations& l10n) {
    return l10n.pick(u"Keine weiteren Root-Ordner gefunden", u"No other root folders found",
                     u"Aucun autre dossier racine trouvé", u"Nessun’altra cartella principale trovata");
}

QString linkedHere(const AppLocalizations& l10n) {
    return l10n.pick(u"Vorlage ist hier sichtbar", u"Template is visible here", u"Le modèle est visible ici",
                     u"Il modello è visibile qui");
}

QString notLinked(const AppLocalizations& l10n) {
    return l10n.pick(u"Nicht verlinkt", u"Not linked", u"Non lié", u"Non collegato");
}

// Each text starts with a space because the number stands directly before it: 2 gives "2 root
// folder(s) selected".
QString count(int selected, const AppLocalizations& l10n) {
    return QString::number(selected) + l10n.pick(u" Root-Ordner ausgewählt", u" root folder(s) selected",
                                                 u" dossier(s) racine sélectionné(s)",
                                                 u" cartella/e principale/i selezionata/e");
}

QString cancel(const AppLocalizations& l10n) {
    return l10n.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla");
}

QString save(const AppLocalizations& l10n) {
    return l10n.pick(u"Speichern", u"Save", u"Enregistrer", u"Salva");
}

QString loadFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Vorlagenfreigaben konnten nicht geladen werden.",
                     u"The template shares could not be loaded.",
                     u"Les partages de modèles n’ont pas pu être chargés.",
                     u"Non è stato possibile caricare le condivisioni dei modelli.");
}

} // namespace TemplateShareTexts

// With own folder 5 and a first list of 5, 7 and 9, where 5 and 7 are linked, the result is 7 and
// 9 and the selection becomes 7. A later list with 9 linked is filtered the same way but leaves
// the selection at 7.
QList<TemplateRootFolderAssignment>
TemplateShareSelection::take(const QList<TemplateRootFolderAssignment>& list) {
    QList<TemplateRootFolderAssignment> shown;
    for (const TemplateRootFolderAssignment& a : list)
        if (a.rootFolderId != m_ownRootFolderId)
            shown.append(a);
    // The flag, not an empty m_ids, decides about seeding: a user who has cleared the whole choice
    // would otherwise get the server's links back with the next list. An empty first list sets it
    // too.
    if (!m_initialised) {
        // The contains test keeps an id chosen through toggle before the first list from being
        // entered twice.
        for (const TemplateRootFolderAssignment& a : std::as_const(shown))
            if (a.linked && !m_ids.contains(a.rootFolderId))
                m_ids.append(a.rootFolderId);
        m_initialised = true;
    }
    return shown;
}

// An id is held at most once, so a repeated call with the same value changes nothing. Switching a
// folder off and on again moves it to the end: 7, 9 becomes 9, 7.
void TemplateShareSelection::toggle(int rootFolderId, bool selected) {
    if (rootFolderId == m_ownRootFolderId)
        return;
    if (!selected)
        m_ids.removeAll(rootFolderId);
    else if (!m_ids.contains(rootFolderId))
        m_ids.append(rootFolderId);
}

} // namespace orv
