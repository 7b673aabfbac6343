/*
 * Loads a tenant's year balances and offers them as the whole list, as the balance of one year, or
 * as a single answer for a caller that does not subscribe. The list holder runs the query and
 * turns the repository's answer into a result; a year holder watches that list holder and searches
 * its list, so several years of one tenant share one query. A balance belongs to the year in which
 * its start day falls. The single answer holds the list holder only until it has settled.
 */
#include "modules/worktime/state/overview/year_balances.h"

#include <algorithm>
#include <memory>

#include "core/time/app_date.h"
#include "modules/worktime/data/worktime_repository.h"

namespace orv {

namespace {

const QString kBalancesLoadFailed = QStringLiteral("Fehler beim Laden der Jahresübersichten.");

// The server's refusal in its own words; a refusal without words, or a
// success without a list, gets the fixed sentence. A call without the
// server's answer keeps its cause, so that the load runs again.
Result<QList<YearBalanceModel>> balancesOf(const RepoResult<QList<YearBalanceModel>>& result) {
    if (result.isSuccess() && result.data())
        return Result<QList<YearBalanceModel>>::ok(*result.data());
    Failure failure = result.failureOr(kBalancesLoadFailed);
    // Only the message is replaced; whatever else the failure carries stays as it came.
    if (failure.message.isEmpty())
        failure.message = kBalancesLoadFailed;
    return Result<QList<YearBalanceModel>>::fail(std::move(failure));
}

// The year comes from the calendar day in the application zone, not from the raw instant: 31
// December 2024 23:00 UTC counts as 2025 in a zone one hour ahead.
int balanceYear(const YearBalanceModel& balance) {
    return AppDate::calendarDate(balance.perYearDate).year();
}

// Tells only failure from value, so it is meant for a state that has left loading.
Result<QList<YearBalanceModel>> settledBalances(const AsyncValue<QList<YearBalanceModel>>& state) {
    if (state.hasError())
        return Result<QList<YearBalanceModel>>::fail(state.failure());
    return Result<QList<YearBalanceModel>>::ok(state.value());
}

} // namespace

// The query copies the tenantId parameter instead of reading m_tenantId, which is set only after
// the base class. The repository is captured by reference and must outlive this holder.
YearBalances::YearBalances(WorktimeRepository& repository, int tenantId)
    : AsyncNotifier([&repository, tenantId](QObject* context,
                                            Callback<Result<QList<YearBalanceModel>>> done) {
          repository.queryYearlyBalance(tenantId, context,
                                        [done = std::move(done)](RepoResult<QList<YearBalanceModel>> result) {
                                            done(balancesOf(result));
                                        });
      }),
      m_tenantId(tenantId) {}

// An empty list fails like a list without the year. With starts in 2024, January 2025 and July
// 2025, asking for 2025 gives the January one if the list has that order.
Result<YearBalanceModel> YearBalances::balanceOfYear(const QList<YearBalanceModel>& balances, int year) {
    const auto found = std::find_if(balances.cbegin(), balances.cend(),
                                    [year](const YearBalanceModel& b) { return balanceYear(b) == year; });
    if (found == balances.cend())
        return Result<YearBalanceModel>::fail(
            QStringLiteral("Keine Jahresübersicht für das Jahr %1 gefunden.").arg(year));
    return Result<YearBalanceModel>::ok(*found);
}

bool YearBalances::hasYear(const QList<YearBalanceModel>& balances, int year) {
    return std::any_of(balances.cbegin(), balances.cend(),
                       [year](const YearBalanceModel& b) { return balanceYear(b) == year; });
}

// The lambda captures the parameter, not m_year: the base constructor already derives once, before
// m_year has its value.
YearBalanceByYear::YearBalanceByYear(Watch<YearBalances> balances, int year)
    : YearBalancesFollower(
          std::move(balances),
          [year](const QList<YearBalanceModel>& list) { return YearBalances::balanceOfYear(list, year); }),
      m_year(year) {}

const Family<YearBalances, int> yearBalancesProvider{
    QStringLiteral("yearBalancesProvider"), [](AppScope& scope, const int& tenantId) {
        return std::make_unique<YearBalances>(scope.read(worktimeRepositoryProvider), tenantId);
    }};

// Watching, not reading, the list holder keeps it alive as long as the year holder that follows
// it.
const Family<YearBalanceByYear, TenantYear> yearBalanceByYearProvider{
    QStringLiteral("yearBalanceByYearProvider"), [](AppScope& scope, const TenantYear& key) {
        return std::make_unique<YearBalanceByYear>(scope.watch(yearBalancesProvider, key.tenantId), key.year);
    }};

void awaitYearBalances(AppScope& scope, int tenantId, QObject* context,
                       Callback<Result<QList<YearBalanceModel>>> done) {
    // Shared by the waiting slot: the balances stay until they answered.
    auto watch = std::make_shared<Watch<YearBalances>>(scope.watch(yearBalancesProvider, tenantId));
    YearBalances* balances = watch->get();
    // Already settled: the answer is still posted, so that done never runs before this function
    // has returned.
    if (!balances->state().isLoading()) {
        postToUi(context, [watch, done = std::move(done)] {
            if (*watch)
                done(settledBalances((*watch)->state()));
        });
        return;
    }
    // The slot has to disconnect itself, but the handle exists only once connect has returned; the
    // shared pointer lets the slot see it afterwards.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(balances, &StateHolder::changed, context, [watch, connection, done] {
        // A change that still leaves the list loading is no answer yet, so keep waiting.
        if (!*watch || (*watch)->state().isLoading())
            return;
        QObject::disconnect(*connection);
        // The outcome is taken before the watch is released, because the release may end the
        // holder it is read from. done comes last, when nothing here holds the balances any more.
        Result<QList<YearBalanceModel>> outcome = settledBalances((*watch)->state());
        watch->reset();
        done(std::move(outcome));
    });
}

} // namespace orv
