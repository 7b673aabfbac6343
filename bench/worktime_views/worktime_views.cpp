// Recomputing what a working-time screen watches after one pushed change
// of an hour entry: today's week and the year overview, the day and week
// lists with their totals, the week-day map, the available work days and
// the absence and holiday ranges. 5,000 required-hours records over three
// years, with 1,500 and with 15,000 hour entries. It should grow with the
// entries, not faster: the floor is a plain copy of the same entries. The
// four (recompute and copy, small and large) take turns over eleven rounds
// after one untimed round, each figure the median of its side; "ratio:" is
// how the recompute grows from 1,500 to 15,000 entries over how the copy
// grows in the same run (target: at most 1.3).

#include <cstdio>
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
    QCoreApplication app(argc, argv);
    AppTime::initialize();
    Case small(1500);
    Case large(15000);
    bench::Interleaved sides;
    sides.side("recompute_1500_ms", [&] { return small.recompute(); })
        .side("recompute_15000_ms", [&] { return large.recompute(); })
        .side("copy_1500_ms", [&] { return bench::plainCopyMs(small.list, 10); })
        .side("copy_15000_ms", [&] { return bench::plainCopyMs(large.list, 10); });
    sides.run(11);
    return bench::Report().growthAtMost(1.3, sides, "recompute_1500_ms", "recompute_15000_ms", "copy_1500_ms",
                                        "copy_15000_ms");
}
