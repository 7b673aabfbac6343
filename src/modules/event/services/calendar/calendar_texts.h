#pragma once

#include <QDateTime>
#include <QString>

namespace orv {

class AppLocalizations;

// The calendar's user texts in the language of the given texts object.
class CalendarTexts {
public:
    // "KW 7": the ISO week of the date behind the language's prefix.
    static QString weekLabel(const AppLocalizations& l10n, const QDateTime& date);
    // The weeks of a heading: "KW 1", or "KW 5 – KW 10" when the last date
    // lies in another week than the first.
    static QString weekHeading(const AppLocalizations& l10n, const QDateTime& first, const QDateTime& last);
    // The day(s) of a week rail: "3. Feb. (KW 6)" or "2. Feb. – 8. Feb. (KW 6)".
    static QString weekRailLabel(const AppLocalizations& l10n, const QDateTime& first, const QDateTime& last);
    // The label of a month cell's appointments that do not fit.
    static QString hiddenAppointments(const AppLocalizations& l10n, int hidden);
    static QString allDay(const AppLocalizations& l10n);
    // "Tag 2 / 3": the day of a multi-day appointment.
    static QString dayOfAppointment(const AppLocalizations& l10n, qint64 number, qint64 total);
    // The commands that move the calendar, as buttons and command-bar
    // entries name them.
    static QString previous(const AppLocalizations& l10n);
    static QString next(const AppLocalizations& l10n);
    static QString today(const AppLocalizations& l10n);
    static QString pickDate(const AppLocalizations& l10n);
};

} // namespace orv
