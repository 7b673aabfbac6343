// Recomputing what a working-time screen watches after one pushed change of
// an hour entry: today's week and the year overview, the day and week lists
// with their totals, the week-day map, the available work days and the
// absence and holiday ranges. 5,000 required-hours records over three years,
// with 10,000 to 100,000 hour entries (from 10,000 on, the fixed work over
// the required hours is under a fifth of the recompute). It should grow with
// the entries, not faster: the floor is a plain copy of the same entries. The
// sides (recompute and copy at three sizes, and the recompute over a handful
// of entries: its fixed cost, under a fifth of the smallest size's time) take
// turns over eleven rounds after one untimed round, each figure the median of
// its side, on the process's CPU clock: pure work on the one thread, nothing
// waits beside it. The exponent of time over size is fitted for both; the
// recompute's may exceed the copy's by at most 0.15.

#include <cstdio>
#include <map>
#include <memory>
#include <vector>

#include <QCoreApplication>

#include "core/time/app_date.h"
#include "modules/worktime/overview/overview_fixture.h"
#include "modules/worktime/state/entries/selected_entries.h"
#include "modules/worktime/state/navigation/selected_worktime_entry_date.h"
#include "modules/worktime/state/overview/work_week_overview.h"
#include "modules/worktime/state/overview/work_year_overview.h"
#include "modules/worktime/state/ranges/time_off_ranges.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using Clock = orv::bench::WorkClock;
using orv::bench::median;

namespace {

const QDateTime kFirst = AppTime::dateTime(2022, 1, 3);

QList<RequiredHoursModel> records(int count) {
    QList<RequiredHoursModel> out;
    for (int i = 0; i < count; ++i)
        out.append({100.0, CalendarInstant(AppDate::addDays(kFirst, i * 1095 / count)), 8.4});
    return out;
}

// Spread over three years; every tenth a holiday, every twentieth an
// absence.
QList<HourModel> entries(int count) {
    QList<HourModel> out;
    for (int i = 0; i < count; ++i) {
        HourModel e;
        e.id = i + 1;
        e.date = CalendarInstant(AppDate::addDays(kFirst, qint64(i) * 1095 / count).addSecs(8 * 3600));
        e.projectArticleId = i % 10 == 0 ? 2 : (i % 20 == 5 ? 3 : 1);
        e.workHours = 1.5;
        e.startTime = std::chrono::minutes(480 + (i % 8) * 60);
        out.append(e);
    }
    return out;
}

// A working-time scope of count entries whose screens' state is watched.
struct Case {
    explicit Case(int count) : list(entries(count)) {
        const int t = test::OverviewFixture::tenant;
        f.setClock(AppTime::dateTime(2023, 6, 14, 10));
        f.setBalances({{2022, 1, 1}, {2023, 1, 1}, {2024, 1, 1}});
        f.scope.read(projectArticlesProvider, t)
            .set({{1, "Besuch", 1, 10, "produktiv", ""},
                  {2, "Ferien", 3, 30, "absenz", "ferien"},
                  {3, "Krankheit", 3, 30, "absenz", "einzeln"}});
        f.scope.read(requiredHoursProvider, t).set(records(5000));
        hours = &f.scope.read(hoursProvider, t);
        hours->set(list);

        const QDateTime today = AppTime::now();
        auto year = f.scope.watch(workYearOverviewProvider, WorkYearKey{t, today});
        auto absences = f.scope.watch(absenceRangesProvider, TenantYearDate{t, today});
        auto holidays = f.scope.watch(holidayRangesProvider, TenantYearDate{t, today});
        hold(f.scope.watch(selectedWorktimeEntryDateProvider, t));
        hold(f.scope.watch(workWeekOverviewProvider, t));
        hold(f.scope.watch(hoursForSelectedDayProvider, t));
        hold(f.scope.watch(hoursForSelectedWeekProvider, t));
        hold(f.scope.watch(selectedDayEntryTotalsProvider, t));
        hold(f.scope.watch(selectedWeekEntryTotalsProvider, t));
        hold(f.scope.watch(weekDayHelpersProvider, t));
        hold(f.scope.watch(availableWorkDaysProvider, t));
        while (!(absences->state().hasValue() && holidays->state().hasValue() && !year->state().isLoading()))
            QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);
        hold(std::move(year));
        hold(std::move(absences));
        hold(std::move(holidays));
    }

    // Watched until the case goes, as a screen watches it.
    template <class W> void hold(W watch) { watches.push_back(std::make_shared<W>(std::move(watch))); }

    // One pushed change; every watcher recomputes inside the holder's
    // change signal. In milliseconds.
    double recompute() {
        ++changes;
        HourModel changed = list[(changes * 997) % list.size()];
        changed.workHours += 0.25 * changes;
        const auto t0 = Clock::now();
        hours->update(changed);
        return orv::bench::millisSince(t0);
    }

    test::OverviewFixture f;
    QList<HourModel> list;
    Hours* hours = nullptr;
    int changes = 0;
    std::vector<std::shared_ptr<void>> watches;
};

} // namespace

int main(int argc, char** argv) {
    bench::keepHeapLikeARunningClient();
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    const bench::Scale scale{
        .work = "recompute", .floor = "copy", .sizes = {10000, 30000, 100000}, .tiny = 15};
    std::map<long, std::unique_ptr<Case>> cases;
    for (long size : scale.sizes)
        cases[size] = std::make_unique<Case>(int(size));
    cases[scale.tiny] = std::make_unique<Case>(int(scale.tiny));
    bench::Interleaved sides;
    scale.addTo(
        sides, [&](long size) { return cases.at(size)->recompute(); },
        [&](long size) { return bench::plainCopyMs(cases.at(size)->list, 10); });
    sides.run(11);
    return bench::Report().exponentWithin(0.15, sides, scale);
}
