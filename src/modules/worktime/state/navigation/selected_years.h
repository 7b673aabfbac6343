#pragma once

#include <optional>

#include <QDateTime>

#include "core/scope/app_scope.h"
#include "core/scope/state_holder.h"
#include "core/time/app_clock.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/worktime/state/overview/year_balances.h"

namespace orv {

// How a year move ended: whether the year changed (the target year has a
// balance), or why the balances could not be had.
using YearMove = Result<bool>;

// The previous- and next-year moves of a year tab's holder. A move goes
// only to a year the server holds a balance for. It reads the shown year
// when it is asked for and applies once the balances are there, so two
// quick presses reach the same year.
class YearMoves {
public:
    int tenantId() const { return m_tenantId; }

    // done (optional) runs later, when the move was applied or refused.
    void previousYear(Callback<YearMove> done = {}) { moveBy(-1, std::move(done)); }
    void nextYear(Callback<YearMove> done = {}) { moveBy(1, std::move(done)); }

protected:
    YearMoves(AppScope& scope, int tenantId) : m_scope(scope), m_tenantId(tenantId) {}
    ~YearMoves() = default;

    // None while there is no year to move from: the move does nothing.
    virtual std::optional<QDateTime> shownYear() const = 0;
    // 1 January 00:00 of the year moved to.
    virtual void showYear(QDateTime januaryFirst) = 0;
    // The holder itself, which a move in flight must not outlive.
    virtual QObject* holder() = 0;

private:
    void moveBy(int years, Callback<YearMove> done);

    AppScope& m_scope;
    int m_tenantId;
};

// The year the absence or the work tab shows, as 1 January 00:00 in the
// application zone, starting in the current year (with or without a
// balance).
class SelectedYear : public Notifier<QDateTime>, public YearMoves {
public:
    // clock: null follows the process-wide clock.
    SelectedYear(AppScope& scope, int tenantId, const AppClock* clock = nullptr);

protected:
    std::optional<QDateTime> shownYear() const override { return state(); }
    void showYear(QDateTime januaryFirst) override { setState(std::move(januaryFirst)); }
    QObject* holder() override { return this; }
};

class SelectedAbsenceYear : public SelectedYear {
public:
    using SelectedYear::SelectedYear;
};

class SelectedWorkOverviewYear : public SelectedYear {
public:
    using SelectedYear::SelectedYear;
};

// The balance year the holiday tab shows: first the start of the current
// year's balance, else of the last balance in the server's list; after a
// move 1 January of the year moved to. Follows the balances: reloaded, they
// bring back the first choice. Without any balance it fails with "Keine
// Jahresübersichten vorhanden." and its moves do nothing.
class SelectedHolidayYear : public YearBalancesFollower<QDateTime>, public YearMoves {
public:
    // clock: null follows the process-wide clock.
    SelectedHolidayYear(AppScope& scope, int tenantId, const AppClock* clock = nullptr);

protected:
    std::optional<QDateTime> shownYear() const override { return state().valueOrNull(); }
    void showYear(QDateTime januaryFirst) override {
        setState(AsyncValue<QDateTime>::data(std::move(januaryFirst)));
    }
    QObject* holder() override { return this; }
};

// Watched only: the next watch after none starts in the current year again.
extern const Family<SelectedAbsenceYear, int> selectedAbsenceYearProvider;
extern const Family<SelectedWorkOverviewYear, int> selectedWorkOverviewYearProvider;
extern const Family<SelectedHolidayYear, int> selectedHolidayYearProvider;

} // namespace orv
