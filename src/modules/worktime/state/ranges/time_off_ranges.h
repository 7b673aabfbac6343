#pragma once

#include <QDateTime>
#include <QList>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/provider.h"
#include "core/scope/state_holder.h"
#include "modules/worktime/models/time_off_types.h"
#include "modules/worktime/state/overview/year_balances.h"

namespace orv {

class Hours;
class RequiredHours;
class ProjectArticles;

// A tenant and a date of the balance year to show.
struct TenantYearDate {
    int tenantId = 0;
    QDateTime date;

    friend bool operator<(const TenantYearDate& a, const TenantYearDate& b) {
        if (a.tenantId != b.tenantId)
            return a.tenantId < b.tenantId;
        return a.date < b.date;
    }
};

enum class TimeOffKind { absence, holiday };

// The absences or holidays of one balance year (from its start to the same
// moment a year later) grouped into ranges of consecutive days, again
// whenever the entries, required hours or articles change. Fails while the
// year has no balance.
class TimeOffRanges : public Notifier<AsyncValue<QList<TimeOffRange>>> {
public:
    TimeOffRanges(Watch<YearBalanceByYear> balance, Hours& hours, RequiredHours& requiredHours,
                  ProjectArticles& articles, TimeOffKind kind);

private:
    void update();

    Watch<YearBalanceByYear> m_balance;
    Hours& m_hours;
    RequiredHours& m_requiredHours;
    ProjectArticles& m_articles;
    TimeOffKind m_kind;
};

using AbsenceRangesFamily = Family<TimeOffRanges, TenantYearDate>;
using HolidayRangesFamily = Family<TimeOffRanges, TenantYearDate>;
// Watched only: each goes when its tab is left.
extern const AbsenceRangesFamily absenceRangesProvider;
extern const HolidayRangesFamily holidayRangesProvider;

} // namespace orv
