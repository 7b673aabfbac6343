/*
 * Checks when a room counts as taken. A table of rows feeds hasRoomBookingConflict directly with
 * one booking and one request: touching times, zero-length times, full days, other rooms and
 * tenants, and recurring series. Two further tests go through RoomAvailabilityCheck, which loads
 * the appointments from a test server first: one watches its answer change as the store fills, the
 * other breaks the stream after a good record. The two levels answer in opposite senses: the
 * function returns true for a conflict, the check returns true for a free room.
 */
#include <QtTest>

#include "core/scope/app_scope.h"
#include "core/time/app_time.h"
#include "devserver/record_store.h"
#include "event.pb.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/services/recurrence_engine.h"
#include "modules/event/services/room_booking_conflict.h"
#include "support/foreign_zone.h"
#include "support/repository_fixture.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_room_booking_conflict {

namespace {

constexpr int kTenant = 1;
constexpr int kRoom = 7;

// Hour and minute default to 0, so at(2025, 5, 5) is the midnight that begins 5 May. Going through
// AppTime requires initTestCase to have run, which QtTest does before it calls a data function.
QDateTime at(int y, int mo, int d, int h = 0, int mi = 0) {
    return AppTime::dateTime(y, mo, d, h, mi);
}

// Room and tenant match those of request(), so by default only the times decide a row. The id is 1
// for each booking built here, even for the two that are compared in one call.
AppointmentModel booking(const QDateTime& start, const QDateTime& end, bool fullDay = false,
                         std::optional<QString> pattern = {}, std::optional<QString> exception = {}) {
    AppointmentModel a;
    a.id = 1;
    a.tenantId = kTenant;
    a.roomId = kRoom;
    a.name = QStringLiteral("Chorprobe");
    a.fullDay = fullDay;
    a.start = start;
    a.end = end;
    a.recurrencePattern = std::move(pattern);
    a.exception = std::move(exception);
    return a;
}

RoomBookingRequest request(const QDateTime& start, const QDateTime& end, bool fullDay = false) {
    // Designated initialisers must follow the order in which the struct declares its members; a
    // reordering there breaks this line.
    return RoomBookingRequest{
        .end = end, .fullDay = fullDay, .roomId = kRoom, .start = start, .tenantId = kTenant};
}

} // namespace

} // namespace tst_room_booking_conflict

// The macro specialises a Qt template and has to stand at global scope, which is why the test
// namespace is closed above and opened again below. QTest::addColumn and QFETCH need the type
// registered.
Q_DECLARE_METATYPE(orv::RoomBookingRequest)

namespace tst_room_booking_conflict {

class TestRoomBookingConflict : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void comparesTheRequestWithTheRoomsBookings_data() {
        QTest::addColumn<AppointmentModel>("booked");
        QTest::addColumn<RoomBookingRequest>("requested");
        QTest::addColumn<bool>("conflict");

        // Rows up to the full-day ones use 10:00 to 11:00 with the end exclusive: a request that
        // starts at 11:00 or ends at 10:00 shares no time with it.
        const AppointmentModel morning = booking(at(2025, 5, 12, 10), at(2025, 5, 12, 11));
        QTest::newRow("touching at the end")
            << morning << request(at(2025, 5, 12, 11), at(2025, 5, 12, 12)) << false;
        QTest::newRow("a minute of overlap")
            << morning << request(at(2025, 5, 12, 10, 59), at(2025, 5, 12, 12)) << true;
        QTest::newRow("touching at the start")
            << morning << request(at(2025, 5, 12, 9), at(2025, 5, 12, 10)) << false;
        QTest::newRow("a point inside")
            << morning << request(at(2025, 5, 12, 10, 30), at(2025, 5, 12, 10, 30)) << true;
        // A zero-length request occupies its own moment. The plain test "starts before the other
        // ends" on both sides would miss this row, as 10:00 is not before 10:00, yet a conflict is
        // expected. At 11:00 the booking is already over, so the next row is free.
        QTest::newRow("a point at the start")
            << morning << request(at(2025, 5, 12, 10), at(2025, 5, 12, 10)) << true;
        QTest::newRow("a point at the end")
            << morning << request(at(2025, 5, 12, 11), at(2025, 5, 12, 11)) << false;
        QTest::newRow("a booked point inside the request")
            << booking(at(2025, 5, 12, 10, 30), at(2025, 5, 12, 10, 30))
            << request(at(2025, 5, 12, 10), at(2025, 5, 12, 11)) << true;
        // Neither point has a length, so no time overlaps, but the same moment still counts as
        // taken.
        QTest::newRow("two equal points") << booking(at(2025, 5, 12, 10), at(2025, 5, 12, 10))
                                          << request(at(2025, 5, 12, 10), at(2025, 5, 12, 10)) << true;

