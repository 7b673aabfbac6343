/*
 * Turns a language choice or a system locale into one of four shared text objects, and holds the
 * texts that are looked up by key. Resolution goes from the user's choice to the system's language
 * to German, and ends at an object that lives as long as the program. Each text method passes its
 * four wordings to pick(), which returns the one for the object's own language. A further language
 * therefore touches every switch here, the list of supported locales, and pick() with all its
 * callers.
 */
#include "core/l10n/app_localizations.h"

namespace orv {

// German is returned after the switch, not by a default label, so a compiler with switch warnings
// on can point out a language that has no case yet.
QString AppLocalizations::localeName() const {
    switch (m_language) {
    case AppLanguage::en:
        return QStringLiteral("en");
    case AppLanguage::fr:
        return QStringLiteral("fr");
    case AppLanguage::it:
        return QStringLiteral("it");
    case AppLanguage::de:
        break;
    }
    return QStringLiteral("de");
}

QLocale AppLocalizations::locale() const {
    // Built from the language code alone, so Qt fills in its default territory. A user on de_CH
    // gets the number and date formats of plain "de", not the Swiss ones.
    return QLocale(localeName());
}

// The order is German, English, French, Italian. All four parameters have the same type, so two
// swapped texts still compile and only show up as the wrong language on screen. The chosen view is
// copied into a QString that owns its data.
QString AppLocalizations::pick(QStringView de, QStringView en, QStringView fr, QStringView it) const {
    switch (m_language) {
    case AppLanguage::it:
        return it.toString();
    case AppLanguage::fr:
        return fr.toString();
    case AppLanguage::en:
        return en.toString();
    case AppLanguage::de:
        break;
    }
    return de.toString();
}

const AppLocalizations& AppLocalizations::of(AppLanguage language) {
    // All four objects are built on the first call, whichever language is asked for, and C++ makes
    // that first call safe across threads. Their addresses never change afterwards, which lets
    // AppLocalizationsHolder keep a pointer and detect a change of language by comparing
    // addresses.
    static const AppLocalizationsDe de;
    static const AppLocalizationsEn en;
    static const AppLocalizationsFr fr;
    static const AppLocalizationsIt it;
    switch (language) {
    case AppLanguage::en:
        return en;
    case AppLanguage::fr:
        return fr;
    case AppLanguage::it:
        return it;
    case AppLanguage::de:
        break;
    }
    return de;
}

// Kept by hand in step with languageOf(): a locale listed here but without a case there would be
// offered and then refused by lookupAppLocalizations().
QList<QLocale> AppLocalizations::supportedLocales() {
    return {QLocale(QLocale::German), QLocale(QLocale::English), QLocale(QLocale::French),
            QLocale(QLocale::Italian)};
}

std::optional<AppLanguage> AppLocalizations::languageOf(const QLocale& locale) {
    // Only the language counts; territory and script are ignored. So de_CH and de_AT both give
    // German, and fr_CH gives French, while es_ES has no match and gives nullopt.
    switch (locale.language()) {
    case QLocale::German:
        return AppLanguage::de;
    case QLocale::English:
        return AppLanguage::en;
    case QLocale::French:
        return AppLanguage::fr;
    case QLocale::Italian:
        return AppLanguage::it;
    default:
        return std::nullopt;
    }
}

bool AppLocalizations::isSupported(const QLocale& locale) {
    return languageOf(locale).has_value();
}

// The strict lookup: an unsupported locale is a failure that carries its name, such as "es_ES",
// where resolveAppLocalizations() would quietly settle on German. On success the pointer refers to
// a shared static object and must not be deleted.
Result<const AppLocalizations*> lookupAppLocalizations(const QLocale& locale) {
    const std::optional<AppLanguage> language = AppLocalizations::languageOf(locale);
    if (!language)
        return Result<const AppLocalizations*>::fail(
            QStringLiteral("AppLocalizations.delegate failed to load unsupported locale \"%1\"")
                .arg(locale.name()));
    return Result<const AppLocalizations*>::ok(&AppLocalizations::of(*language));
}

const AppLocalizations& resolveAppLocalizations(std::optional<AppLanguage> chosen, const QLocale& system) {
    // A choice wins without a look at the system. French chosen on an Italian system gives French;
    // no choice there gives Italian; no choice on a Spanish system gives German.
    if (chosen)
        return AppLocalizations::of(*chosen);
    return AppLocalizations::of(AppLocalizations::languageOf(system).value_or(AppLanguage::de));
}

// Texts reached by key.

QString AppLocalizations::dashboardConfigLoadFailed() const {
    return pick(u"Dashboard-Konfiguration konnte nicht geladen werden.",
                u"The dashboard configuration could not be loaded.",
                u"La configuration du tableau de bord n’a pas pu être chargée.",
                u"Non è stato possibile caricare la configurazione della dashboard.");
}

QString AppLocalizations::dashboardConfigSaveFailed() const {
    return pick(u"Dashboard-Konfiguration konnte nicht gespeichert werden.",
                u"The dashboard configuration could not be saved.",
                u"La configuration du tableau de bord n’a pas pu être enregistrée.",
                u"Non è stato possibile salvare la configurazione della dashboard.");
}

// There is no placeholder for the path, so it must be clear from the place where the text is shown
// which folder is meant.
QString AppLocalizations::documentsFolderWriteDenied() const {
    return pick(u"Keine Schreibberechtigung für diesen Ordner.",
                u"You do not have write permission for this folder.",
                u"Vous n’avez pas l’autorisation d’écrire dans ce dossier.",
                u"Non hai l’autorizzazione di scrittura per questa cartella.");
}

QString AppLocalizations::eventsAddressesLoadFailed() const {
    return pick(u"Die Adressen konnten nicht geladen werden.", u"The addresses could not be loaded.",
                u"Les adresses n’ont pas pu être chargées.",
                u"Non è stato possibile caricare gli indirizzi.");
}

QString AppLocalizations::eventsAppointmentsLoadFailed() const {
    return pick(u"Die Termine konnten nicht geladen werden.", u"The appointments could not be loaded.",
                u"Les rendez-vous n’ont pas pu être chargés.",
                u"Non è stato possibile caricare gli appuntamenti.");
}

QString AppLocalizations::eventsLoadFailed() const {
    return pick(u"Die Events konnten nicht geladen werden.", u"Events could not be loaded.",
                u"Les événements n\u2019ont pas pu être chargés.",
                u"Non è stato possibile caricare gli eventi.");
}

QString AppLocalizations::eventsRoomOverlaysLoadFailed() const {
    return pick(u"Die Raum-Overlays konnten nicht geladen werden.", u"The room overlays could not be loaded.",
                u"Les calques de salles n’ont pas pu être chargés.",
                u"Non è stato possibile caricare le sovrapposizioni delle sale.");
}

QString AppLocalizations::eventsRoomsLoadFailed() const {
    return pick(u"Die Räume konnten nicht geladen werden.", u"The rooms could not be loaded.",
                u"Les salles n’ont pas pu être chargées.", u"Non è stato possibile caricare le sale.");
}

// Gives the reason only, as a full sentence that can stand next to a message saying what failed.
// There is no default label, so a new cause without a case ends at the empty string below.
QString AppLocalizations::failureCause(FailureCause cause) const {
    switch (cause) {
    case FailureCause::transport:
        return pick(u"Der Server ist nicht erreichbar.", u"The server cannot be reached.",
                    u"Le serveur est injoignable.", u"Il server non è raggiungibile.");
    // Claims only that no answer came in time. It does not say that the request had no effect,
    // since the server may still have carried it out.
    case FailureCause::deadline:
        return pick(u"Der Server hat nicht rechtzeitig geantwortet.", u"The server did not answer in time.",
                    u"Le serveur n’a pas répondu à temps.", u"Il server non ha risposto in tempo.");
    // States two facts, the expired sign-in and the failed renewal, so this cause fits only after
    // a renewal was tried.
    case FailureCause::session:
        return pick(u"Die Anmeldung ist abgelaufen und konnte nicht erneuert werden.",
                    u"The sign-in has expired and could not be renewed.",
                    u"La connexion a expiré et n’a pas pu être renouvelée.",
                    u"L’accesso è scaduto e non è stato possibile rinnovarlo.");
    case FailureCause::undecodable:
        return pick(u"Die Antwort des Servers konnte nicht gelesen werden.",
                    u"The server’s answer could not be read.", u"La réponse du serveur n’a pas pu être lue.",
                    u"Non è stato possibile leggere la risposta del server.");
    case FailureCause::none:
        break;
    }
    // No cause means no text: the caller gets a null QString and can test it with isEmpty() before
    // adding it to a message.
    return {};
}

QString AppLocalizations::loadRetry() const {
    return pick(u"Erneut versuchen", u"Retry", u"Réessayer", u"Riprova");
}

QString AppLocalizations::membersListLoadFailed() const {
    return pick(u"Die Mitglieder konnten nicht geladen werden.", u"The members could not be loaded.",
                u"Les membres n’ont pas pu être chargés.", u"Non è stato possibile caricare i membri.");
}

QString AppLocalizations::membersNewGroup() const {
    return pick(u"Neue Gruppe", u"New group", u"Nouveau groupe", u"Nuovo gruppo");
}

QString AppLocalizations::membersNewPerson() const {
    return pick(u"Neue Person", u"New person", u"Nouvelle personne", u"Nuova persona");
}

// The short form names neither what was being loaded nor why it failed; that has to come from the
// surroundings.
QString AppLocalizations::searchLoadFailedHint() const {
    return pick(u"Fehler beim Laden", u"Failed to load", u"Erreur de chargement", u"Errore di caricamento");
}

QString AppLocalizations::worktimeBookedTimerNotRemoved() const {
    // The text quotes the name of an action, in each language's own quotation marks. If that
    // action is renamed, all four wordings need the new name. Adjacent literals are joined without
    // a separator, so the space before each break belongs to the sentence.
    return pick(u"Die Erfassung ist gebucht, aber der Timer konnte nicht entfernt werden. „Ausstempeln“ "
                u"entfernt ihn, ohne die Zeit nochmals zu buchen.",
                u"The entry is booked, but the timer could not be removed. “Clock out” removes it "
                u"without booking the time again.",
                u"La saisie est enregistrée, mais le minuteur n'a pas pu être supprimé. « Pointer la "
                u"sortie » le supprime sans comptabiliser le temps une seconde fois.",
                u"La registrazione è salvata, ma il timer non è stato rimosso. «Timbra uscita» lo "
                u"rimuove senza registrare di nuovo il tempo.");
}

QString AppLocalizations::worktimeClockOutFailed() const {
    return pick(u"Fehler beim Ausstempeln.", u"Failed to clock out.", u"Échec du pointage de sortie.",
                u"Uscita non riuscita.");
}

// The French and Italian worktime texts use the straight apostrophe, unlike the typographic one
// further up. Code that compares or searches these strings has to use the exact character.
QString AppLocalizations::worktimeConfigLoadFailed() const {
    return pick(u"Die Arbeitszeit-Konfiguration konnte nicht geladen werden.",
                u"The worktime configuration could not be loaded.",
                u"La configuration du temps de travail n'a pas pu être chargée.",
                u"Non è stato possibile caricare la configurazione dell'orario di lavoro.");
}

// Reports two things at once, no bookable time and a new day already started. It is therefore true
// only once the new day is running; worktimeTimerNextDayStartFailed() is the text for when that
// did not work.
QString AppLocalizations::worktimeDayRolloverNoBookableTime() const {
    return pick(
        u"Am Tagesende entstand noch keine buchbare Arbeitszeit. Der neue Tag wurde trotzdem gestartet.",
        u"At day end there was no bookable work time yet. The new day was started anyway.",
        u"En fin de journée, aucun temps de travail n'était encore comptabilisable. Le nouveau jour a quand "
        u"même été démarré.",
        u"A fine giornata non c'era ancora tempo di lavoro registrabile. Il nuovo giorno è stato avviato "
        u"comunque.");
}

// The wording covers an end earlier than the start. An end equal to the start, say 08:00 and
// 08:00, is not described by it.
QString AppLocalizations::worktimeEndBeforeStart() const {
    return pick(u"Die Endzeit liegt vor der Startzeit.", u"End time is before start time.",
                u"L'heure de fin est antérieure à l'heure de début.",
                u"L'orario di fine è precedente all'orario di inizio.");
}

QString AppLocalizations::worktimeForgottenClockOutSaved() const {
    return pick(u"Die vergessene Ausstempelung wurde gespeichert.", u"The forgotten clock-out was saved.",
                u"La sortie oubliée a été enregistrée.", u"L'uscita dimenticata è stata salvata.");
}

// Says that the limits cannot be checked, not that one is exceeded, so it belongs to the case
// where the booked hours are unknown.
QString AppLocalizations::worktimeHoursNotLoaded() const {
    return pick(u"Die gebuchten Stunden sind nicht geladen: Die Limiten pro Tag und Woche können nicht "
                u"geprüft werden.",
                u"The booked hours are not loaded: the limits per day and week cannot be checked.",
                u"Les heures saisies ne sont pas chargées : les limites par jour et par semaine ne peuvent "
                u"pas être vérifiées.",
                u"Le ore registrate non sono caricate: i limiti giornalieri e settimanali non possono essere "
                u"verificati.");
}

// Speaks of a live entry; paused entries from the previous day have texts of their own below,
// which also give the reason for discarding.
QString AppLocalizations::worktimeLivePreviousDayDiscarded() const {
    return pick(u"Die Live-Erfassung vom Vortag wurde verworfen.",
                u"The live entry from the previous day was discarded.",
                u"La saisie en direct de la veille a été supprimée.",
                u"La registrazione live del giorno precedente è stata scartata.");
}

QString AppLocalizations::worktimeLiveTimerFinalizeFailed() const {
    return pick(u"Die Live-Erfassung konnte nicht abgeschlossen werden.",
                u"The live entry could not be finalized.", u"La saisie en direct n'a pas pu être finalisée.",
                u"La registrazione live non può essere finalizzata.");
}

QString AppLocalizations::worktimeLiveTimerNotStarted() const {
    return pick(u"Der Live-Timer wurde noch nicht gestartet.", u"The live timer has not been started yet.",
                u"Le minuteur en direct n'a pas encore été démarré.",
                u"Il timer live non è ancora stato avviato.");
}

// The statement holds for the moment only: the elapsed time keeps growing while the timer runs, so
// a later attempt may have something to book.
QString AppLocalizations::worktimeNoBookableAfterRounding() const {
    return pick(u"Die bisherige Laufzeit ergibt nach der Rundung noch keine buchbare Arbeitszeit.",
                u"After rounding, elapsed time is still not bookable.",
                u"Après l'arrondi, la durée écoulée n'est toujours pas comptabilisable.",
                u"Dopo l'arrotondamento, il tempo trascorso non è ancora registrabile.");
}

// One of three outcomes for a paused entry from the previous day: no work time at all, too short,
// or saved. Each wording reports a finished action, so it is true only after the entry was really
// removed or stored.
QString AppLocalizations::worktimePausedPreviousDayNoWorkDiscarded() const {
    return pick(u"Die pausierte Erfassung vom Vortag enthielt keine Arbeitszeit und wurde verworfen.",
                u"The paused entry from the previous day had no work time and was discarded.",
                u"La saisie en pause de la veille ne contenait aucun temps de travail et a été supprimée.",
                u"La registrazione in pausa del giorno precedente non conteneva tempo di lavoro ed è stata "
                u"scartata.");
}

QString AppLocalizations::worktimePausedPreviousDaySaved() const {
    return pick(u"Die pausierte Erfassung vom Vortag wurde gespeichert.",
                u"The paused entry from the previous day was saved.",
                u"La saisie en pause de la veille a été enregistrée.",
                u"La registrazione in pausa del giorno precedente è stata salvata.");
}

// The 5 minutes are written out in all four wordings, with no placeholder. If the threshold
// changes, each of them has to change with it. An entry of exactly 5 minutes is not covered by
// "shorter than".
QString AppLocalizations::worktimePausedPreviousDayTooShortDiscarded() const {
    return pick(
        u"Die pausierte Erfassung vom Vortag war kürzer als 5 Minuten und wurde verworfen.",
        u"The paused entry from the previous day was shorter than 5 minutes and was discarded.",
        u"La saisie en pause de la veille était inférieure à 5 minutes et a été supprimée.",
        u"La registrazione in pausa del giorno precedente era inferiore a 5 minuti ed è stata scartata.");
}

QString AppLocalizations::worktimePreviousDayAutoCompleted() const {
    return pick(u"Der vorherige Arbeitstag wurde automatisch abgeschlossen.",
                u"The previous workday was completed automatically.",
                u"La journée de travail précédente a été clôturée automatiquement.",
                u"La giornata lavorativa precedente è stata completata automaticamente.");
}

// A bare phrase without a full stop, as are the tab names below. Code that joins it to another
// sentence has to add the punctuation itself.
QString AppLocalizations::worktimeSaveFailed() const {
    return pick(u"Speichern fehlgeschlagen", u"Saving failed", u"Échec de l'enregistrement",
                u"Salvataggio non riuscito");
}

// French and English share the same word here; the repeated literal is a real translation, not a
// gap.
QString AppLocalizations::worktimeTabAbsence() const {
    return pick(u"Absenzen", u"Absences", u"Absences", u"Assenze");
}

QString AppLocalizations::worktimeTabCapture() const {
    return pick(u"Erfassen", u"Capture", u"Saisie", u"Rilevazione");
}

// "Holidays" stands for time off, as the German, French and Italian words show, and not for public
// holidays.
QString AppLocalizations::worktimeTabHoliday() const {
    return pick(u"Ferien", u"Holidays", u"Vacances", u"Ferie");
}

QString AppLocalizations::worktimeTabWork() const {
    return pick(u"Arbeit", u"Work", u"Travail", u"Lavoro");
}

// Blames the stored value, not something the user has just entered; worktimeTimerInvalidEndTime()
// is the one that speaks of a selected value.
QString AppLocalizations::worktimeTimerBreakDurationInvalid() const {
    return pick(u"Die gespeicherte Pausenzeit ist ungültig.", u"The stored break duration is invalid.",
                u"La durée de pause enregistrée est invalide.",
                u"La durata della pausa salvata non è valida.");
}

QString AppLocalizations::worktimeTimerDiscardFailed() const {
    return pick(u"Fehler beim Verwerfen des Timers.", u"Failed to discard timer.",
                u"Échec de l'abandon du minuteur.", u"Scarto del timer non riuscito.");
}

QString AppLocalizations::worktimeTimerInvalidEndTime() const {
    return pick(u"Die gewählte Endzeit ist ungültig.", u"The selected end time is invalid.",
                u"L'heure de fin sélectionnée est invalide.", u"L'orario di fine selezionato non è valido.");
}

// Says nothing about the day before, so whether that one was saved or discarded needs its own
// message.
QString AppLocalizations::worktimeTimerNextDayStartFailed() const {
    return pick(u"Der neue Tag konnte nicht gestartet werden.", u"Could not start the new day.",
                u"Impossible de démarrer le nouveau jour.", u"Impossibile avviare il nuovo giorno.");
}

// Says that ending is not possible, whereas worktimeTimerPauseEndFailed() says that the attempt
// went wrong. Swapping the two would tell the user to expect a different result from trying again.
QString AppLocalizations::worktimeTimerPauseCannotEnd() const {
    return pick(u"Pause kann nicht beendet werden.", u"Pause cannot be ended.",
                u"La pause ne peut pas être terminée.", u"La pausa non può essere terminata.");
}

QString AppLocalizations::worktimeTimerPauseEndFailed() const {
    return pick(u"Fehler beim Beenden der Pause.", u"Failed to end break.", u"Échec de la fin de la pause.",
                u"Fine pausa non riuscita.");
}

// Concerns the start of a pause; the failure to end one has the separate text above.
QString AppLocalizations::worktimeTimerPauseFailed() const {
    return pick(u"Fehler beim Pausieren.", u"Failed to pause timer.",
                u"Échec de la mise en pause du minuteur.", u"Pausa del timer non riuscita.");
}

QString AppLocalizations::worktimeTimerStartFailed() const {
    return pick(u"Fehler beim Starten des Timers.", u"Failed to start timer.",
                u"Échec du démarrage du minuteur.", u"Avvio del timer non riuscito.");
}

} // namespace orv
