/*
 * Checks the per-tenant event lists and the calendar filter that is derived from them. A test
 * reaches the holders through an AppScope keyed by tenant, changes a list and compares the
 * published state. EventsMainNotifier sits at the end of that path: it has no value when the
 * fixture is built, gets one while the event loop runs, then takes a room, address or tenant
 * filter and follows the appointment list. A test that sets a filter therefore waits for
 * Fixture::ready() first. The long random test measures the calendar against a plain filter
 * written in the test itself.
 */
#include <QtTest>

#include "core/scope/app_scope.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_main_notifier.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_event_lists {

namespace {

constexpr int kTenant = 1;

// The default name stands for an untouched record, so a test that passes another name can tell a
// replaced entry from an old one.
AppointmentModel appointment(int id, int roomId, const QString& name = QStringLiteral("Termin")) {
    AppointmentModel a;
    a.id = id;
    a.tenantId = kTenant;
    a.roomId = roomId;
    a.name = name;
    return a;
}

// The address id is what ties a room to an address filter; the tenant comes from the key the room
// list is read with.
RoomModel room(int id, int adrId) {
    RoomModel r;
    r.id = id;
    r.adrId = adrId;
    return r;
}

// Keeps list order and repeated ids, since the tests compare both.
QList<int> ids(const QList<AppointmentModel>& list) {
    QList<int> out;
    for (const AppointmentModel& a : list)
        out.append(a.id);
    return out;
}

// A tenant's lists and filter in a scope of their own.
struct Fixture {
    // Declared first because members are built in this order and the references below are read
    // from it.
    AppScope scope;
    AppointmentNotifier& appointments = scope.read(appointmentNotifierProvider, kTenant);
    RoomNotifier& rooms = scope.read(roomNotifierProvider, kTenant);
    EventsMainNotifier& main = scope.read(eventsMainProvider, kTenant);

    Fixture() {
        // Rooms 10 and 11 at address 1, room 20 at address 2; room 30 has
        // no appointments.
        rooms.setList({room(10, 1), room(11, 1), room(20, 2), room(30, 3)});
        // By address this gives 1, 2 and 4 at address 1 and 3 at address 2, which are the sets the
        // filter rows expect.
        appointments.setList(
            {appointment(1, 10), appointment(2, 11), appointment(3, 20), appointment(4, 10)});
    }
    bool ready() {
        // Runs the event loop until the first value is there. It returns false on timeout, so
        // callers wrap it in QVERIFY.
        return QTest::qWaitFor([&] { return main.state().hasValue(); });
    }
    // Reads the value of the state, so it may be called only once ready() has returned true.
    QList<int> shown() const { return ids(main.state().value().appointments); }
};

} // namespace

// Each test builds its own scope or fixture, so no list or filter carries over from one to the
// next.
class TestEventLists : public QObject {
    Q_OBJECT

private slots:
    void replaceAndRemoveTouchEveryEntryOfAnId() {
        AppScope scope;
        AppointmentNotifier& list = scope.read(appointmentNotifierProvider, kTenant);
        QSignalSpy published(&list, &StateHolder::changed);
        list.setList({appointment(1, 10), appointment(2, 10)});
        // add appends without replacing an entry of the same id, so 1 is now listed twice, at
        // index 0 and 2, and the update and the delete below must reach both.
        list.add(appointment(1, 10, QStringLiteral("zweimal")));
        QCOMPARE(ids(list.state()), (QList<int>{1, 2, 1}));

        const QList<AppointmentModel> before = list.state();
        list.update(appointment(9, 10)); // not there: the same entries, published anew
        QCOMPARE(list.state(), before);
        // One signal each for setList, add and the update that found no entry.
        QCOMPARE(published.size(), 3);

        list.update(appointment(1, 12, QStringLiteral("verschoben")));
        QCOMPARE(list.state()[0].name, QStringLiteral("verschoben"));
        QCOMPARE(list.state()[2].name, QStringLiteral("verschoben"));
        QCOMPARE(before[0].name, QStringLiteral("Termin")); // a reader's copy never changes

        list.deleteById(1);
        QCOMPARE(ids(list.state()), (QList<int>{2}));
        QVERIFY(!list.existsById(1));
        // The index follows the removal: the next add and replace find theirs.
        list.upsert(appointment(5, 10));
        list.upsert(appointment(2, 11, QStringLiteral("neu")));
        // Entry 2 moved from index 1 to 0 when both entries of 1 went, and 5 was appended behind
        // it. An upsert still using the old index would overwrite 5 here.
        QCOMPARE(ids(list.state()), (QList<int>{2, 5}));
        QCOMPARE(list.state()[0].name, QStringLiteral("neu"));
    }