        // A full-day booking on 5 May occupies 5 May 00:00 to 6 May 00:00,
        // whatever times it carries.
        const AppointmentModel fifth = booking(at(2025, 5, 5, 9), at(2025, 5, 5, 17), true);
        // The request ends at 5 May 00:00, exactly where the full day begins, so they only touch.
        QTest::newRow("full day: the evening before")
            << fifth << request(at(2025, 5, 4, 22), at(2025, 5, 5)) << false;
        QTest::newRow("full day: across its midnight")
            << fifth << request(at(2025, 5, 5, 23), at(2025, 5, 6, 1)) << true;
        // The request is full-day too and is widened in the same way: noon on 6 May becomes 6 May
        // 00:00 to 7 May 00:00, which begins where the booked day ends.
        QTest::newRow("full day: the next full day")
            << fifth << request(at(2025, 5, 6, 12), at(2025, 5, 6, 12), true) << false;
        // 20:00 lies after the 17:00 the booking carries, so the conflict shows that the carried
        // times are ignored.
        QTest::newRow("full day: the same day as full day")
            << fifth << request(at(2025, 5, 5, 20), at(2025, 5, 5, 20), true) << true;
        // The exclusive end of this day falls in the next month and year, 1 January 2026 00:00.
        const AppointmentModel newYearsEve = booking(at(2025, 12, 31, 8), at(2025, 12, 31, 9), true);
        QTest::newRow("full day at the year's end: next morning")
            << newYearsEve << request(at(2026, 1, 1), at(2026, 1, 1, 1)) << false;
        QTest::newRow("full day at the year's end: across midnight")
            << newYearsEve << request(at(2025, 12, 31, 23, 30), at(2026, 1, 1, 0, 30)) << true;

        // The request has exactly the booking's times, so only the differing room can make it
        // free. The tenant row below works the same way.
        AppointmentModel otherRoom = morning;
        otherRoom.roomId = kRoom + 1;
        QTest::newRow("another room")
            << otherRoom << request(at(2025, 5, 12, 10), at(2025, 5, 12, 11)) << false;
        AppointmentModel otherTenant = morning;
        otherTenant.tenantId = kTenant + 1;
        QTest::newRow("another tenant")
            << otherTenant << request(at(2025, 5, 12, 10), at(2025, 5, 12, 11)) << false;

