/*
 * Supplies the wording and icons of the search result views in German, English, French and
 * Italian, the order in which pick() is given them. Nothing is stored: each text is built from the
 * localizations passed in, so a caller has to ask again after a change of language. Where a text
 * depends on a category or node type, a switch returns the special cases, and what leaves it gets
 * the general text below.
 */
#include "features/search/presentation/search_result/search_result_texts.h"

#include "core/l10n/app_localizations.h"
#include "features/search/presentation/filters/search_panel_texts.h"

namespace orv {

namespace {

// Glyphs of the Material icon font.
namespace Glyph {
// These code points lie in Unicode's private use area, so they stand for these icons only when
// drawn with the icon font. Each fits into a single char16_t.
constexpr char16_t search = 0xe8b6;
constexpr char16_t searchOff = 0xea76;
constexpr char16_t folderOpen = 0xe2c8;
constexpr char16_t group = 0xe7ef;
constexpr char16_t roofing = 0xf201;
constexpr char16_t inbox = 0xe156;
constexpr char16_t people = 0xe7fb;
constexpr char16_t description = 0xe873;
constexpr char16_t event = 0xe878;
} // namespace Glyph

// The advice below the title in noResults(), and through it in noDocumentContents().
QString tryAnotherKeyword(const AppLocalizations& l10n) {
    return l10n.pick(u"Probieren Sie ein anderes Schlüsselwort aus.", u"Try a different keyword.",
                     u"Essayez un autre mot-clé.", u"Prova con un’altra parola chiave.");
}

// The title that the three group kinds share in emptyList(); their messages tell them apart.
QString noMembers(const AppLocalizations& l10n) {
    return l10n.pick(u"Keine Mitglieder", u"No members", u"Aucun membre", u"Nessun membro");
}

} // namespace

// Takes the place of the results when the page's query has no usable tenant number.
QString SearchResultTexts::missingTenant(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Mandanten-ID fehlt für die Suche.", u"The tenant ID is missing for the search.",
                     u"L’identifiant du mandant manque pour la recherche.",
                     u"L’ID del mandante manca per la ricerca.");
}

QString SearchResultTexts::paneSearchHeader(const AppLocalizations& l10n) {
    return l10n.pick(u"Suchergebnisse", u"Search results", u"Résultats de recherche",
                     u"Risultati della ricerca");
}

QString SearchResultTexts::paneFolderHeader(const AppLocalizations& l10n) {
    return l10n.pick(u"Ordner", u"Folder", u"Dossier", u"Cartella");
}

QString SearchResultTexts::unknownFileType(const AppLocalizations& l10n) {
    return l10n.pick(u"Dateityp unbekannt, kann nicht geöffnet werden.",
                     u"The file type is unknown and cannot be opened.",
                     u"Le type de fichier est inconnu et ne peut pas être ouvert.",
                     u"Il tipo di file è sconosciuto e non può essere aperto.");
}

// No category and the category "all" give the same line, with the label alone. For persons and the
// label Meier the German line is: Personen für „Meier“.
QString SearchResultTexts::header(const AppLocalizations& l10n, std::optional<SearchCategory> category,
                                  const QString& label) {
    if (!category || *category == SearchCategory::all) {
        return l10n
            .pick(u"Suchergebnisse für „%1“", u"Search results for “%1”",
                  u"Résultats de recherche pour « %1 »", u"Risultati di ricerca per «%1»")
            .arg(label);
    }
    // Here %1 is the category title and %2 the label, and a translation may put them in another
    // order. The two-argument arg() fills both in one pass, so a %1 or %2 within the label stays
    // as typed.
    return l10n.pick(u"%1 für „%2“", u"%1 for “%2”", u"%1 pour « %2 »", u"%1 per «%2»")
        .arg(categoryTitle(l10n, *category), label);
}

// As a section title, "all" stands for the hits outside the three named categories, hence "More
// results". header() never asks for that title, since it handles "all" before it comes here.
QString SearchResultTexts::categoryTitle(const AppLocalizations& l10n, SearchCategory category) {
    switch (category) {
    case SearchCategory::persons:
        return l10n.pick(u"Personen", u"People", u"Personnes", u"Persone");
    case SearchCategory::documents:
        return l10n.pick(u"Dokumente", u"Documents", u"Documents", u"Documenti");
    case SearchCategory::events:
        return l10n.pick(u"Termine", u"Appointments", u"Rendez-vous", u"Appuntamenti");
    // Listed instead of a default, so that the compiler can warn when a new category has no case
    // here.
    case SearchCategory::all:
        break;
    }
    return l10n.pick(u"Weitere Ergebnisse", u"More results", u"Autres résultats", u"Altri risultati");
}

