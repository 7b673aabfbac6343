// 2,000 series without COUNT (daily, weekly on three days, monthly on the
// second Tuesday) expanded for a one-week window, once for series that
// began this year and once for series that began twenty years earlier.
// The cost must not grow with a series' age: the ratio stays at most 2.
// Timed on the process's CPU clock: pure work on the one thread from start to
// end, nothing waits beside it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "core/time/app_time.h"
#include "modules/event/services/recurrence_engine.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using Clock = orv::bench::WorkClock;

namespace {

constexpr int kSeries = 2000;
constexpr int kRounds = 15;

struct Series {
    QString rule;
    QDateTime start;
};

std::vector<Series> seriesBegun(int year) {
    static const char* rules[] = {"FREQ=DAILY", "FREQ=WEEKLY;BYDAY=MO,WE,FR", "FREQ=MONTHLY;BYDAY=2TU"};
    std::vector<Series> out;
    out.reserve(kSeries);
    for (int i = 0; i < kSeries; ++i)
        out.push_back(
            {QString::fromLatin1(rules[i % 3]), AppTime::dateTime(year, 1, 1 + i % 28, 8 + i % 12)});
    return out;
}

// Milliseconds to expand every series once; the occurrence count keeps the
// work from being optimised away.
double expandAll(RecurrenceEngine& engine, const std::vector<Series>& series, const QDateTime& lower,
                 const QDateTime& upper, qint64& occurrences) {
    const auto begin = Clock::now();
    for (const Series& s : series)
        occurrences += engine.occurrences(s.rule, s.start, lower, upper).size();
    return std::chrono::duration<double, std::milli>(Clock::now() - begin).count();
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    const QDateTime lower = AppTime::dateTime(2025, 11, 10);
    const QDateTime upper = AppTime::dateTime(2025, 11, 16, 23, 59, 59);
    const std::vector<Series> fresh = seriesBegun(2025);
    const std::vector<Series> old = seriesBegun(2005);
    RecurrenceEngine engine;
    qint64 freshCount = 0;
    qint64 oldCount = 0;
    bench::Interleaved sides;
    sides.side("series_this_year_ms", [&] { return expandAll(engine, fresh, lower, upper, freshCount); })
        .side("series_twenty_years_old_ms", [&] { return expandAll(engine, old, lower, upper, oldCount); });
    sides.run(kRounds);
    if (freshCount != oldCount || freshCount == 0) {
        std::fprintf(stderr, "the two sets answered different numbers of occurrences\n");
        return 1;
    }
    bench::Report report;
    report.count("occurrences_per_round", freshCount / (kRounds + 1));
    return report.ratioAtMost(2, sides, "series_twenty_years_old_ms", "series_this_year_ms");
}
