#pragma once

#include <QDateTime>
#include <QLocale>
#include <QMetaObject>

#include "core/scope/app_scope.h"
#include "core/scope/async_value.h"
#include "core/scope/state_holder.h"
#include "core/time/app_clock.h"
#include "core/utils/result.h"
#include "modules/worktime/models/hour_model.h"
#include "modules/worktime/models/required_hours_model.h"
#include "modules/worktime/models/work_overview_models.h"
#include "modules/worktime/state/overview/year_balances.h"

namespace orv {

class AppLocale;
class Hours;
class RequiredHours;

// A tenant and any date-time of the year to show; equal instants are the
// same key.
struct WorkYearKey {
    int tenantId = 0;
    QDateTime date;

    friend bool operator<(const WorkYearKey& a, const WorkYearKey& b) {
        if (a.tenantId != b.tenantId)
            return a.tenantId < b.tenantId;
        return a.date < b.date;
    }
};

// The months of one year as the work tab shows them, and the year's totals
// against the server's balance. Worked out again when the hour entries,
// the required hours, the chosen language or the balance change.
class WorkYearOverviewNotifier : public Notifier<AsyncValue<WorkYearOverview>>, public RebuildsWhenFailed {
public:
    // clock: null follows the process-wide clock.
    WorkYearOverviewNotifier(AppScope& scope, int tenantId, QDateTime date, Hours& hours,
                             RequiredHours& requiredHours, AppLocale& chosenLanguage, QLocale systemLocale,
                             const AppClock* clock = nullptr);

    // A failed load of the balance is tried again.
    void rebuildIfFailed() override;
    std::optional<FailureMark> lastFailure() const override {
        return m_balance ? m_balance->lastFailure() : std::nullopt;
    }

    // The months of the year of date, newest first: in the year of today
    // only up to today's month, and that month with its required hours up
    // to today. Hours count for the month of their calendar day in the
    // application zone. Fails with "Keine Arbeitszeiten für <year>
    // gefunden." when the year has no required hours.
    static Result<QList<WorkMonthOverview>> months(const QDateTime& date, const QList<HourModel>& hours,
                                                   const QList<RequiredHoursModel>& requiredHours,
                                                   const QDateTime& now, const QLocale& locale);
    // The year's totals over its months and the balance.
    static WorkYearOverview yearOf(QList<WorkMonthOverview> months, const YearBalanceModel& balance);

private:
    void update();
    QLocale displayLocale() const;
    void watchBalance();
    void releaseBalance();

    AppScope& m_scope;
    int m_tenantId;
    QDateTime m_date;
    Hours& m_hours;
    RequiredHours& m_requiredHours;
    AppLocale& m_chosenLanguage;
    QLocale m_systemLocale;
    const AppClock* m_clock;
    // Held only while the year has required hours: without them the
    // balance is not asked for.
    Watch<YearBalanceByYear> m_balance;
    QMetaObject::Connection m_balanceChanged;
};

extern const Family<WorkYearOverviewNotifier, WorkYearKey> workYearOverviewProvider;

} // namespace orv
