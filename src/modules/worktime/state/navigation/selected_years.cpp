/*
 * Holds the year shown by each year tab and moves it by whole years. A move takes its target from
 * the shown year, waits for the tenant's year balances and calls showYear() only if the target has
 * one. The absence and work tabs start from the clock alone, while the holiday tab takes its first
 * year from the balances and so has none until they are there.
 */
#include "modules/worktime/state/navigation/selected_years.h"

#include <memory>

#include "core/time/app_date.h"
#include "core/time/app_time.h"

namespace orv {

namespace {

QDateTime januaryFirst(int year) {
    return AppTime::dateTime(year);
}

int yearOf(const QDateTime& date) {
    return AppDate::calendarDate(date).year();
}

// The start of the current year's balance, else of the last one listed.
Result<QDateTime> initialYear(const QList<YearBalanceModel>& balances, const AppClock* clock) {
    if (balances.isEmpty())
        return Result<QDateTime>::fail(QStringLiteral("Keine Jahresübersichten vorhanden."));
    const int currentYear = yearOf(AppTime::now(AppClock::orCurrent(clock)));
    Result<YearBalanceModel> current = YearBalances::balanceOfYear(balances, currentYear);
    // last() needs a list that is not empty, which the check above ensures. With balances for 2022
    // and 2023 in that order and a clock in 2025, the start of the 2023 balance is taken.
    return Result<QDateTime>::ok(current ? current.value().perYearDate : balances.last().perYearDate);
}

} // namespace

void YearMoves::moveBy(int years, Callback<YearMove> done) {
    const std::optional<QDateTime> shown = shownYear();
    if (!shown) {
        // Posted rather than called, so that done runs after moveBy() has returned on this path
        // too.
        if (done)
            postToUi(holder(), [done] { done(YearMove::ok(false)); });
        return;
    }
    const int target = yearOf(*shown) + years;
    // The callback uses this, so holder() goes along to tie the wait to the holder's life.
    awaitYearBalances(m_scope, m_tenantId, holder(),
                      [this, target, done = std::move(done)](Result<QList<YearBalanceModel>> balances) {
                          if (!balances) {
                              if (done)
                                  done(YearMove::fail(balances.failure()));
                              return;
                          }
                          // A year without a balance is a refusal, not a failure: from 2024 with
                          // balances up to 2024, the next year 2025 leaves the state alone and
                          // done gets ok(false).
                          const bool moved = YearBalances::hasYear(balances.value(), target);
                          if (moved)
                              showYear(januaryFirst(target));
                          if (done)
                              done(YearMove::ok(moved));
                      });
}

SelectedYear::SelectedYear(AppScope& scope, int tenantId, const AppClock* clock)
    : Notifier(AppDate::startOfYear(AppTime::now(AppClock::orCurrent(clock)))), YearMoves(scope, tenantId) {}

// The clock pointer is kept for each new choice after a reload, so a clock passed in must outlive
// the holder.
SelectedHolidayYear::SelectedHolidayYear(AppScope& scope, int tenantId, const AppClock* clock)
    : YearBalancesFollower(
          scope.watch(yearBalancesProvider, tenantId),
          [clock](const QList<YearBalanceModel>& balances) { return initialYear(balances, clock); }),
      YearMoves(scope, tenantId) {}

namespace {

template <class Holder> typename Family<Holder, int>::Factory yearHolder() {
    return [](AppScope& scope, const int& tenantId) { return std::make_unique<Holder>(scope, tenantId); };
}

} // namespace

const Family<SelectedAbsenceYear, int> selectedAbsenceYearProvider{
    QStringLiteral("selectedAbsenceYearProvider"), yearHolder<SelectedAbsenceYear>()};
const Family<SelectedWorkOverviewYear, int> selectedWorkOverviewYearProvider{
    QStringLiteral("selectedWorkOverviewYearProvider"), yearHolder<SelectedWorkOverviewYear>()};
const Family<SelectedHolidayYear, int> selectedHolidayYearProvider{
    QStringLiteral("selectedHolidayYearProvider"), yearHolder<SelectedHolidayYear>()};

} // namespace orv
