// The upcoming-events card's rebuild over 3,000 appointments, 300 of them
// daily or weekly series: once with series that began five years ago and
// once with series that began this month. An old series must not cost more
// than a new one: the ratio stays at most 2.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <vector>

#include <QCoreApplication>

#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/services/upcoming_occurrences.h"

using namespace orv;
using Clock = std::chrono::steady_clock;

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

double median(std::vector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

double rebuildMs(const QList<AppointmentModel>& list, const QDateTime& now, qsizetype& rows) {
    std::vector<double> times;
    for (int r = 0; r < kRounds; ++r) {
        const auto begin = Clock::now();
        rows += buildUpcomingOccurrences(list, now, 5).size();
        times.push_back(std::chrono::duration<double, std::milli>(Clock::now() - begin).count());
    }
    return median(times);
}

} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (!AppTime::initialize())
        return 1;
    const QDateTime now = AppTime::dateTime(2025, 11, 12, 10);
    qsizetype rows = 0;
    const double old = rebuildMs(appointments(now, AppTime::dateTime(2020, 11, 1)), now, rows);
    const double fresh = rebuildMs(appointments(now, AppTime::dateTime(2025, 11, 1)), now, rows);
    std::printf("rows: %lld\n", static_cast<long long>(rows));
    std::printf("five_year_old_series_ms: %.3f\n", old);
    std::printf("new_series_ms: %.3f\n", fresh);
    std::printf("target: <= 2\n");
    std::printf("ratio: %.3f\n", fresh > 0 ? old / fresh : 0.0);
    return 0;
}
