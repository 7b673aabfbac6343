/*
 * Supplies the appointment editor's wordings in German, English, French and Italian. Except for
 * retry, each function hands four literals to pick in exactly that order. The order is the
 * contract: two swapped arguments still compile and show the wrong language. Nothing is stored
 * here, so a widget has to ask again when its language changes. The literals hold umlauts and
 * accents, so the file must keep an encoding the compiler reads correctly.
 */
#include "modules/event/presentation/appointment_input/appointment_input_texts.h"

#include "core/l10n/app_localizations.h"

namespace orv {

QString AppointmentInputTexts::close(const AppLocalizations& l) {
    return l.pick(u"Schließen", u"Close", u"Fermer", u"Chiudi");
}

QString AppointmentInputTexts::tabAppointment(const AppLocalizations& l) {
    return l.pick(u"Termin", u"Appointment", u"Rendez-vous", u"Appuntamento");
}

QString AppointmentInputTexts::tabDetail(const AppLocalizations& l) {
    return l.pick(u"Detailansicht", u"Detail view", u"Vue détaillée", u"Vista dettagliata");
}

QString AppointmentInputTexts::deleteButton(const AppLocalizations& l) {
    return l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina");
}

QString AppointmentInputTexts::saveButton(const AppLocalizations& l) {
    return l.pick(u"Speichern", u"Save", u"Enregistrer", u"Salva");
}

QString AppointmentInputTexts::titleLabel(const AppLocalizations& l) {
    return l.pick(u"Titel", u"Title", u"Titre", u"Titolo");
}

QString AppointmentInputTexts::titleHint(const AppLocalizations& l) {
    // Apostrophes in these texts are the typographic ’, not the straight one; keep to it in new
    // texts so that they look alike.
    return l.pick(u"Geben Sie dem Termin einen Titel", u"Give the appointment a title",
                  u"Donnez un titre au rendez-vous", u"Assegna un titolo all’appuntamento");
}

QString AppointmentInputTexts::roomLabel(const AppLocalizations& l) {
    return l.pick(u"Raum", u"Room", u"Salle", u"Sala");
}

QString AppointmentInputTexts::noRoomChosen(const AppLocalizations& l) {
    // Worded as a prompt, not as an error, in all four languages.
    return l.pick(u"Bitte einen Raum auswählen", u"Select a room", u"Sélectionner une salle",
                  u"Seleziona una sala");
}

QString AppointmentInputTexts::allDay(const AppLocalizations& l) {
    return l.pick(u"Ganztägig", u"All day", u"Toute la journée", u"Tutto il giorno");
}

QString AppointmentInputTexts::startDate(const AppLocalizations& l) {
    return l.pick(u"Startdatum", u"Start date", u"Date de début", u"Data di inizio");
}

QString AppointmentInputTexts::startTime(const AppLocalizations& l) {
    return l.pick(u"Startzeit", u"Start time", u"Heure de début", u"Ora di inizio");
}

QString AppointmentInputTexts::endDate(const AppLocalizations& l) {
    return l.pick(u"Enddatum", u"End date", u"Date de fin", u"Data di fine");
}

QString AppointmentInputTexts::endTime(const AppLocalizations& l) {
    return l.pick(u"Endzeit", u"End time", u"Heure de fin", u"Ora di fine");
}

QString AppointmentInputTexts::endBeforeStart(const AppLocalizations& l) {
    // The wording forbids an end before the start but not one equal to it. If the rule for periods
    // changes, the four texts have to change with it.
    return l.pick(u"Das Ende darf nicht vor dem Beginn liegen.", u"The end must not be before the start.",
                  u"La fin ne doit pas précéder le début.", u"La fine non può precedere l’inizio.");
}

QString AppointmentInputTexts::description(const AppLocalizations& l) {
    // English and French share the same word, yet both must be passed, since pick goes by
    // position.
    return l.pick(u"Beschreibung", u"Description", u"Description", u"Descrizione");
}

QString AppointmentInputTexts::requestEntry(const AppLocalizations& l) {
    // Names one booking kind, and reservationEntry the other. The same room can be listed once per
    // kind, so the two words must stay distinct in each language.
    return l.pick(u"Anfrage", u"Request", u"Demande", u"Richiesta");
}

QString AppointmentInputTexts::reservationEntry(const AppLocalizations& l) {
    return l.pick(u"Reserviert", u"Reserved", u"Réservé", u"Riservato");
}

QString AppointmentInputTexts::readOnlyHeader(const AppLocalizations& l) {
    // Speaks of a series, not of a single appointment, and says in brackets that nothing can be
    // edited.
    return l.pick(u"Informationen zur Terminserie (nur lesen)", u"Appointment series information (read-only)",
                  u"Informations sur la série de rendez-vous (lecture seule)",
                  u"Informazioni sulla serie di appuntamenti (sola lettura)");
}

QString AppointmentInputTexts::retry(const AppLocalizations& l) {
    // Reuses the application's general retry wording, so a change there shows here too.
    return l.loadRetry();
}

QString AppointmentInputTexts::noLink(const AppLocalizations& l) {
    // For an appointment that has no link so far; a link that exists but does not open is
    // linkFailed.
    return l.pick(u"Für diesen Termin ist noch kein Web-Link verfügbar.",
                  u"No web link is available for this appointment yet.",
                  u"Aucun lien web n’est encore disponible pour ce rendez-vous.",
                  u"Non è ancora disponibile un link web per questo appuntamento.");
}

QString AppointmentInputTexts::linkFailed(const AppLocalizations& l) {
    // Says that opening failed, without a cause, so it fits whatever the reason was.
    return l.pick(u"Der Termin-Link konnte nicht geöffnet werden.",
                  u"The appointment link could not be opened.",
                  u"Le lien du rendez-vous n’a pas pu être ouvert.",
                  u"Non è stato possibile aprire il link dell’appuntamento.");
}

QString AppointmentInputTexts::webViewUnsupported(const AppLocalizations& l) {
    // Blames the platform and not the appointment: trying again would not help, unlike with
    // linkFailed.
    return l.pick(u"Die Detailansicht wird auf dieser Plattform nicht unterstützt.",
                  u"The detail view is not supported on this platform.",
                  u"La vue détaillée n’est pas prise en charge sur cette plateforme.",
                  u"La vista dettagliata non è supportata su questa piattaforma.");
}

QString AppointmentInputTexts::mobilePageTitle(const AppLocalizations& l) {
    // One title covers both creating and editing, so the page can set it without looking at the
    // appointment's id.
    return l.pick(u"Termin erstellen oder bearbeiten", u"Create or edit appointment",
                  u"Créer ou modifier un rendez-vous", u"Crea o modifica appuntamento");
}

} // namespace orv