        // Mondays 18:00 to 20:00 from 6 January 2025.
        const auto mondays = [](std::optional<QString> exception = {}) {
            return booking(at(2025, 1, 6, 18), at(2025, 1, 6, 20), false, QStringLiteral("FREQ=WEEKLY"),
                           std::move(exception));
        };
        // 17 March is ten weeks after 6 January, and 19:00 to 19:30 lies within that evening's
        // 18:00 to 20:00.
        QTest::newRow("series: a later Monday")
            << mondays() << request(at(2025, 3, 17, 19), at(2025, 3, 17, 19, 30)) << true;
        // Exceptions form one string separated by semicolons; the matching date comes second, so
        // reading just the first entry would fail this row.
        QTest::newRow("series: that Monday excepted")
            << mondays(QStringLiteral("2025-03-10;2025-03-17"))
            << request(at(2025, 3, 17, 19), at(2025, 3, 17, 19, 30)) << false;
        // An exception removes the occurrence by its date: 08:00 differs from the series' 18:00
        // and still frees the evening.
        QTest::newRow("series: excepted at another time of that day")
            << mondays(QStringLiteral("2025-03-17T08:00:00"))
            << request(at(2025, 3, 17, 19), at(2025, 3, 17, 19, 30)) << false;
        QTest::newRow("series: another Monday excepted")
            << mondays(QStringLiteral("2025-03-24")) << request(at(2025, 3, 17, 19), at(2025, 3, 17, 19, 30))
            << true;
        QTest::newRow("series: a Tuesday")
            << mondays() << request(at(2025, 3, 18, 19), at(2025, 3, 18, 19, 30)) << false;
        // After the change to summer time the series stays at 18:00 wall
        // clock: 17:00 to 17:59 is free, 19:00 is not.
        QTest::newRow("series: the hour before it in summer")
            << mondays() << request(at(2025, 3, 31, 17), at(2025, 3, 31, 17, 59)) << false;
        // The occurrence runs from 18:00 to 20:00, so the request shares its first hour, 19:00 to
        // 20:00, with it.
        QTest::newRow("series: its last hour in summer")
            << mondays() << request(at(2025, 3, 31, 19), at(2025, 3, 31, 21)) << true;
        // 16 June 2025 is 702 weeks after the start. An expansion that gave up after a few hundred
        // occurrences would wrongly report the room as free.
        QTest::newRow("series: begun years before the request")
            << booking(at(2012, 1, 2, 18), at(2012, 1, 2, 20), false, QStringLiteral("FREQ=WEEKLY;BYDAY=MO"))
            << request(at(2025, 6, 16, 19), at(2025, 6, 16, 19, 30)) << true;
        // The four occurrences are 6, 13, 20 and 27 January, so nothing is left in March.
        QTest::newRow("series: ended by COUNT")
            << booking(at(2025, 1, 6, 18), at(2025, 1, 6, 20), false, QStringLiteral("FREQ=WEEKLY;COUNT=4"))
            << request(at(2025, 3, 17, 19), at(2025, 3, 17, 19, 30)) << false;
        // The start is a Monday but the rule names Tuesdays, so the first occurrence is 7 January.
        // Comparing the stored start and end as well would report a false conflict on the 6th.
        QTest::newRow("series: its own start is not compared as such")
            << booking(at(2025, 1, 6, 18), at(2025, 1, 6, 20), false, QStringLiteral("FREQ=WEEKLY;BYDAY=TU"))
            << request(at(2025, 1, 6, 19), at(2025, 1, 6, 19, 30)) << false;
        // The occurrence of 12 May fills that whole day and ends at 13 May 00:00, half an hour
        // before this request.
        QTest::newRow("series of full days: the next day")
            << booking(at(2025, 5, 5, 9), at(2025, 5, 5, 10), true, QStringLiteral("FREQ=WEEKLY"))
            << request(at(2025, 5, 13, 0, 30), at(2025, 5, 13, 1)) << false;
        QTest::newRow("series of full days: late that day")
            << booking(at(2025, 5, 5, 9), at(2025, 5, 5, 10), true, QStringLiteral("FREQ=WEEKLY"))
            << request(at(2025, 5, 12, 23), at(2025, 5, 12, 23, 30)) << true;
    }
    void comparesTheRequestWithTheRoomsBookings() {
        QFETCH(AppointmentModel, booked);
        QFETCH(RoomBookingRequest, requested);
        QFETCH(bool, conflict);
        RecurrenceEngine engine;
        // A free booking of the same room ahead of it changes nothing.
        const AppointmentModel elsewhen = booking(at(2024, 1, 1, 8), at(2024, 1, 1, 9));
        // The free booking comes first, so a check that looked at just the first entry would fail
        // each row that expects a conflict.
        QCOMPARE(hasRoomBookingConflict(requested, {elsewhen, booked}, engine), conflict);
    }

