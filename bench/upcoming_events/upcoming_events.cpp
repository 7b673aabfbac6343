// The upcoming-events card's rebuild over 3,000 appointments, 300 of them
// daily or weekly series: once with series that began five years ago and
// once with series that began this month. An old series must not cost more
// than a new one: the two take turns over fifteen rounds after one untimed
// round, each figure the median of its side, and the ratio of old to new
// stays at most 2.
// Timed on the process's CPU clock: pure work on the one thread from start to
// end, nothing waits beside it.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/services/upcoming_occurrences.h"
#include "support/bench_support.h"
#include "support/interleaved.h"

using namespace orv;
using Clock = orv::bench::WorkClock;

namespace {

constexpr int kAppointments = 3000;
constexpr int kSeries = 300;
constexpr int kRounds = 15;

QList<AppointmentModel> appointments(const QDateTime& now, const QDateTime& seriesStart) {
    QList<AppointmentModel> out;
    out.reserve(kAppointments);
    for (int i = 0; i < kAppointments; ++i) {
        AppointmentModel a;
        a.id = i + 1;
        a.name = QStringLiteral("Termin %1").arg(i);
        if (i < kSeries) {
            a.start = AppDate::addDays(seriesStart, i % 28).addSecs(3600 * (8 + i % 10));
            a.recurrencePattern =
                i % 2 ? QStringLiteral("FREQ=DAILY") : QStringLiteral("FREQ=WEEKLY;BYDAY=MO,TH");
        } else {
            // Singles spread over the year around now.
            a.start = AppDate::addDays(now, (i % 365) - 180).addSecs(3600 * (i % 12));
        }
        a.end = a.start.addSecs(5400);
        out.append(a);
    }
    return out;
}

// One rebuild, in milliseconds; empty when it found no rows.
bench::Figure rebuildMs(const QList<AppointmentModel>& list, const QDateTime& now) {
    const auto begin = Clock::now();
    const qsizetype rows = buildUpcomingOccurrences(list, now, 5).size();
    const double ms = bench::millisSince(begin);
    return rows > 0 ? bench::Figure(ms) : std::nullopt;
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    const QDateTime now = AppTime::dateTime(2025, 11, 12, 10);
    const QList<AppointmentModel> old = appointments(now, AppTime::dateTime(2020, 11, 1));
    const QList<AppointmentModel> fresh = appointments(now, AppTime::dateTime(2025, 11, 1));
    bench::Interleaved sides;
    sides.side("five_year_old_series_ms", [&] { return rebuildMs(old, now); }).side("new_series_ms", [&] {
        return rebuildMs(fresh, now);
    });
    sides.run(kRounds);
    return bench::Report().ratioAtMost(2, sides, "five_year_old_series_ms", "new_series_ms");
}