// Follows the same cases as categoryTitle(), so a new category needs an entry in both. "all" gets
// the general search icon.
char16_t SearchResultTexts::categoryIcon(SearchCategory category) {
    switch (category) {
    case SearchCategory::persons:
        return Glyph::people;
    case SearchCategory::documents:
        return Glyph::description;
    case SearchCategory::events:
        return Glyph::event;
    case SearchCategory::all:
        break;
    }
    return Glyph::search;
}

// Tests whether emptyTitle is set, not whether it has text: a set but empty string replaces the
// standard title too. The icon and the advice stay the same either way.
SearchResultTexts::Placeholder SearchResultTexts::noResults(const AppLocalizations& l10n,
                                                            const std::optional<QString>& emptyTitle) {
    return {Glyph::searchOff,
            emptyTitle
                ? *emptyTitle
                : l10n.pick(u"Keine Ergebnisse", u"No results", u"Aucun résultat", u"Nessun risultato"),
            tryAnotherKeyword(l10n)};
}

// Passes its own title as emptyTitle, so a change to the icon or advice of noResults() shows here
// as well.
SearchResultTexts::Placeholder SearchResultTexts::noDocumentContents(const AppLocalizations& l10n) {
    return noResults(l10n, l10n.pick(u"Kein passender Dokumentinhalt gefunden.",
                                     u"No matching document content found.",
                                     u"Aucun contenu de document correspondant trouvé.",
                                     u"Nessun contenuto corrispondente trovato nei documenti."));
}

// For the state before a search is committed. It has the plain search icon, unlike noResults(),
// since nothing has been looked up yet.
SearchResultTexts::Placeholder SearchResultTexts::notSubmitted(const AppLocalizations& l10n) {
    return {Glyph::search,
            l10n.pick(u"Allgemeine Suche", u"General search", u"Recherche générale", u"Ricerca generale"),
            l10n.pick(u"Geben Sie einen Suchbegriff ein und bestätigen Sie mit Enter.",
                      u"Enter a search term and confirm with Enter.",
                      u"Saisissez un terme de recherche et confirmez avec Entrée.",
                      u"Inserisci un termine di ricerca e conferma con Invio.")};
}

// Chooses by the selected node, as the list itself has no rows to tell its kind. A folder invites
// the user to add a document, the three group kinds say that people are missing, and a node
// without a type gets the general text at the end.
SearchResultTexts::Placeholder SearchResultTexts::emptyList(const AppLocalizations& l10n,
                                                            ResultNodeType type) {
    switch (type) {
    case ResultNodeType::folder:
        return {Glyph::folderOpen,
                l10n.pick(u"Dieser Ordner ist leer", u"This folder is empty", u"Ce dossier est vide",
                          u"Questa cartella è vuota"),
                l10n.pick(u"Erstellen Sie ein neues Dokument oder laden Sie eine Datei hoch.",
                          u"Create a new document or upload a file.",
                          u"Créez un nouveau document ou importez un fichier.",
                          u"Crea un nuovo documento o carica un file.")};
    // A single group and a folder of groups differ in icon and message: the first has no people
    // itself, the second no groups with people.
    case ResultNodeType::groupHeader:
        return {Glyph::group, noMembers(l10n),
                l10n.pick(u"Diese Gruppe enthält keine Personen.", u"This group contains no people.",
                          u"Ce groupe ne contient aucune personne.", u"Questo gruppo non contiene persone.")};
    case ResultNodeType::groupFolder:
        return {Glyph::folderOpen, noMembers(l10n),
                l10n.pick(u"Dieser Ordner enthält keine Gruppen mit Personen.",
                          u"This folder contains no groups with people.",
                          u"Ce dossier ne contient aucun groupe avec des personnes.",
                          u"Questa cartella non contiene gruppi con persone.")};
    // The root of a person or household group has its own icon, which sets it apart from the
    // folders below it.
    case ResultNodeType::groupFolderRoot:
        return {Glyph::roofing, noMembers(l10n),
                l10n.pick(u"Diese Personen- oder Haushaltsgruppe enthält keine Personen.",
                          u"This person or household group contains no people.",
                          u"Ce groupe de personnes ou de ménages ne contient aucune personne.",
                          u"Questo gruppo di persone o nuclei familiari non contiene persone.")};
    case ResultNodeType::none:
        break;
    }
    // Reached for a node without a type; it names neither documents nor people, so it suits a list
    // of whatever content.
    return {Glyph::inbox, l10n.pick(u"Keine Daten", u"No data", u"Aucune donnée", u"Nessun dato"),
            l10n.pick(u"Hier gibt es aktuell keine Inhalte.", u"There is currently no content here.",
                      u"Il n’y a actuellement aucun contenu ici.", u"Al momento non ci sono contenuti.")};
}

} // namespace orv