    void upsertOverlayReplacesInPlace() {
        AppScope scope;
        RoomOverlayNotifier& overlays = scope.read(roomOverlayNotifierProvider, kTenant);
        overlays.setList({{.id = 1, .name = "A", .tenantId = kTenant, .items = {}},
                          {.id = 2, .name = "B", .tenantId = kTenant, .items = {}}});
        // Id 1 is listed and keeps its place at index 0; id 3 is new and goes to the end.
        overlays.upsertOverlay({.id = 1, .name = "A2", .tenantId = kTenant, .items = {}});
        overlays.upsertOverlay({.id = 3, .name = "C", .tenantId = kTenant, .items = {}});
        QCOMPARE(overlays.state().size(), 3);
        QCOMPARE(overlays.state()[0].name, QStringLiteral("A2"));
        overlays.removeOverlay(2);
        QCOMPARE(overlays.state()[1].name, QStringLiteral("C"));
    }

    void eachTenantHasItsOwnLists() {
        AppScope scope;
        scope.read(roomNotifierProvider, 1).add(room(1, 1));
        QVERIFY(scope.read(roomNotifierProvider, 2).state().isEmpty());
        // Compares addresses: reading the same key twice must give the same holder, or two readers
        // would see different lists.
        QCOMPARE(&scope.read(roomNotifierProvider, 1), &scope.read(roomNotifierProvider, 1));
    }

    void aLoadBeforeTheFirstStateIsIgnored() {
        Fixture f;
        QVERIFY(!f.main.state().hasValue());
        // The load is dropped, not kept for later: if it were applied after the start,
        // appointments 1 and 4 would show below.
        f.main.loadAppointmentsFromSelectedRoom(10);
        QVERIFY(f.ready());
        QCOMPARE(f.shown(), QList<int>{}); // the calendar starts empty
        QCOMPARE(f.main.state().value().selectedRoomIds, QList<int>{});
        QCOMPARE(f.main.state().value().view, EventsMainView::calendar);
    }

    void theFilterPicksRooms_data() {
        QTest::addColumn<QString>("load");
        QTest::addColumn<QList<int>>("argument");
        QTest::addColumn<QList<int>>("shown");
        QTest::addColumn<QList<int>>("roomIds");
        QTest::addColumn<bool>("all");
        // Room 30 belongs to the selection although it has no appointments: the ids come from the
        // room list, not from what is shown.
        QTest::newRow("tenant") << "tenant" << QList<int>{} << QList<int>{1, 2, 3, 4}
                                << QList<int>{10, 11, 20, 30} << true;
        QTest::newRow("address 1") << "address" << QList<int>{1} << QList<int>{1, 2, 4} << QList<int>{10, 11}
                                   << false;
        QTest::newRow("address without appointments")
            << "address" << QList<int>{3} << QList<int>{} << QList<int>{30} << false;
        QTest::newRow("address without rooms")
            << "address" << QList<int>{99} << QList<int>{} << QList<int>{} << false;
        QTest::newRow("one room") << "room" << QList<int>{20} << QList<int>{3} << QList<int>{20} << false;
        // The second 10 is dropped from the selection. Appointments stay in list order, 1, 3, 4;
        // collecting them room by room would give 1, 4, 3.
        QTest::newRow("rooms given twice")
            << "rooms" << QList<int>{10, 20, 10} << QList<int>{1, 3, 4} << QList<int>{10, 20} << false;
        QTest::newRow("no rooms") << "rooms" << QList<int>{} << QList<int>{} << QList<int>{} << false;
    }
    void theFilterPicksRooms() {
        QFETCH(QString, load);
        QFETCH(QList<int>, argument);
        QFETCH(QList<int>, shown);
        QFETCH(QList<int>, roomIds);
        QFETCH(bool, all);
        Fixture f;
        QVERIFY(f.ready());
        // The row names the call to make. Address and room take the first entry of the argument,
        // and their rows give exactly one; the tenant call takes none.
        if (load == QLatin1String("tenant"))
            f.main.loadAppointmentsFromSelectedTenant();
        else if (load == QLatin1String("address"))
            f.main.loadAppointmentsFromSelectedAddress(argument.value(0));
        else if (load == QLatin1String("room"))
            f.main.loadAppointmentsFromSelectedRoom(argument.value(0));
        else
            f.main.loadAppointmentsFromSelectedRooms(argument);
        QCOMPARE(f.shown(), shown);
        QCOMPARE(f.main.state().value().selectedRoomIds, roomIds);
        QCOMPARE(f.main.state().value().showAllTenantAppointments, all);
    }

