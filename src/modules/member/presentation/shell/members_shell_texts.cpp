/*
 * Holds the fixed wording of the members tab's frame in four languages. Each function hands its
 * variants to pick() in the order German, English, French, Italian and stores nothing, so a text
 * follows the localisation it is called with. The order of the variants is all that ties a wording
 * to its language, so a swapped pair would still compile.
 */
#include "modules/member/presentation/shell/members_shell_texts.h"

#include "core/l10n/app_localizations.h"

namespace orv {

// Passed by address to the notice label of the result pane, so its signature has to stay as that
// label expects it.
QString MembersShellTexts::selectGroup(const AppLocalizations& l10n) {
    return l10n.pick(u"Bitte eine Gruppe auswählen.", u"Select a group.", u"Sélectionnez un groupe.",
                     u"Seleziona un gruppo.");
}

QString MembersShellTexts::searchFailed(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Mitgliedersuche ist fehlgeschlagen.", u"The member search failed.",
                     u"La recherche de membres a échoué.", u"La ricerca di membri non è riuscita.");
}

QString MembersShellTexts::noPersonSelected(const AppLocalizations& l10n) {
    return l10n.pick(u"Keine Person ausgewählt.", u"No person selected.", u"Aucune personne sélectionnée.",
                     u"Nessuna persona selezionata.");
}

QString MembersShellTexts::choosePerson(const AppLocalizations& l10n) {
    return l10n.pick(u"Wählen Sie links eine Person aus.", u"Select a person on the left.",
                     u"Sélectionnez une personne à gauche.", u"Seleziona una persona a sinistra.");
}

QString MembersShellTexts::missingTenant(const AppLocalizations& l10n) {
    return l10n.pick(u"Die Mandanten-ID fehlt in der Route.", u"The tenant ID is missing from the route.",
                     u"L’identifiant du mandant manque dans la route.",
                     u"L’ID del mandante manca nel percorso.");
}

} // namespace orv
