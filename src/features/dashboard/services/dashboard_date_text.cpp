/*
 * Cuts the moment down to its calendar date first, then formats that date for the locale of the
 * given localizations.
 */
#include "features/dashboard/services/dashboard_date_text.h"

#include "core/l10n/app_localizations.h"
#include "core/l10n/date_skeletons.h"
#include "core/time/app_date.h"

namespace orv {

QString dashboardDateText(const QDateTime& date, const AppLocalizations& l10n) {
    return formatDateSkeleton(AppDate::calendarDate(date), DateSkeleton::yMd, l10n.locale());
}

} // namespace orv
