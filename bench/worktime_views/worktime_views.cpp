// Recomputing what a working-time screen watches after one pushed change
// of an hour entry: today's week and the year overview, the day and week
// lists with their totals, the week-day map, the available work days and
// the absence and holiday ranges. 5,000 required-hours records over three
// years, with 1,500 and with 15,000 hour entries; ratio is the 15,000 time
// over the 1,500 one and should stay at most 12 (growth with the entries,
// not faster).

#include <cstdio>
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

using namespace orv;
using orv::bench::Clock;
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

double recomputeMs(int count) {
    test::OverviewFixture f;
    const int t = test::OverviewFixture::tenant;
    f.setClock(AppTime::dateTime(2023, 6, 14, 10));
    f.setBalances({{2022, 1, 1}, {2023, 1, 1}, {2024, 1, 1}});
    f.scope.read(projectArticlesProvider, t)
        .set({{1, "Besuch", 1, 10, "produktiv", ""},
              {2, "Ferien", 3, 30, "absenz", "ferien"},
              {3, "Krankheit", 3, 30, "absenz", "einzeln"}});
    f.scope.read(requiredHoursProvider, t).set(records(5000));
    Hours& hours = f.scope.read(hoursProvider, t);
    const QList<HourModel> list = entries(count);
    hours.set(list);

    const QDateTime today = AppTime::now();
    Watch<SelectedWorktimeEntryDate> date = f.scope.watch(selectedWorktimeEntryDateProvider, t);
    auto week = f.scope.watch(workWeekOverviewProvider, t);
    auto year = f.scope.watch(workYearOverviewProvider, WorkYearKey{t, today});
    auto day = f.scope.watch(hoursForSelectedDayProvider, t);
    auto weekList = f.scope.watch(hoursForSelectedWeekProvider, t);
    auto dayTotal = f.scope.watch(selectedDayEntryTotalsProvider, t);
    auto weekTotal = f.scope.watch(selectedWeekEntryTotalsProvider, t);
    auto weekDays = f.scope.watch(weekDayHelpersProvider, t);
    auto workDays = f.scope.watch(availableWorkDaysProvider, t);
    auto absences = f.scope.watch(absenceRangesProvider, TenantYearDate{t, today});
    auto holidays = f.scope.watch(holidayRangesProvider, TenantYearDate{t, today});
    while (!(absences->state().hasValue() && holidays->state().hasValue() && !year->state().isLoading()))
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents, 50);

    // Every watcher recomputes inside the holder's change signal.
    std::vector<double> times;
    for (int i = 0; i < 11; ++i) {
        HourModel changed = list[(i * 997) % list.size()];
        changed.workHours += 0.25 * (i + 1);
        const auto t0 = Clock::now();
        hours.update(changed);
        if (i > 0)
            times.push_back(orv::bench::millisSince(t0));
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    const double small = recomputeMs(1500);
    const double large = recomputeMs(15000);
    std::printf("recompute_1500_ms: %.2f\n", small);
    std::printf("recompute_15000_ms: %.2f\n", large);
    std::printf("target: <= 12\n");
    std::printf("ratio: %.2f\n", large / small);
    return 0;
}