    // Through the gateway: the tenant's appointments are streamed afresh for
    // every check.
    void checksAgainstTheServersAppointments() {
        // Declared before the scope and therefore destroyed after it, since the repository made in
        // the scope uses this fixture's gateway.
        RepositoryFixture<> f;
        f.store.onQueryStream(communicator::EVT_QUERY_STREAM_APPOINTMENTS,
                              RecordStore::listOf("appointment"));

        AppScope scope;
        // Overridden before the check is watched, so that the check is built on the test gateway's
        // repository.
        scope.overrideWith(eventsRepositoryProvider,
                           [&](AppScope&) { return std::make_unique<EventsRepository>(f.client.gateway); });
        Watch<RoomAvailabilityCheck> check = scope.watch(checkRoomAvailabilityProvider);
        const auto ask = [&](const RoomBookingRequest& r) {
            return awaitOne<Result<bool>>(
                [&](QObject* c, Callback<Result<bool>> done) { check->check(r, c, done); });
        };

        const RoomBookingRequest evening = request(at(2025, 3, 17, 19), at(2025, 3, 17, 19, 30));
        const Result<bool> empty = ask(evening);
        QVERIFY(empty.isOk());
        // With no appointments stored the room is free, and free is reported as true.
        QCOMPARE(empty.value(), true);

        // The store is filled while the scope and the check live on, so the next answer can change
        // only if the list is loaded again.
        f.store.withRecords([](Records& records) {
            event::ProtoAppointment a;
            a.set_tenant_id(kTenant);
            a.set_room_id(kRoom);
            a.set_name("Chorprobe");
            a.set_start_time(AppTime::toProtoMillis(at(2025, 1, 6, 18)));
            a.set_end_time(AppTime::toProtoMillis(at(2025, 1, 6, 20)));
            a.set_recrrence_pattern("FREQ=WEEKLY");
            // The kind must be the same text that listOf was given above, or the query would not
            // list this record.
            records.insert(kTenant, "appointment", a);
        });
        const Result<bool> booked = ask(evening);
        QVERIFY(booked.isOk());
        QCOMPARE(booked.value(), false);
        // The same stored series leaves Tuesday free, so the refusal above comes from the times
        // and not from the mere presence of a booking.
        const Result<bool> tuesday = ask(request(at(2025, 3, 18, 19), at(2025, 3, 18, 19, 30)));
        QVERIFY(tuesday.isOk());
        QCOMPARE(tuesday.value(), true);
        // Three checks make three requests: one load each, nothing reused.
        QCOMPARE(f.server.requests().size(), size_t(3));
    }

    void failsWhenTheAppointmentsCannotBeLoaded_data() {
        QTest::addColumn<Reply>("reply");
        // Both rows deliver this record before they fail. It has no room set, so judging by the
        // partial list would call room 7 free; the check has to report an error instead.
        event::ProtoAppointment a;
        a.set_tenant_id(kTenant);
        communicator::ProtoQuery good;
        *good.mutable_data() = wire::pack(a);
        communicator::ProtoQuery forbidden;
        forbidden.mutable_error()->set_code(communicator::AUTH_FORBIDDEN);
        forbidden.mutable_error()->set_message("kein Zugriff");
        QTest::newRow("an error envelope after a good one") << Reply::stream({good, forbidden});
        QTest::newRow("the transport breaks")
            << Reply::stream({good}).thenFail(grpc::StatusCode::UNAVAILABLE, "weg");
    }
    void failsWhenTheAppointmentsCannotBeLoaded() {
        QFETCH(Reply, reply);
        RepositoryFixture<EventsRepository> f;
        // Keeps the wait short should the gateway try the broken call again.
        f.client.gateway.setTransportRetryDelay(std::chrono::milliseconds(20));
        f.store.onQueryStream(communicator::EVT_QUERY_STREAM_APPOINTMENTS,
                              [reply](Records&, const StoreCall&) {
                                  // Each call gets the same reply, so a repeated attempt meets the
                                  // same failure.
                                  return StoreAnswer{reply, {}};
                              });
        RecurrenceEngine engine;
        RoomAvailabilityCheck check(f.repository, engine);
        const Awaited<Result<bool>> answer =
            awaitCall<Result<bool>>([&](QObject* c, Callback<Result<bool>> done) {
                check.check(request(at(2025, 3, 17, 19), at(2025, 3, 17, 20)), c, done);
            });
        // The callback must come exactly once, although data arrives first and an error follows.
        QCOMPARE(answer.calls, 1);
        QVERIFY(answer.value);
        QVERIFY(!answer.value->isOk());
        // Both rows expect this one message; the server's own texts, "kein Zugriff" and "weg", do
        // not reach the caller.
        QCOMPARE(answer.value->errorMessage(), QStringLiteral("Room availability could not be checked"));
    }
};

ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestRoomBookingConflict)

} // namespace tst_room_booking_conflict

#include "tst_room_booking_conflict.moc"
