/*
 * Builds the calendar's user texts on each call from the localisation object passed in; nothing is
 * stored between calls. Each pick call gives its variants in the same order: German, English,
 * French, Italian. The week label is the shared piece: the rail label and the heading both go
 * through it, so its prefix is worded in one place.
 */
#include "modules/event/services/calendar/calendar_texts.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/date_skeletons.h"
#include "core/time/app_date.h"

namespace orv {

QString CalendarTexts::weekLabel(const AppLocalizations& l10n, const QDateTime& date) {
    return l10n.pick(u"KW ", u"CW ", u"Sem. ", u"Sett. ") + QString::number(AppDate::getWeekInYearIso(date));
}

QString CalendarTexts::weekRailLabel(const AppLocalizations& l10n, const QDateTime& first,
                                     const QDateTime& last) {
    const QLocale locale = l10n.locale();
    QString dates = formatDateSkeleton(AppDate::calendarDate(first), DateSkeleton::MMMd, locale);
    // A rail of one day gets one date; a longer one gets both. The week in brackets comes from the
    // first date alone.
    if (!AppDate::isSameDay(first, last))
        dates += QStringLiteral(" – ") +
                 formatDateSkeleton(AppDate::calendarDate(last), DateSkeleton::MMMd, locale);
    return dates + QStringLiteral(" (") + weekLabel(l10n, first) + QLatin1Char(')');
}

QString CalendarTexts::hiddenAppointments(const AppLocalizations& l10n, int hidden) {
    // One hidden appointment has its own singular wording; each other number takes the plural, so
    // 3 gives "+3 more".
    if (hidden == 1)
        return l10n.pick(u"+1 weiterer", u"+1 more", u"+1 autre", u"+1 altro");
    return QStringLiteral("+%1").arg(hidden) + l10n.pick(u" weitere", u" more", u" autres", u" altri");
}

QString CalendarTexts::allDay(const AppLocalizations& l10n) {
    return l10n.pick(u"Ganztägig", u"All day", u"Toute la journée", u"Tutto il giorno");
}

QString CalendarTexts::dayOfAppointment(const AppLocalizations& l10n, qint64 number, qint64 total) {
    return l10n.pick(u"Tag ", u"Day ", u"Jour ", u"Giorno ") +
           QStringLiteral("%1 / %2").arg(number).arg(total);
}

QString CalendarTexts::previous(const AppLocalizations& l10n) {
    return l10n.pick(u"Zurück", u"Previous", u"Précédent", u"Indietro");
}

QString CalendarTexts::next(const AppLocalizations& l10n) {
    return l10n.pick(u"Vor", u"Next", u"Suivant", u"Avanti");
}

QString CalendarTexts::today(const AppLocalizations& l10n) {
    return l10n.pick(u"Heute", u"Today", u"Aujourd\u2019hui", u"Oggi");
}

QString CalendarTexts::pickDate(const AppLocalizations& l10n) {
    return l10n.pick(u"Datum wählen", u"Pick a date", u"Choisir une date", u"Scegli una data");
}

QString CalendarTexts::weekHeading(const AppLocalizations& l10n, const QDateTime& first,
                                   const QDateTime& last) {
    const QString from = weekLabel(l10n, first);
    const QString to = weekLabel(l10n, last);
    // Compares the finished labels, so two dates with the same week number collapse into one
    // label.
    return from == to ? from : from + QStringLiteral(" \u2013 ") + to;
}

} // namespace orv
