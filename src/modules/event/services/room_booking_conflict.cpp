/*
 * Decides whether a requested room booking collides with the appointments of the same tenant and
 * room. Each booking is first turned into a period, with whole days widened to full calendar days,
 * and two periods are then compared. A series is expanded by the RecurrenceEngine only around the
 * request, and each occurrence goes through the same comparison. RoomAvailabilityCheck loads the
 * appointments and answers with the opposite of the conflict result.
 */
#include "modules/event/services/room_booking_conflict.h"

#include <algorithm>

#include <QSet>

#include "core/scope/app_scope.h"
#include "core/time/app_date.h"
#include "core/time/app_time.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/services/recurrence_engine.h"

namespace orv {

namespace {

constexpr qint64 kDayMs = 86'400'000;

} // namespace

BookingPeriod bookingPeriod(const QDateTime& start, const QDateTime& end, bool fullDay) {
    if (!fullDay)
        return {start, end};
    // For whole days from 3 May 09:00 to 4 May 10:00 the period runs from 3 May 00:00 to 5 May
    // 00:00. The outer dateOnly() puts the end on the start of its day again after the day was
    // added.
    return {AppDate::dateOnly(start), AppDate::dateOnly(AppDate::addDays(AppDate::dateOnly(end), 1))};
}

// The result is for arithmetic only, not the same instant. AppTime::fromWallClock() turns it back
// before it is compared with real times.
QDateTime wallClockAsUtc(const QDateTime& dateTime) {
    const QDateTime local = AppTime::inAppZone(dateTime);
    return QDateTime(local.date(), local.time(), Qt::UTC);
}

bool periodsOverlap(const BookingPeriod& p, const BookingPeriod& q) {
    if (p.isPoint() && q.isPoint())
        return p.start == q.start;
    // A point needs its own test: for a point at 10:00 and an interval from 10:00 to 11:00 the
    // general test below would ask whether 10:00 < 10:00 and miss the overlap.
    if (p.isPoint())
        return q.start <= p.start && p.start < q.end;
    if (q.isPoint())
        return p.start <= q.start && q.start < p.end;
    // Both comparisons are strict, so 10:00 to 11:00 and 11:00 to 12:00 do not collide.
    return p.start < q.end && q.start < p.end;
}

bool hasRoomBookingConflict(const RoomBookingRequest& request, const QList<AppointmentModel>& appointments,
                            RecurrenceEngine& engine) {
    const BookingPeriod requested = bookingPeriod(request.start, request.end, request.fullDay);
    for (const AppointmentModel& a : appointments) {
        if (a.tenantId != request.tenantId || a.roomId != request.roomId)
            continue;
        const BookingPeriod booked = bookingPeriod(a.start, a.end, a.fullDay);
        if (!a.recurrencePattern || a.recurrencePattern->trimmed().isEmpty()) {
            if (periodsOverlap(booked, requested))
                return true;
            continue;
        }
        // Bounds one day and one booking wider than the request, so every
        // occurrence that can touch it lies well inside them.
        const qint64 bookedMs = wallClockAsUtc(booked.start).msecsTo(wallClockAsUtc(booked.end));
        // The lower bound reaches back by the booking's length because an earlier occurrence may
        // still be running. For a request from 14:00 on 10 June and a two-hour booking it is 12:00
        // on 9 June.
        const QDateTime lower = wallClockAsUtc(requested.start).addMSecs(-bookedMs - kDayMs);
        const QDateTime upper = wallClockAsUtc(requested.end).addMSecs(kDayMs);
        const QSet<QDate> exceptionDays = a.exceptionDays();
        // The length as stored, not widened to whole days: bookingPeriod() widens each occurrence
        // itself below.
        const qint64 durationMs = wallClockAsUtc(a.start).msecsTo(wallClockAsUtc(a.end));
        const QList<QDateTime> starts = engine.occurrences(
            *a.recurrencePattern, a.start, AppTime::fromWallClock(lower), AppTime::fromWallClock(upper));
        for (const QDateTime& start : starts) {
            const QDateTime wall = wallClockAsUtc(start);
            if (exceptionDays.contains(wall.date()))
                continue;
            // The end is found on the wall clock, so an occurrence from 18:00 to 20:00 ends at
            // 20:00 also when the clocks change in between.
            const BookingPeriod occurrence = bookingPeriod(
                AppTime::fromWallClock(wall), AppTime::fromWallClock(wall.addMSecs(durationMs)), a.fullDay);
            if (periodsOverlap(occurrence, requested))
                return true;
        }
    }
    return false;
}

void RoomAvailabilityCheck::check(const RoomBookingRequest& request, QObject* context,
                                  Callback<Result<bool>> done) {
    // Fresh from the server: the cached list may not hold what another
    // user booked a moment ago.
    m_repository.queryStreamAppointments(
        request.tenantId, context,
        // The engine, not this check: a check may go with its last watcher
        // while the answer is on its way; the engine lives with the scope.
        [engine = &m_engine, request, done = std::move(done)](RepoResult<QList<AppointmentModel>> result) {
            // A success without data counts as a failure too, so a room is not reported free
            // without a list to check.
            if (!result.isSuccess() || !result.data()) {
                done(Result<bool>::fail(QString::fromLatin1(failureText)));
                return;
            }
            done(Result<bool>::ok(!hasRoomBookingConflict(request, *result.data(), *engine)));
        });
}

const Provider<RoomAvailabilityCheck> checkRoomAvailabilityProvider{
    QStringLiteral("checkRoomAvailabilityProvider"), [](AppScope& scope) {
        return std::make_unique<RoomAvailabilityCheck>(scope.read(eventsRepositoryProvider),
                                                       scope.read(recurrenceEngineProvider));
    }};

} // namespace orv
