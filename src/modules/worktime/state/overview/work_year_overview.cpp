/*
 * Works out one year's overview: a row for each month with worked and required hours, and the
 * year's balance on top. update() is the single path for every change of hours, required hours,
 * language or year balance. It computes the months first and watches the balance only if they
 * could be had, then turns the balance's loading, error or data state into its own. The balance is
 * thus held only while there are months to join it with.
 */
#include "modules/worktime/state/overview/work_year_overview.h"

#include <algorithm>

#include "core/l10n/app_locale.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace {

// Plain calendar arithmetic with no time zone in it: day number 0 is the day at epochJulianDay
// itself, 31 is 31 days later.
QDate calendarDateOfDay(qint64 dayNumber) {
    return QDate::fromJulianDay(AppTime::epochJulianDay + dayNumber);
}

} // namespace

WorkYearOverviewNotifier::WorkYearOverviewNotifier(AppScope& scope, int tenantId, QDateTime date,
                                                   Hours& hours, RequiredHours& requiredHours,
                                                   AppLocale& chosenLanguage, QLocale systemLocale,
                                                   const AppClock* clock)
    : m_scope(scope), m_tenantId(tenantId), m_date(std::move(date)), m_hours(hours),
      m_requiredHours(requiredHours), m_chosenLanguage(chosenLanguage),
      m_systemLocale(std::move(systemLocale)), m_clock(clock) {
    // These holders were made first and so outlive this one in the scope.
    connect(&m_hours, &StateHolder::changed, this, &WorkYearOverviewNotifier::update);
    connect(&m_requiredHours, &StateHolder::changed, this, &WorkYearOverviewNotifier::update);
    connect(&m_chosenLanguage, &StateHolder::changed, this, &WorkYearOverviewNotifier::update);
    // Runs last, since it uses all members set above and may already watch the balance.
    update();
}

// Retries the balance only. After a failure of the months no balance is held and this does
// nothing; that error goes away when update() runs again and finds required hours for the year.
void WorkYearOverviewNotifier::rebuildIfFailed() {
    if (m_balance)
        m_balance->rebuildIfFailed();
}

QLocale WorkYearOverviewNotifier::displayLocale() const {
    // The language of the program's texts: a system language the program
    // does not speak falls back like them, so the month names never come
    // in a language the rest of the screen is not in.
    return resolveAppLocalizations(m_chosenLanguage.state(), m_systemLocale).locale();
}

void WorkYearOverviewNotifier::watchBalance() {
    // update() comes here on each successful run; without this return every run would add another
    // connection, and one change of the balance would then call update() several times.
    if (m_balance)
        return;
    m_balance = m_scope.watch(yearBalanceByYearProvider,
                              TenantYear{m_tenantId, AppDate::calendarDate(m_date).year()});
    m_balanceChanged =
        connect(m_balance.get(), &StateHolder::changed, this, &WorkYearOverviewNotifier::update);
}

void WorkYearOverviewNotifier::releaseBalance() {
    // Disconnected before the handle is given up, so that a balance holder that lives on elsewhere
    // no longer calls update() here.
    disconnect(m_balanceChanged);
    m_balance.reset();
}

void WorkYearOverviewNotifier::update() {
    Result<QList<WorkMonthOverview>> months =
        WorkYearOverviewNotifier::months(m_date, m_hours.state(), m_requiredHours.state(),
                                         AppTime::now(AppClock::orCurrent(m_clock)), displayLocale());
    if (!months) {
        releaseBalance();
        setState(AsyncValue<WorkYearOverview>::error(months.failure()));
        return;
    }
    watchBalance();
    const AsyncValue<YearBalanceModel>& balance = m_balance->state();
    // Loading is asked before the error, so a balance being fetched again shows as reloading, with
    // the present state handed along, whatever error it may still carry.
    if (balance.isLoading())
        setState(AsyncValue<WorkYearOverview>::reloading(state()));
    else if (balance.hasError())
        setState(AsyncValue<WorkYearOverview>::error(balance.failure()));
    else
        setState(AsyncValue<WorkYearOverview>::data(yearOf(std::move(months).value(), balance.value())));
}