    // Saves and pushes change the list; the calendar follows with the
    // filter it has.
    void everyListChangeIsFilteredAgain() {
        Fixture f;
        QVERIFY(f.ready());
        f.main.loadAppointmentsFromSelectedRooms({10});
        QCOMPARE(f.shown(), (QList<int>{1, 4}));
        // Attached after the load, so only the three upserts are counted.
        QSignalSpy published(&f.main, &StateHolder::changed);
        f.appointments.upsert(appointment(5, 10)); // in the filter: shows at once
        f.appointments.upsert(appointment(6, 20)); // outside: hidden
        f.appointments.upsert(appointment(1, 20)); // moved out of the filter
        QCOMPARE(f.shown(), (QList<int>{4, 5}));
        // The hidden appointment 6 counts too: a change that leaves the shown entries alone is
        // still published.
        QCOMPARE(published.size(), 3);
        QCOMPARE(f.main.state().value().selectedRoomIds, QList<int>{10});

        // With the tenant filter a room the room list does not know yet shows.
        f.main.loadAppointmentsFromSelectedTenant();
        f.appointments.upsert(appointment(7, 99));
        QVERIFY(f.shown().contains(7));
        f.appointments.deleteById(7);
        QVERIFY(!f.shown().contains(7));
    }

    // Single changes are applied to the filtered entries rather than
    // filtering the whole list again; after any sequence of changes the
    // calendar must show exactly what filtering the list shows, with the
    // records as they are now.
    void singleChangesLeaveWhatFilteringTheListShows() {
        Fixture f;
        QVERIFY(f.ready());
        f.main.loadAppointmentsFromSelectedRooms({10, 20});
        // Rooms 10 and 20 are in the filter, 11 and 30 are not, so an upsert can move an entry
        // into the calendar, out of it or within it.
        const QList<int> roomsInUse{10, 11, 20, 30};
        const auto expected = [&] {
            QList<QPair<int, QString>> out;
            // The yardstick for the calendar: list order, repeated ids kept, and names beside the
            // ids so that an outdated record under the right id is noticed.
            for (const AppointmentModel& a : f.appointments.state()) {
                if (a.roomId == 10 || a.roomId == 20)
                    out.append({a.id, a.name});
            }
            return out;
        };
        const auto shown = [&] {
            QList<QPair<int, QString>> out;
            for (const AppointmentModel& a : f.main.state().value().appointments)
                out.append({a.id, a.name});
            return out;
        };
        quint32 seed = 7;
        const auto next = [&seed](int bound) {
            // A linear congruential generator with a fixed start, so a failing sequence comes back
            // on the next run. Unsigned overflow wraps by definition, and the high bits are used
            // because the low ones repeat after short periods. The first call turns 7 into
            // 3429651764; shifted by 16 that is 52332, and modulo 12 it is 0, so step 0 works on
            // id 1.
            seed = seed * 1103515245u + 12345u;
            return int((seed >> 16) % quint32(bound));
        };
        for (int step = 0; step < 400; ++step) {
            const int id = 1 + next(12);
            const int roomId = roomsInUse[next(roomsInUse.size())];
            // The step number makes each name unique, so a replacement that did not reach the
            // calendar cannot go unnoticed.
            const QString name = QStringLiteral("Fassung %1").arg(step);
            switch (next(10)) {
            case 0:
                f.appointments.add(appointment(id, roomId, name)); // may repeat an id
                break;
            case 1:
                f.appointments.deleteById(id);
                break;
            case 2:
                // Only a draw of 2 at step 0, 50, 100 and so on up to 350 replaces the list; other
                // draws of 2 change nothing.
                if (step % 50 == 0) // now and then a whole new list
                    f.appointments.setList({appointment(1, 10), appointment(2, 20), appointment(3, 11)});
                break;
            default:
                f.appointments.upsert(appointment(id, roomId, name));
            }
            // Compared after every step, so a failure stops at the change that caused the
            // difference.
            QCOMPARE(shown(), expected());
        }

        // A change while the holder starts again is not lost either.
        f.main.refresh();
        // Room 20 is in the filter set below, so a lost change would show as a missing or old
        // entry.
        f.appointments.upsert(appointment(1, 20, QStringLiteral("während des Ladens")));
        QVERIFY(f.ready());
        // Setting the filter again keeps the comparison independent of whether the earlier one
        // outlived the restart.
        f.main.loadAppointmentsFromSelectedRooms({10, 20});
        f.appointments.upsert(appointment(2, 20, QStringLiteral("danach")));
        QCOMPARE(shown(), expected());
    }
};

ORV_TEST_GUILESS_MAIN(TestEventLists)

} // namespace tst_event_lists

#include "tst_event_lists.moc"
