/*
 * Supplies the labels and messages of the overview tabs, each as a stateless function that returns
 * its text in the language of the given localizations. The variants are passed to pick in the
 * order German, English, French, Italian; since all have the same type, swapped texts would
 * compile unnoticed. A few labels are fixed German text whatever the language.
 */
#include "modules/worktime/presentation/tabs/overview_texts.h"

#include "core/l10n/app_localizations.h"

namespace orv {

// The default sentence of OverviewTabBase for a failed load. It is passed there as a function
// pointer, so its signature has to keep fitting FailedLoadView::Text.
QString OverviewTexts::overviewLoadFailed(const AppLocalizations& l) {
    return l.pick(u"Die Übersicht konnte nicht geladen werden.", u"The overview could not be loaded.",
                  u"L’aperçu n’a pas pu être chargé.", u"Non è stato possibile caricare la panoramica.");
}

// Has the same signature as overviewLoadFailed, so a tab can hand it to the base in its place.
QString OverviewTexts::hoursLoadFailed(const AppLocalizations& l) {
    return l.pick(u"Die gebuchten Stunden konnten nicht geladen werden.",
                  u"The booked hours could not be loaded.", u"Les heures saisies n’ont pas pu être chargées.",
                  u"Non è stato possibile caricare le ore registrate.");
}

QString OverviewTexts::yearOverview(const AppLocalizations& l) {
    return l.pick(u"Jahresübersicht", u"Year overview", u"Aperçu annuel", u"Panoramica annuale");
}

QString OverviewTexts::weekOverview(const AppLocalizations& l) {
    return l.pick(u"Wochenübersicht", u"Week overview", u"Aperçu hebdomadaire", u"Panoramica settimanale");
}

QString OverviewTexts::worked(const AppLocalizations& l) {
    return l.pick(u"Ist", u"Worked", u"Travaillé", u"Lavorato");
}

QString OverviewTexts::required(const AppLocalizations& l) {
    return l.pick(u"Soll", u"Required", u"Prévu", u"Previsto");
}

QString OverviewTexts::balance(const AppLocalizations& l) {
    return l.pick(u"Saldo", u"Balance", u"Solde", u"Saldo");
}

// Ignores the language; the unnamed parameter keeps the call the same as for the translated
// labels.
QString OverviewTexts::rest(const AppLocalizations&) {
    return QStringLiteral("Rest");
}

// Ends in a colon without a space, unlike the two target labels below, so a value appended
// directly would touch it.
QString OverviewTexts::previousYearBalance(const AppLocalizations&) {
    return QStringLiteral("GLAZ Vorjahr:");
}

// The trailing space is part of every variant, so a value can follow directly. French also takes a
// space before its colon.
QString OverviewTexts::targetThroughToday(const AppLocalizations& l) {
    return l.pick(u"Soll bis heute: ", u"Target through today: ", u"Heures prévues à ce jour : ",
                  u"Ore previste fino a oggi: ");
}

QString OverviewTexts::fullMonthTarget(const AppLocalizations& l) {
    return l.pick(u"Soll ganzer Monat: ", u"Full-month target: ", u"Heures prévues pour le mois : ",
                  u"Ore previste per l'intero mese: ");
}

QString OverviewTexts::taken(const AppLocalizations& l) {
    return l.pick(u"Genommen", u"Taken", u"Pris", u"Preso");
}

QString OverviewTexts::planned(const AppLocalizations& l) {
    return l.pick(u"Geplant", u"Planned", u"Planifié", u"Pianificato");
}

QString OverviewTexts::toPlan(const AppLocalizations& l) {
    return l.pick(u"Zu planen", u"To plan", u"À planifier", u"Da pianificare");
}

QString OverviewTexts::entitlement(const AppLocalizations& l) {
    return l.pick(u"Anspruch", u"Entitlement", u"Droit", u"Diritto");
}

QString OverviewTexts::carryOver(const AppLocalizations& l) {
    return l.pick(u"Übertrag aus Vorjahr", u"Carryover from previous year", u"Report de l'année précédente",
                  u"Riporto dall'anno precedente");
}

QString OverviewTexts::noHolidays(const AppLocalizations& l) {
    return l.pick(u"Keine Ferien erfasst.", u"No holidays recorded.", u"Aucune vacance enregistrée.",
                  u"Nessuna ferie registrata.");
}

// A short label without a full stop, unlike the complete sentence in noAbsences; the two are not
// interchangeable.
QString OverviewTexts::noAbsencesSlice(const AppLocalizations& l) {
    return l.pick(u"Keine Absenzen", u"No absences", u"Aucune absence", u"Nessuna assenza");
}

QString OverviewTexts::absences(const AppLocalizations& l) {
    return l.pick(u"Absenzen", u"Absences", u"Absences", u"Assenze");
}

QString OverviewTexts::noAbsences(const AppLocalizations& l) {
    return l.pick(u"Keine Abwesenheiten erfasst.", u"No absences recorded.", u"Aucune absence enregistrée.",
                  u"Nessuna assenza registrata.");
}

// Takes no localizations at all, so translating it would mean changing its callers as well. The
// trailing space lets the total follow directly.
QString OverviewTexts::absenceTotal() {
    return QStringLiteral("Abwesenheit gesamt: ");
}

} // namespace orv