// Builds the rows from its arguments alone, with now and the locale passed in. The required hours
// decide whether the year exists: without a record in it the result is a failure, even if hours
// were booked.
Result<QList<WorkMonthOverview>>
WorkYearOverviewNotifier::months(const QDateTime& date, const QList<HourModel>& hours,
                                 const QList<RequiredHoursModel>& requiredHours, const QDateTime& now,
                                 const QLocale& locale) {
    const int year = AppDate::calendarDate(date).year();
    QList<RequiredHoursModel> required;
    for (const RequiredHoursModel& record : requiredHours) {
        if (calendarDateOfDay(record.date.dayNumber()).year() == year)
            required.append(record);
    }
    if (required.isEmpty())
        return Result<QList<WorkMonthOverview>>::fail(
            QStringLiteral("Keine Arbeitszeiten für %1 gefunden.").arg(year));

    const QDate today = AppDate::calendarDate(now);
    const bool currentYear = today.year() == year;
    // The current year ends with the current month, so on 10 March there are three rows. Any other
    // year, past or future, gets all twelve, including months without entries.
    const int lastMonth = currentYear ? today.month() : 12;

    QList<WorkMonthOverview> months;
    for (int month = 1; month <= lastMonth; ++month) {
        WorkMonthOverview overview;
        overview.monthName = locale.toString(QDate(year, month, 1), QStringLiteral("MMMM"));
        // By the entry's own day in the application zone: an entry booked
        // at local midnight of the 1st belongs to that month, not to the
        // month of its UTC date.
        for (const HourModel& entry : hours) {
            const QDate day = calendarDateOfDay(entry.date.dayNumber());
            if (day.year() == year && day.month() == month)
                overview.workedHours += entry.workHours;
        }
        const bool thisMonth = currentYear && month == today.month();
        // Counts the current month's required hours up to and including today, beside the full
        // sum. With 8 hours due on each of 20 days and 6 of them reached by today, requiredHours
        // is 160 and toDate 48.
        double toDate = 0.0;
        for (const RequiredHoursModel& record : required) {
            const QDate day = calendarDateOfDay(record.date.dayNumber());
            if (day.month() != month)
                continue;
            overview.requiredHours += record.effectiveRequiredHours();
            if (thisMonth && day <= today)
                toDate += record.effectiveRequiredHours();
        }
        // Left unset in the other months, which tells yearOf() to take their full sum.
        if (thisMonth)
            overview.requiredHoursToDate = toDate;
        months.append(std::move(overview));
    }
    // Built from January on, listed with the latest month first.
    std::reverse(months.begin(), months.end());
    return Result<QList<WorkMonthOverview>>::ok(std::move(months));
}

WorkYearOverview WorkYearOverviewNotifier::yearOf(QList<WorkMonthOverview> months,
                                                  const YearBalanceModel& balance) {
    WorkYearOverview year;
    for (const WorkMonthOverview& month : months) {
        // The current month counts only up to today, so days still to come do not appear as
        // missing hours in the year's balance.
        year.requiredHours += month.requiredHoursToDate.value_or(month.requiredHours);
        year.workedHours += month.workedHours;
    }
    // The year's own difference plus the overtime from the balance, less its flex time: 500
    // worked, 480 required, 10 overtime and 4 flex time give 500 - 480 + 10 - 4 = 26.
    year.balance = year.workedHours - year.requiredHours + balance.balanceOvertimeHours - balance.flexTime;
    year.yearBalance = balance;
    year.months = std::move(months);
    return year;
}

const Family<WorkYearOverviewNotifier, WorkYearKey> workYearOverviewProvider{
    QStringLiteral("workYearOverviewProvider"), [](AppScope& scope, const WorkYearKey& key) {
        // Comes before the holder is made, because its constructor already runs update(), which
        // reads the time through AppTime.
        AppTime::initialize();
        return std::make_unique<WorkYearOverviewNotifier>(
            scope, key.tenantId, key.date, scope.read(hoursProvider, key.tenantId),
            scope.read(requiredHoursProvider, key.tenantId), scope.read(appLocaleProvider),
            scope.read(systemLocaleProvider));
    }};

} // namespace orv
