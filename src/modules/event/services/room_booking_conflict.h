#pragma once

#include <QDateTime>
#include <QList>
#include <QObject>

#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "core/utils/result.h"
#include "modules/event/models/appointment_model.h"

namespace orv {

class EventsRepository;
class RecurrenceEngine;

// A booking the editor wants to save: is its room free for the period?
struct RoomBookingRequest {
    QDateTime end;
    bool fullDay = false;
    int roomId = 0;
    QDateTime start;
    int tenantId = 0;
};

// The time a booking occupies. Start equal to end is a point.
struct BookingPeriod {
    QDateTime start;
    QDateTime end;
    bool isPoint() const { return start == end; }
};

// The period as given, or for whole days from 00:00 of the start's
// calendar day to 00:00 after the end's day, in the application zone.
BookingPeriod bookingPeriod(const QDateTime& start, const QDateTime& end, bool fullDay);

// The wall-clock fields in the application zone taken as UTC, so that
// adding a duration ignores changes to and from summer time.
QDateTime wallClockAsUtc(const QDateTime& dateTime);

// Whether two periods share time. Intervals that only touch do not; a
// point lies in an interval from its start up to (not including) its end.
bool periodsOverlap(const BookingPeriod& p, const BookingPeriod& q);

// Whether any appointment of the request's tenant and room overlaps the
// requested period. Series are expanded around the request, whatever
// their age, and an exception date removes the occurrence of that day
// whatever its time.
bool hasRoomBookingConflict(const RoomBookingRequest& request, const QList<AppointmentModel>& appointments,
                            RecurrenceEngine& engine);

// Whether a room is free, checked against the tenant's appointments as the
// server holds them now (not the cached list, which may lag behind).
class RoomAvailabilityCheck {
public:
    static constexpr const char* failureText = "Room availability could not be checked";

    RoomAvailabilityCheck(EventsRepository& repository, RecurrenceEngine& engine)
        : m_repository(repository), m_engine(engine) {}

    // true: the room is free; a failure with failureText when the
    // appointments could not be loaded.
    void check(const RoomBookingRequest& request, QObject* context, Callback<Result<bool>> done);

private:
    EventsRepository& m_repository;
    RecurrenceEngine& m_engine;
};

// Watch it while the editor needs it: it goes with its last watcher.
extern const Provider<RoomAvailabilityCheck> checkRoomAvailabilityProvider;

} // namespace orv
