/*
 * Turns a result row, or the empty space around the rows, into the menu's entries and hands the
 * chosen one to a callback. Labels, icons and enabled flags are worked out afresh on each call
 * from the row's model and the folder's write right; nothing is cached. The commands themselves
 * are left to the handler given at construction.
 */
#include "modules/document/state/result_list/document_context_menu_data_source.h"

#include "core/l10n/app_localizations.h"
#include "modules/document/models/result_document_model.h"

namespace orv {

namespace {

// Code points of the icon font.
constexpr char32_t kAddCircleOutline = 0xe148;
constexpr char32_t kNoteAdd = 0xe89c;
constexpr char32_t kAddBox = 0xe146;
constexpr char32_t kOpenInNew = 0xe89e;
constexpr char32_t kFolderOpen = 0xe2c8;
constexpr char32_t kContentCopy = 0xe14d;
constexpr char32_t kRenameFile = 0xe9a2;
constexpr char32_t kFileDownload = 0xe2c4;
constexpr char32_t kPublic = 0xe80b;
constexpr char32_t kPublicOff = 0xf1ca;
constexpr char32_t kLink = 0xe157;
constexpr char32_t kDeleteOutline = 0xe92e;

} // namespace

// The localizations are kept by reference and must outlive this object; both callbacks are moved
// in and may be empty.
DocumentContextMenuDataSource::DocumentContextMenuDataSource(const AppLocalizations& l10n, Handler handler,
                                                             std::function<bool()> folderWritable)
    : m_l10n(l10n), m_handler(std::move(handler)), m_folderWritable(std::move(folderWritable)) {}

QList<SuperContextMenuAction<DocumentListContextAction>>
DocumentContextMenuDataSource::actionsForContext(const std::optional<ResultEntry>& item) const {
    using A = DocumentListContextAction;
    const AppLocalizations& l = m_l10n;
    // Null in three cases: no row, a row whose entry is null, and an entry that is not a document.
    // The optional is tested before it is read, as dereferencing an empty one is undefined.
    const auto* document = item && *item ? dynamic_cast<const ResultDocumentModel*>(item->get()) : nullptr;
    const bool onItem = document != nullptr;
    // Without a callback the folder counts as writable. With one it is asked on each call, so a
    // changed right shows at the next opening.
    const bool writable = !m_folderWritable || m_folderWritable();
    // onItem is tested first so that a null document is never read.
    const bool webOn = onItem && document->model().pdf;
    const auto always = ContextMenuTarget::always;
    const auto itemOnly = ContextMenuTarget::itemOnly;
    // For a document with pdf set in a read-only folder, onItem and webOn are true and writable is
    // false: open stays enabled, delete_ is greyed, and viewOnline is greyed but keeps its
    // "enabled" label. download and copyDownloadLink pass no flag, so they don't depend on the
    // right.
    return {
        {A::import, always,
         l.pick(u"Dokument importieren", u"Import document", u"Importer un document", u"Importa documento"),
         kAddCircleOutline, writable, true, kGreen},
        {A::createEmptyDocument, always,
         l.pick(u"Leeres Dokument", u"Blank document", u"Document vierge", u"Documento vuoto"), kNoteAdd,
         writable, true, kGreen},
        {A::createFromTemplate, always,
         l.pick(u"Dokument aus Vorlage erstellen", u"Create document from template",
                u"Créer un document à partir d’un modèle", u"Crea documento da modello"),
         kAddBox, writable, true, kGreen},
        {A::open, itemOnly, l.pick(u"Öffnen", u"Open", u"Ouvrir", u"Apri"), kOpenInNew, onItem},
        {A::openLocalDocumentLocation, itemOnly,
         l.pick(u"Lokale Datei anzeigen", u"Show local file", u"Afficher le fichier local",
                u"Mostra file locale"),
         kFolderOpen, onItem},
        {A::copy, itemOnly, l.pick(u"Kopieren", u"Copy", u"Copier", u"Copia"), kContentCopy, writable},
        {A::rename, itemOnly, l.pick(u"Umbenennen", u"Rename", u"Renommer", u"Rinomina"), kRenameFile,
         writable},
        {A::download, itemOnly, l.pick(u"Herunterladen", u"Download", u"Télécharger", u"Scarica"),
         kFileDownload},
        {A::viewOnline, itemOnly,
         webOn ? l.pick(u"Web-Darstellung (aktiviert)", u"Web display (enabled)", u"Affichage web (activé)",
                        u"Visualizzazione web (attivata)")
               : l.pick(u"Web-Darstellung (deaktiviert)", u"Web display (disabled)",
                        u"Affichage web (désactivé)", u"Visualizzazione web (disattivata)"),
         webOn ? kPublic : kPublicOff, writable, true, webOn ? kGreen : kGrey},
        {A::copyDownloadLink, itemOnly,
         l.pick(u"Download-Link kopieren", u"Copy download link", u"Copier le lien de téléchargement",
                u"Copia link di download"),
         kLink},
        {A::delete_, itemOnly, l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina"), kDeleteOutline,
         onItem && writable, true, kRed},
    };
}

void DocumentContextMenuDataSource::onActionSelected(const std::optional<ResultEntry>& item,
                                                     const DocumentListContextAction& value) {
    // Calling an empty std::function would throw std::bad_function_call, so without a handler the
    // choice is dropped.
    if (m_handler)
        m_handler(item, value);
}

} // namespace orv
