#pragma once

#include <QString>

namespace orv {

class AppLocalizations;

// The texts of the work, holiday and absence tabs, in the language of the
// given texts object.
class OverviewTexts {
public:
    // The work, holiday and absence tabs' failed load.
    static QString overviewLoadFailed(const AppLocalizations& l10n);
    // Work tab.
    static QString yearOverview(const AppLocalizations& l10n);
    static QString weekOverview(const AppLocalizations& l10n);
    static QString worked(const AppLocalizations& l10n);   // "Ist"
    static QString required(const AppLocalizations& l10n); // "Soll"
    static QString balance(const AppLocalizations& l10n);  // "Saldo"
    static QString rest(const AppLocalizations& l10n);
    static QString previousYearBalance(const AppLocalizations& l10n);
    static QString targetThroughToday(const AppLocalizations& l10n);
    static QString fullMonthTarget(const AppLocalizations& l10n);
    // Holiday tab.
    static QString taken(const AppLocalizations& l10n);
    static QString planned(const AppLocalizations& l10n);
    static QString toPlan(const AppLocalizations& l10n);
    static QString entitlement(const AppLocalizations& l10n);
    static QString carryOver(const AppLocalizations& l10n);
    static QString noHolidays(const AppLocalizations& l10n);
    // Absence tab.
    static QString noAbsencesSlice(const AppLocalizations& l10n);
    static QString absences(const AppLocalizations& l10n);
    static QString noAbsences(const AppLocalizations& l10n);
    // German in every language.
    static QString absenceTotal();
    // Entries tab: in place of the entries while the booked hours failed
    // to load.
    static QString hoursLoadFailed(const AppLocalizations& l10n);
};

} // namespace orv
