/*
 * Supplies the appointment editor's messages, questions and button labels in four languages. Each
 * function hands its wordings to pick, in the order German, English, French, Italian, and the
 * given localization object settles which one comes back. Nothing is stored, so a text follows the
 * object passed with each call. The two questions that name a room or an appointment are put
 * together from a part before the name and a part after it.
 */
#include "modules/event/models/appointment_texts.h"

#include "core/l10n/app_localizations.h"

namespace orv {

// Names no cause, as do the texts for failed saving and deleting: they take no error, so any
// detail has to be shown or logged elsewhere.
QString AppointmentTexts::loadFailed(const AppLocalizations& l) {
    return l.pick(u"Der Termin konnte nicht geladen werden.", u"The appointment could not be loaded.",
                  u"Le rendez-vous n’a pas pu être chargé.",
                  u"Non è stato possibile caricare l’appuntamento.");
}

QString AppointmentTexts::noRoom(const AppLocalizations& l) {
    return l.pick(u"Bitte wählen Sie einen Raum aus.", u"Select a room.", u"Sélectionnez une salle.",
                  u"Seleziona una sala.");
}

QString AppointmentTexts::noTitle(const AppLocalizations& l) {
    return l.pick(u"Bitte geben Sie einen Titel ein.", u"Enter a title.", u"Saisissez un titre.",
                  u"Inserisci un titolo.");
}

// Says that the check itself failed, which leaves open whether the room is free; occupiedMessage
// is for a room known to be taken.
QString AppointmentTexts::availabilityNotChecked(const AppLocalizations& l) {
    return l.pick(u"Die Raumbelegung konnte nicht geprüft werden. Bitte versuche erneut zu speichern.",
                  u"Room availability could not be checked. Please try saving again.",
                  u"La disponibilité de la salle n’a pas pu être vérifiée. Veuillez réessayer d’enregistrer.",
                  u"Non è stato possibile verificare la disponibilità della sala. Riprova a salvare.");
}

QString AppointmentTexts::occupiedTitle(const AppLocalizations& l) {
    return l.pick(u"Raum bereits belegt", u"Room already occupied", u"Salle déjà occupée",
                  u"Sala già occupata");
}

// The two answers to the occupied question: this one leads back to choosing a room, the next one
// creates the appointment despite the overlap.
QString AppointmentTexts::occupiedCancel(const AppLocalizations& l) {
    return l.pick(u"Zurück zur Raumauswahl", u"Back to room selection", u"Retour au choix de la salle",
                  u"Torna alla scelta della sala");
}

QString AppointmentTexts::occupiedConfirm(const AppLocalizations& l) {
    return l.pick(u"Trotzdem erstellen", u"Create anyway", u"Créer malgré tout", u"Crea comunque");
}

// A bare noun, because it is put between the quotation marks of occupiedMessage: in English the
// question then starts with The room “Room”.
QString AppointmentTexts::roomFallbackName(const AppLocalizations& l) {
    return l.pick(u"Raum", u"Room", u"Salle", u"Sala");
}

// Joins the parts by concatenation, so a name containing "%1" appears unchanged; an empty name
// leaves empty quotation marks.
QString AppointmentTexts::occupiedMessage(const AppLocalizations& l, const QString& roomName) {
    // The opening quotation mark ends this part and the closing one begins the next, so both must
    // be changed together for a language. French also has a space inside each mark.
    const QString before = l.pick(u"Der Raum „", u"The room “", u"La salle « ", u"La sala «");
    const QString after = l.pick(
        u"“ ist im gewählten Zeitraum bereits belegt. Möchtest du einen anderen Raum auswählen oder den "
        u"Termin trotzdem erstellen?",
        u"” is already occupied during the selected period. Would you like to choose another room or create "
        u"the appointment anyway?",
        u" » est déjà occupée pendant la période choisie. Souhaitez-vous choisir une autre salle ou créer le "
        u"rendez-vous malgré tout ?",
        u"» è già occupata nel periodo selezionato. Vuoi scegliere un’altra sala o creare comunque "
        u"l’appuntamento?");
    return before + roomName + after;
}

// Worded as "not before" because isValidAppointmentPeriod accepts an end equal to the start.
QString AppointmentTexts::periodInvalid(const AppLocalizations& l) {
    return l.pick(u"Das Ende darf nicht vor dem Beginn liegen.", u"The end must not be before the start.",
                  u"La fin ne doit pas précéder le début.", u"La fine non può precedere l’inizio.");
}

QString AppointmentTexts::saveFailed(const AppLocalizations& l) {
    return l.pick(u"Der Termin konnte nicht gespeichert werden.", u"The appointment could not be saved.",
                  u"Le rendez-vous n’a pas pu être enregistré.",
                  u"Non è stato possibile salvare l’appuntamento.");
}

QString AppointmentTexts::deleteTitle(const AppLocalizations& l) {
    return l.pick(u"Termin löschen?", u"Delete appointment?", u"Supprimer le rendez-vous ?",
                  u"Eliminare l’appuntamento?");
}

// Built like occupiedMessage: the title Choir gives, in English, Do you really want to delete the
// appointment "Choir"? The title is inserted as it is, without shortening or escaping.
QString AppointmentTexts::deleteMessage(const AppLocalizations& l, const QString& title) {
    const QString before = l.pick(u"Soll der Termin \"", u"Do you really want to delete the appointment \"",
                                  u"Voulez-vous vraiment supprimer le rendez-vous \" ",
                                  u"Vuoi davvero eliminare l’appuntamento \"");
    // The question mark belongs to this part, after the closing quotation mark; only German has
    // further words in between.
    const QString after = l.pick(u"\" wirklich gelöscht werden?", u"\"?", u" \" ?", u"\"?");
    return before + title + after;
}

// Labels the answer that deletes, naming the action instead of a plain yes; deleteCancel is its
// counterpart.
QString AppointmentTexts::deleteConfirm(const AppLocalizations& l) {
    return l.pick(u"Löschen", u"Delete", u"Supprimer", u"Elimina");
}

QString AppointmentTexts::deleteCancel(const AppLocalizations& l) {
    return l.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla");
}

QString AppointmentTexts::deleteFailed(const AppLocalizations& l) {
    return l.pick(u"Der Termin konnte nicht gelöscht werden.", u"The appointment could not be deleted.",
                  u"Le rendez-vous n’a pas pu être supprimé.",
                  u"Non è stato possibile eliminare l’appuntamento.");
}

} // namespace orv
