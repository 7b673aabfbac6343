/*
 * Holds the wording of the entry block, its forms and the project drop-downs in one place. The
 * functions keep no state: each hands its German, English, French and Italian text, in that order,
 * to the given texts object, which picks one. The result is a plain string that does not follow a
 * later language change, so widgets have to fetch it again, as the block and the selector do in
 * their bindUi() callbacks.
 */
#include "modules/worktime/presentation/work_input/worktime_input_texts.h"

#include "core/l10n/app_localizations.h"

namespace orv {

// The load state view is given this function itself, not its text, so the signature has to stay in
// step with what that view takes.
QString WorktimeInputTexts::formLoadFailed(const AppLocalizations& l) {
    return l.pick(u"Das Eingabeformular konnte nicht geladen werden.", u"The entry form could not be loaded.",
                  u"Le formulaire de saisie n’a pas pu être chargé.",
                  u"Non è stato possibile caricare il modulo di inserimento.");
}

QString WorktimeInputTexts::noProjects(const AppLocalizations& l) {
    return l.pick(u"Keine Projekte verfügbar", u"No projects available", u"Aucun projet disponible",
                  u"Nessun progetto disponibile");
}

QString WorktimeInputTexts::chooseArticle(const AppLocalizations& l) {
    return l.pick(u"Bitte Artikel wählen", u"Please select an article", u"Veuillez sélectionner un article",
                  u"Seleziona un articolo");
}

QString WorktimeInputTexts::save(const AppLocalizations& l) {
    return l.pick(u"Eintragen", u"Submit", u"Enregistrer", u"Registra");
}

// This and the next three caption the selector's levels. They are also part of each box's identity
// there, so a changed wording after a language switch makes the selector build new boxes.
QString WorktimeInputTexts::selectProject(const AppLocalizations& l) {
    return l.pick(u"Auswahl Projekt", u"Select project", u"Sélection du projet", u"Selezione progetto");
}

QString WorktimeInputTexts::selectStructure(const AppLocalizations& l) {
    return l.pick(u"Auswahl Teilprojekt", u"Select subproject", u"Sélection du sous-projet",
                  u"Selezione sottoprogetto");
}

QString WorktimeInputTexts::selectSegment(const AppLocalizations& l) {
    return l.pick(u"Auswahl Projektabschnitt", u"Select project section",
                  u"Sélection de la section du projet", u"Selezione sezione del progetto");
}

// Captions the article level, though the text speaks of a work type; chooseArticle() says
// "article" for the same choice.
QString WorktimeInputTexts::selectArticle(const AppLocalizations& l) {
    return l.pick(u"Auswahl Arbeitsart", u"Select work type", u"Sélection du type de travail",
                  u"Selezione tipo di lavoro");
}

// The colon belongs to each translation, because French sets a space before it. A colon added by a
// caller would appear twice.
QString WorktimeInputTexts::definePeriod(const AppLocalizations& l) {
    return l.pick(u"Zeitraum bestimmen:", u"Define period:", u"Définir la période :", u"Definisci periodo:");
}

QString WorktimeInputTexts::from(const AppLocalizations& l) {
    return l.pick(u"Von", u"From", u"De", u"Da");
}

QString WorktimeInputTexts::to(const AppLocalizations& l) {
    return l.pick(u"Bis", u"To", u"À", u"A");
}

QString WorktimeInputTexts::breakTime(const AppLocalizations& l) {
    return l.pick(u"Pause", u"Break", u"Pause", u"Pausa");
}

QString WorktimeInputTexts::workingHours(const AppLocalizations& l) {
    return l.pick(u"Arbeitszeit", u"Working hours", u"Temps de travail", u"Ore lavorative");
}

QString WorktimeInputTexts::lunch(const AppLocalizations& l) {
    return l.pick(u"Mittagessen:", u"Lunch:", u"Déjeuner :", u"Pranzo:");
}

QString WorktimeInputTexts::kilometres(const AppLocalizations& l) {
    return l.pick(u"Kilometer", u"Kilometers", u"Kilomètres", u"Chilometri");
}

QString WorktimeInputTexts::kilometresHint(const AppLocalizations& l) {
    return l.pick(u"Wie weit bist du gefahren?", u"How far did you drive?",
                  u"Quelle distance avez-vous parcourue ?", u"Quanta distanza hai percorso?");
}

QString WorktimeInputTexts::remark(const AppLocalizations& l) {
    return l.pick(u"Bemerkung", u"Remark", u"Remarque", u"Nota");
}

QString WorktimeInputTexts::remarkHint(const AppLocalizations& l) {
    return l.pick(u"Bemerkung hier eingeben", u"Enter remark here", u"Saisir une remarque ici",
                  u"Inserisci qui una nota");
}

// Takes no texts object, so a language change cannot alter it.
QString WorktimeInputTexts::hoursPerBookableDay() {
    return QStringLiteral("Der Wert wird für jeden buchbaren Tag im ausgewählten Zeitraum verwendet.");
}

} // namespace orv
