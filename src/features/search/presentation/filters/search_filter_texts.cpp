/*
 * Supplies the wording of the filter panel in German, English, French and Italian. Each method
 * hands its literals to AppLocalizations::pick in that order and keeps no state, so the language
 * follows the object passed in.
 */
#include "features/search/presentation/filters/search_filter_texts.h"

#include "core/l10n/app_localizations.h"

namespace orv {

QString SearchFilterTexts::removeOption(const AppLocalizations& l10n) {
    // The language is decided by position alone: two swapped literals would still compile and show
    // the wrong language. The French and Italian texts hold non-ASCII characters, so the file has
    // to stay in an encoding the compiler reads correctly.
    return l10n.pick(u"Option entfernen", u"Remove option", u"Supprimer l’option", u"Rimuovi opzione");
}

QString SearchFilterTexts::noTxtKind(const AppLocalizations& l10n) {
    return l10n.pick(u"Keine TXT-Art definiert", u"No TXT type defined", u"Aucun type TXT défini",
                     u"Nessun tipo TXT definito");
}

QString SearchFilterTexts::loading(const AppLocalizations& l10n) {
    return l10n.pick(u"Wird geladen...", u"Loading...", u"Chargement...", u"Caricamento...");
}

// Worded apart from noValues(), so that a failed load is not mistaken for an empty list.
QString SearchFilterTexts::valuesFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Werte konnten nicht geladen werden", u"Values could not be loaded",
                     u"Les valeurs n’ont pas pu être chargées", u"Non è stato possibile caricare i valori");
}

QString SearchFilterTexts::noValues(const AppLocalizations& l10n) {
    return l10n.pick(u"Keine Werte verfügbar", u"No values available", u"Aucune valeur disponible",
                     u"Nessun valore disponibile");
}

QString SearchFilterTexts::contains(const AppLocalizations& l10n) {
    return l10n.pick(u"Enthält", u"Contains", u"Contient", u"Contiene");
}

// The counterpart of contains(); a change of wording in one language should be made in both.
QString SearchFilterTexts::notContains(const AppLocalizations& l10n) {
    return l10n.pick(u"Enthält nicht", u"Does not contain", u"Ne contient pas", u"Non contiene");
}

QString SearchFilterTexts::fileContents(const AppLocalizations& l10n) {
    return l10n.pick(u"Suche nach Inhalt", u"Search file contents", u"Rechercher dans le contenu",
                     u"Cerca nel contenuto");
}

QString SearchFilterTexts::addMoreOptions(const AppLocalizations& l10n) {
    return l10n.pick(u"Weitere Optionen hinzufügen", u"Add more options", u"Ajouter d’autres options",
                     u"Aggiungi altre opzioni");
}

QString SearchFilterTexts::noFurtherFields(const AppLocalizations& l10n) {
    return l10n.pick(u"Keine weiteren Felder verfügbar", u"No further fields available",
                     u"Aucun autre champ disponible", u"Nessun altro campo disponibile");
}

QString SearchFilterTexts::saveOptions(const AppLocalizations& l10n) {
    return l10n.pick(u"Optionen speichern", u"Save options", u"Enregistrer les options", u"Salva opzioni");
}

QString SearchFilterTexts::saveFailed(const AppLocalizations& l10n, const QString& reason) {
    // The language is picked first and the reason filled in afterwards, so each of the four texts
    // needs its %1; one without it would lose the reason. A reason that itself contains %1 stays
    // as it is, since there is only one replacement.
    return l10n
        .pick(u"Die Optionen wurden nicht gespeichert: %1", u"The options were not saved: %1",
              u"Les options n’ont pas été enregistrées : %1", u"Le opzioni non sono state salvate: %1")
        .arg(reason);
}

QString SearchFilterTexts::search(const AppLocalizations& l10n) {
    return l10n.pick(u"Suchen", u"Search", u"Rechercher", u"Cerca");
}

} // namespace orv
