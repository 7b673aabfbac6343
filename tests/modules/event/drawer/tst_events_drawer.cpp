/*
 * Drives the events drawer through its notifier, tree and command bar, and checks the calendar
 * filter, the overlay list and the commands that reach the server. Fixture fills the providers of
 * one tenant and puts a record store behind a test server, so a saved overlay goes out as a
 * command and comes back as a stored record. Tests set marks in the tree, switch overlay mode or
 * pick an overlay, then read the result back from the main notifier and the recorded requests. Two
 * flags let a test hold back or refuse overlay commands, which makes the state during and after a
 * save visible.
 */
#include <atomic>

#include <QLineEdit>
#include <QtTest>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/scope/app_scope.h"
#include "devserver/record_store.h"
#include "event.pb.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/mappers/events_mapper.h"
#include "modules/event/mappers/events_treeview_mapper.h"
#include "modules/event/presentation/drawer/events_drawer_commandbar.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_drawer_notifier.h"
#include "modules/event/state/events_main_notifier.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/open_dialogs.h"
#include "support/repository_fixture.h"
#include "support/test_gateway.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"
#include "wire/any_codec.h"

using namespace orv;
using namespace orv::test;
using namespace orv::devserver;

// Its own namespace: the tests of an area are compiled together.
namespace tst_events_drawer {

namespace {

constexpr int kTenant = 1;
constexpr const char* kOverlayKind = "room_overlay";
using Key = SuperNodeKey<EventTreeNodeTypes>;
using K = EventDrawerCommandKey;

constexpr Key tenantKey{kTenant, EventTreeNodeTypes::tenant};
Key addressKey(int id) {
    return {id, EventTreeNodeTypes::address};
}
Key roomKey(int id) {
    return {id, EventTreeNodeTypes::room};
}

// The signed-in user's tenants as the core's list publishes them.
class TenantList : public TenantListNotifier {
public:
    // Publishing a list is what makes the drawer look up its tenant again; leaving the tenant out
    // of the list is how a test takes it away.
    void set(QList<TenantModel> tenants) {
        setState(AsyncValue<QList<TenantModel>>::data(std::move(tenants)));
    }
    // Reloading carries the previous state along, so listeners still have the old tenants while
    // the new list is awaited.
    void loading() { setState(AsyncValue<QList<TenantModel>>::reloading(state())); }
};

using Items = QList<std::pair<int, int>>; // (adrId, roomId)

RoomModel room(int id, int adrId) {
    RoomModel r;
    r.id = id;
    r.name = QStringLiteral("Raum %1").arg(id);
    r.tenantId = kTenant;
    r.adrId = adrId;
    return r;
}

// The result has no items when the list is empty; a caller then puts in the ones built from the
// tree with copyWith.
RoomOverlayModel overlayOf(int id, const QString& name, const Items& items) {
    RoomOverlayModel o;
    o.id = id;
    o.name = name;
    o.tenantId = kTenant;
    for (const auto& [adrId, roomId] : items)
        o.items.append({0, id, kTenant, adrId, roomId});
    return o;
}

// The fixture uses the room's id for the appointment too, so an appointment in a filter result
// names its room.
AppointmentModel appointment(int id, int roomId) {
    AppointmentModel a;
    a.id = id;
    a.tenantId = kTenant;
    a.roomId = roomId;
    return a;
}

// A tenant with three addresses: 1 with rooms 11-13, 2 with rooms 21-22,
// 3 without rooms, and room 99 of an address the list does not hold; one
// appointment per room. The drawer works over a loopback gateway that
// answers overlay commands from the devserver's record store, which holds
// the overlay "Säle" (room 11 and all of address 2).
struct Fixture : RepositoryFixture<> {
    AppScope scope;
    TenantList tenants;
    // Atomic because the responder reads both flags while the test changes them. Set a flag before
    // the step that sends the command, or the reply may already be on its way.
    std::atomic<bool> holdCommands = false;
    std::atomic<bool> refuseCommands = false;

    Fixture(QList<AddressModel> addresses = {{1, kTenant, "Pfarrhaus"},
                                             {2, kTenant, "Kirche"},
                                             {3, kTenant, "Kapelle"}},
            QList<RoomModel> rooms = {room(11, 1), room(12, 1), room(13, 1), room(21, 2), room(22, 2),
                                      room(99, 7)}) {
        store.onCommand(
            communicator::EVT_COMMAND_ROOM_OVERLAY,
            RecordStore::recordCommand(kOverlayKind, event::ProtoRoomOverlay::default_instance()));
        // A refusal is answered before the store is asked, so a refused command changes no record.
        // A held one has been carried out by the store already; just its reply waits.
        server.setResponder([this](const RecordedRequest& request) {
            if (request.action() == communicator::EVT_COMMAND_ROOM_OVERLAY && refuseCommands)
                return std::optional<Reply>(Reply::errorEnvelope(communicator::VALIDATION_FAILED, "nein"));
            std::optional<Reply> reply = store.answer(request);
            if (reply && request.action() == communicator::EVT_COMMAND_ROOM_OVERLAY && holdCommands)
                reply->held();
            return reply;
        });
        // The overrides go in before the first read of these providers, so that the objects built
        // later use the test gateway and this tenant list instead of their defaults.
        scope.overrideWith(eventsRepositoryProvider,
                           [this](AppScope&) { return std::make_unique<EventsRepository>(client.gateway); });
        scope.overrideWith(eventsDrawerProvider, [this](AppScope& s, const int& tenantId) {
            return std::make_unique<EventsDrawerNotifier>(s, tenantId, tenants);
        });
        tenants.set({{kTenant, "Pfarrei St. Anna"}, {5, "Pfarrei St. Peter"}});
        scope.read(addressNotifierProvider, kTenant).setList(addresses);
        scope.read(roomNotifierProvider, kTenant).setList(rooms);
        QList<AppointmentModel> list;
        for (const RoomModel& r : rooms)
            list.append(appointment(r.id, r.id));
        // Holds an appointment for room 99 as well, which is how a filter for the whole tenant
        // differs from one that lists the rooms of the tree.
        scope.read(appointmentNotifierProvider, kTenant).setList(list);
        RoomOverlayModel saele{
            .name = "Säle",
            .tenantId = kTenant,
            .items = {{.tenantId = kTenant, .roomId = 11}, {.tenantId = kTenant, .adrId = 2}}};
        event::ProtoRoomOverlay proto = EventsMapper::mapRoomOverlayToProto(saele);
        // The store gives out the id on insert. It is copied back to the local model before that
        // is published, since updates and deletes find the record by it.
        saele.id = int(store.withRecords([&](Records& r) { return r.insert(kTenant, kOverlayKind, proto); }));
        scope.read(roomOverlayNotifierProvider, kTenant).setList({saele});
        // The calendar filter gets its value asynchronously. A failed wait ends the run with
        // qFatal, because a QVERIFY in a constructor would merely return from it and let the test
        // go on with a half-built fixture.
        if (!QTest::qWaitFor([&] { return main().state().hasValue(); }))
            qFatal("calendar filter did not start");
        drawer(); // loads the tree
    }

    EventsDrawerNotifier& drawer() { return scope.read(eventsDrawerProvider, kTenant); }
    EventsTreeviewController& tree() { return scope.read(eventsDrawerTreeViewControllerProvider, kTenant); }
    EventsMainNotifier& main() { return scope.read(eventsMainProvider, kTenant); }
    // Looked up anew on each call: a change of language replaces the controller, and a reference
    // kept from before would point to the old one.
    EventsDrawerCommandBarController& bar() {
        return scope.read(eventsDrawerCommandBarControllerProvider, kTenant).controller();
    }
    const QList<RoomOverlayModel>& overlays() {
        return scope.read(roomOverlayNotifierProvider, kTenant).state();
    }
    // Holds as long as "Säle" is the first overlay; take the id before deleting it.
    int saeleId() { return overlays().first().id; }
    EventsDrawerState value() { return drawer().state().value(); }

    bool checked(Key key) { return tree().getNode(key)->isChecked(); }
    // The keys come in tree order, a parent before its children, and the tests compare against
    // lists in that order.
    QList<Key> checkedKeys() {
        QList<Key> out;
        for (const EventTreeNode& n : tree().getCheckedNodes())
            out.append(n.key());
        return out;
    }
    // Checks exactly these rooms, as the check boxes would, then the parents.
    void checkOnly(const QList<int>& roomIds) {
        tree().toggleCheckedAll(false);
        for (int id : roomIds)
            tree().toggleCheckedRecursive(roomKey(id), true);
        drawer().syncCheckedRoomParents();
    }
    // Returns a copy, so a value read before a step does not follow later changes; ask again after
    // the step. The key must exist in the bar.
    SuperCommandbarAction action(K key) { return *bar().getActionByKey(key); }
    // 0 stands for the first entry, the one without an overlay; other values are overlay ids.
    std::optional<int> dropdownSelection() { return action(K::overlayDropdown).dropdownSelectedId; }
    QList<int> shownRooms() { return main().state().value().selectedRoomIds; }

    // The overlay commands the server received so far.
    QList<std::pair<communicator::ProtoOperation, event::ProtoRoomOverlay>> commands() {
        QList<std::pair<communicator::ProtoOperation, event::ProtoRoomOverlay>> out;
        for (const RecordedRequest& r : server.requests()) {
            if (r.command && r.action() == communicator::EVT_COMMAND_ROOM_OVERLAY) {
                event::ProtoRoomOverlay o;
                wire::unpackInto(r.command->data(), o);
                out.append({r.command->operation(), o});
            }
        }
        return out;
    }
};

// Brings the items into the (adrId, roomId) form of the expected lists. The unused half is 0: {2,
// 0} is the whole of address 2, {0, 12} is room 12 alone.
Items itemsOf(const event::ProtoRoomOverlay& o) {
    Items out;
    for (const event::ProtoRoomOverlayItem& i : o.items())
        out.append({i.adr_id(), i.room_id()});
    return out;
}

// The session's active tenant.
class ActiveTenant : public EventsDrawerCommandBar::ActiveTenant {
public:
    void set(std::optional<int> id) { setState(id); }
};

// A window that shows the bar for the active tenant; dialogs open on it.
struct BarWindow {
    ActiveTenant active;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    EventsDrawerCommandBar* bar;

    explicit BarWindow(AppScope& scope) {
        window->resize(700, 500);
        bar = new EventsDrawerCommandBar(scope, active, window.get());
        bar->setGeometry(0, 0, 700, 60);
        window->show();
    }
    AppDialog* dialog() const { return openDialog(window.get()); }
    // Waits for the dialog, replaces whatever the field holds and confirms with Return. Waiting
    // for the dialog to close lets the next call find a new dialog, not this one.
    void answer(const QString& text) {
        QTRY_VERIFY(dialog());
        QLineEdit* edit = dialog()->findChild<QLineEdit*>();
        edit->selectAll();
        QTest::keyClicks(edit, text);
        QTest::keyClick(edit, Qt::Key_Return);
        QTRY_VERIFY(!dialog());
    }
};

} // namespace

class TestEventsDrawer : public QObject {
    Q_OBJECT

private slots:
    // Follows one drawer from its first load through a rename of the tenant, the loss of the
    // tenant and its return, with spies on two rows to tell a change of title from a rebuilt tree.
    void loadBuildsTheCheckedTreeAndARenameOnlyRetitles() {
        Fixture f;
        QVERIFY(f.drawer().state().hasValue());
        QCOMPARE(f.value(), EventsDrawerState{});
        QCOMPARE(f.tree().rootCount(), 1);
        QCOMPARE(f.tree().getNode(tenantKey)->title(), QString("Pfarrei St. Anna"));
        QCOMPARE(f.tree().getNode(tenantKey)->children(),
                 (QList<Key>{addressKey(1), addressKey(2), addressKey(3)}));
        QCOMPARE(f.tree().getNode(addressKey(1))->children(),
                 (QList<Key>{roomKey(11), roomKey(12), roomKey(13)}));
        QCOMPARE(f.tree().getNode(addressKey(2))->children(), (QList<Key>{roomKey(21), roomKey(22)}));
        QVERIFY(!f.tree().getNode(roomKey(99))); // its address is not in the list
        // The tenant, three addresses and five rooms; room 99 has no node to be checked.
        QCOMPARE(f.checkedKeys().size(), 9);
        // The entry without an overlay and "Säle".
        QCOMPARE(f.action(K::overlayDropdown).dropdownItems.size(), 2);
        QCOMPARE(f.action(K::overlayDropdown).dropdownItems.first().label, QString("Überlagern"));

        // Marks, selection and dropdown survive a rename of the tenant;
        // only the root row changes.
        f.drawer().initSelection();
        f.drawer().setSelectedOverlay(f.saeleId());
        const QList<Key> marks = f.checkedKeys();
        QSignalSpy roomRow(f.tree().getNodeNotifier(roomKey(11)), &SuperTreeNodeNotifier::changed);
        QSignalSpy rootRow(f.tree().getNodeNotifier(tenantKey), &SuperTreeNodeNotifier::changed);
        // A reload with the old value comes before the new list, as in a real refresh. Neither
        // step may rebuild the tree, or marks and selection would be lost.
        f.tenants.loading();
        f.tenants.set({{kTenant, "Pfarrei Heilig Kreuz"}});
        QCOMPARE(f.tree().getNode(tenantKey)->title(), QString("Pfarrei Heilig Kreuz"));
        QCOMPARE(rootRow.count(), 1);
        QCOMPARE(roomRow.count(), 0);
        QCOMPARE(f.checkedKeys(), marks);
        // initSelection had put the selection on the tenant's row.
        QCOMPARE(f.tree().selectedNode()->key(), tenantKey);
        QCOMPARE(f.dropdownSelection(), f.saeleId());
        QVERIFY(f.drawer().state().hasValue());

        // A tenant the user no longer has is an error; a reload after the
        // list has it again restores the drawer.
        f.tenants.set({{5, "Pfarrei St. Peter"}});
        QVERIFY(f.drawer().state().hasError());
        f.tenants.set({{kTenant, "Pfarrei St. Anna"}});
        QVERIFY(f.drawer().state().hasValue());
    }

    void parentMarksFollowTheRoomsOnlyWhereThereAreRooms() {
        Fixture f;
        // Address 1 has its three rooms checked, address 2 just one of two, so the sync marks the
        // first and not the second.
        f.checkOnly({11, 12, 13, 21});
        QVERIFY(f.checked(addressKey(1)));
        QVERIFY(!f.checked(addressKey(2)));
        QVERIFY(!f.checked(tenantKey)); // room 99 can never be checked

        // Rooms only redraw where a mark changed.
        QSignalSpy address1(f.tree().getNodeNotifier(addressKey(1)), &SuperTreeNodeNotifier::changed);
        QSignalSpy address2(f.tree().getNodeNotifier(addressKey(2)), &SuperTreeNodeNotifier::changed);
        // Completes address 2. Its mark changes in the sync and signals once; address 1 was right
        // already and must stay silent.
        f.tree().toggleCheckedRecursive(roomKey(22), true);
        f.drawer().syncCheckedRoomParents();
        QCOMPARE(address1.count(), 0);
        QCOMPARE(address2.count(), 1);
        QVERIFY(f.checked(addressKey(2)));

        // Addresses without rooms keep their marks; with no rooms at all the
        // tenant counts as fully checked.
        Fixture empty({{1, kTenant, "Pfarrhaus"}, {2, kTenant, "Kirche"}}, {});
        // Unchecking the tenant clears the nodes below it, and checking address 1 afterwards
        // leaves a mark no room accounts for. The sync must keep that mark, must not add one to
        // address 2, and marks the tenant because there is no unchecked room.
        empty.tree().toggleCheckedRecursive(addressKey(2), false);
        empty.tree().toggleCheckedRecursive(tenantKey, false);
        empty.tree().toggleCheckedRecursive(addressKey(1), true);
        empty.drawer().syncCheckedRoomParents();
        QVERIFY(empty.checked(addressKey(1)));
        QVERIFY(!empty.checked(addressKey(2)));
        QVERIFY(empty.checked(tenantKey));
    }

    void addingStoresTheCheckedTreeUnderATrimmedName_data() {
        QTest::addColumn<QList<int>>("rooms");
        QTest::addColumn<Items>("items");
        // A fully checked address becomes a single item with no room; a partly checked one is
        // stored room by room. Whole addresses come before single rooms, as the last row shows
        // with {2, 0} ahead of {0, 12}.
        QTest::newRow("a whole address") << QList<int>{11, 12, 13} << Items{{1, 0}};
        QTest::newRow("all rooms but one") << QList<int>{11, 13} << Items{{0, 11}, {0, 13}};
        QTest::newRow("an address and a room") << QList<int>{12, 21, 22} << Items{{2, 0}, {0, 12}};
    }
    void addingStoresTheCheckedTreeUnderATrimmedName() {
        QFETCH(QList<int>, rooms);
        QFETCH(Items, items);
        UiTestContext ui;
        Fixture f;
        BarWindow w(f.scope);
        // Without an active tenant the bar has nothing to work on and shows its waiting state.
        QCOMPARE(w.bar->showing(), EventsDrawerCommandBar::Showing::waiting);
        w.active.set(kTenant);
        QCOMPARE(w.bar->showing(), EventsDrawerCommandBar::Showing::bar);
        f.drawer().setOverlayMode(true);
        f.checkOnly(rooms);

        // Blanks are a cancel.
        f.bar().getActionByKey(K::addOverlay)->onPressed();
        w.answer("   ");
        // That nothing is sent cannot be waited for, so a wrongly sent command gets 50 ms to reach
        // the server before the check.
        QTest::qWait(50);
        QVERIFY(f.commands().isEmpty());

        f.bar().getActionByKey(K::addOverlay)->onPressed();
        w.answer("  Chor ");
        QTRY_COMPARE(f.overlays().size(), 2);
        const auto sent = f.commands();
        QCOMPARE(sent.size(), 1);
        QCOMPARE(sent[0].first, communicator::CRUD_ADD);
        QCOMPARE(sent[0].second.name(), std::string("Chor"));
        QCOMPARE(itemsOf(sent[0].second), items);

        const RoomOverlayModel added = f.overlays().last();
        // The id has to come from the store's answer; the new overlay was sent without one of its
        // own.
        QVERIFY(added.id != f.saeleId());
        QCOMPARE(f.dropdownSelection(), added.id);
        QCOMPARE(f.action(K::overlayDropdown).dropdownItems.last().label, QString("Chor"));
        QSet<int> shown(f.shownRooms().cbegin(), f.shownRooms().cend());
        // Compared as sets: the filter may list the rooms in the order of the items, where address
        // 2 comes before room 12, while the test names them in ascending order.
        QCOMPARE(shown, QSet<int>(rooms.cbegin(), rooms.cend()));
        for (int id : rooms)
            QVERIFY(f.checked(roomKey(id)));
        QVERIFY(f.value().showRoomOverlay); // still in overlay mode
    }

    // Goes through the outcomes of leaving overlay mode on one drawer: marks applied as a filter,
    // marks saved to the chosen overlay, and a save the server refuses. The parts build on each
    // other, so their order matters.
    void switchingOffAppliesOrSavesTheMarks() {
        Fixture f;
        // No overlay, nothing checked: an empty calendar.
        f.drawer().setOverlayMode(true);
        f.checkOnly({});
        f.drawer().setOverlayMode(false);
        QCOMPARE(f.value(), EventsDrawerState{});
        QVERIFY(f.shownRooms().isEmpty());
        QVERIFY(!f.main().state().value().showAllTenantAppointments);
        QVERIFY(f.main().state().value().appointments.isEmpty());

        // Every node checked still leaves out room 99, which has no node:
        // the filter is the checked rooms, not the whole tenant.
        f.drawer().setOverlayMode(true);
        f.tree().toggleCheckedAll(true);
        f.drawer().setOverlayMode(false);
        QVERIFY(!f.main().state().value().showAllTenantAppointments);
        QCOMPARE(f.shownRooms(), (QList<int>{11, 12, 13, 21, 22}));

        // With an overlay: saved under its name with the checked items,
        // while the save runs the tree and every action are disabled.
        f.drawer().setSelectedOverlay(f.saeleId());
        f.drawer().setOverlayMode(true);
        // The switch stays usable as the way out, while the dropdown is locked so that the marks
        // cannot end up in another overlay.
        QVERIFY(f.action(K::isOverlaySwitch).isEnabled);
        QVERIFY(!f.action(K::overlayDropdown).isEnabled);
        f.checkOnly({12, 13});
        // Must be set before the switch goes off, since that call sends the command at once.
        f.holdCommands = true;
        f.drawer().setOverlayMode(false);
        QVERIFY(f.value().isSavingOverlay);
        for (const SuperCommandbarAction& a : f.bar().actions())
            QVERIFY2(!a.isEnabled, qPrintable(QString::number(a.key.value())));
        f.drawer().setOverlayMode(true); // nothing while saving
        // Waits until the reply is really held; releasing earlier would release nothing. The flag
        // is cleared first so that later commands are answered directly.
        QVERIFY(f.server.waitForHeld(1));
        f.holdCommands = false;
        f.server.releaseHeld();
        QTRY_VERIFY(!f.value().isSavingOverlay);
        QCOMPARE(f.value(), EventsDrawerState{});
        const auto sent = f.commands();
        QCOMPARE(sent.last().first, communicator::CRUD_UPDATE);
        QCOMPARE(sent.last().second.name(), std::string("Säle"));
        // Two of the three rooms of address 1 are checked, so they are stored singly and the
        // earlier items are replaced, not added to.
        QCOMPARE(itemsOf(sent.last().second), (Items{{0, 12}, {0, 13}}));
        QCOMPARE(f.overlays().first().items.size(), 2);
        QCOMPARE(f.shownRooms(), (QList<int>{12, 13}));
        QVERIFY(f.action(K::isOverlaySwitch).isEnabled);
        QVERIFY(!f.action(K::isOverlaySwitch).toggleValue);

        // A refused save stays in overlay mode and says so once.
        QSignalSpy errors(&f.scope.read(errorBusProvider), &StateHolder::changed);
        f.drawer().setOverlayMode(true);
        f.refuseCommands = true;
        f.drawer().setOverlayMode(false);
        QTRY_VERIFY(!f.value().isSavingOverlay);
        QVERIFY(f.value().showRoomOverlay);
        QCOMPARE(errors.count(), 1);
        QCOMPARE(f.scope.read(errorBusProvider).state()->message,
                 QString("Das Overlay konnte nicht aktualisiert werden."));
        // The overlay keeps the two items of the last successful save.
        QCOMPARE(f.overlays().first().items.size(), 2);
        QVERIFY(f.action(K::isOverlaySwitch).isEnabled);
    }

    // Compares the two kinds of filter: an overlay lists its rooms, while entry 0 shows the whole
    // tenant, including what has no node in the tree.
    void theFirstEntryAndDeletingShowTheWholeTenant() {
        Fixture f;
        f.drawer().setSelectedOverlay(f.saeleId());
        // Address 2 as a subtree, room 11 alone; parents not recomputed.
        QCOMPARE(f.checkedKeys(), (QList<Key>{roomKey(11), addressKey(2), roomKey(21), roomKey(22)}));
        QCOMPARE(f.shownRooms(), (QList<int>{11, 21, 22}));

        f.drawer().setSelectedOverlay(0);
        QCOMPARE(f.checkedKeys().size(), 9);
        QVERIFY(f.main().state().value().showAllTenantAppointments);

        // An item whose node is gone changes no mark but still filters.
        RoomOverlayModel gone{
            .id = 500,
            .name = "Alt",
            .tenantId = kTenant,
            .items = {{.tenantId = kTenant, .adrId = 7}, {.tenantId = kTenant, .roomId = 12}}};
        f.scope.read(roomOverlayNotifierProvider, kTenant).addOverlay(gone);
        f.drawer().setSelectedOverlay(500);
        QCOMPARE(f.checkedKeys(), (QList<Key>{roomKey(12)}));
        // Room 99 belongs to address 7. The filter resolves items against the room list, not the
        // tree, so the room appears although neither it nor its address has a node.
        QCOMPARE(f.shownRooms(), (QList<int>{99, 12}));

        f.drawer().setSelectedOverlay(f.saeleId());
        f.drawer().deleteSelectedOverlay();
        QTRY_COMPARE(f.overlays().size(), 1);
        QCOMPARE(f.overlays().first().id, 500);
        // Deleting the chosen overlay falls back to entry 0, and with it to the fully checked
        // tree.
        QCOMPARE(f.dropdownSelection(), 0);
        QCOMPARE(f.checkedKeys().size(), 9);
        QVERIFY(f.main().state().value().showAllTenantAppointments);
        QCOMPARE(f.commands().last().first, communicator::CRUD_DELETE);
    }

    void actionsFollowSelectionModeAndLanguage() {
        Fixture f;
        // Collects just the visible actions that sit in the overflow menu, which leaves out the
        // switch and the dropdown.
        const auto visible = [&] {
            QList<K> out;
            for (const SuperCommandbarAction& a : f.bar().actions()) {
                if (a.isVisible && a.priority == CommandBarPriority::alwaysOverflow)
                    out.append(a.key.as<K>());
            }
            return out;
        };
        f.drawer().setSelectedOverlay(0);
        QCOMPARE(visible(), (QList<K>{K::addOverlay}));
        f.drawer().setSelectedOverlay(f.saeleId());
        QCOMPARE(visible(), (QList<K>{K::updateOverlay, K::deleteOverlay}));

        f.drawer().setOverlayMode(true);
        for (K key : {K::addOverlay, K::updateOverlay, K::deleteOverlay, K::overlayDropdown})
            QVERIFY(!f.action(key).isEnabled);
        QVERIFY(f.action(K::isOverlaySwitch).isEnabled);
        QVERIFY(f.action(K::isOverlaySwitch).toggleValue);

        // A new language: a new controller with the initial actions.
        EventsDrawerCommandBarController* before = &f.bar();
        f.scope.read(appLocaleProvider).set(AppLanguage::en);
        QVERIFY(&f.bar() != before);
        QCOMPARE(visible(), (QList<K>{K::addOverlay}));
        QCOMPARE(f.action(K::addOverlay).label, QString("Add"));
        QCOMPARE(f.action(K::overlayDropdown).dropdownItems.first().label, QString("Overlay"));
        QCOMPARE(f.dropdownSelection(), 0);
        QVERIFY(!f.action(K::isOverlaySwitch).toggleValue);
        QVERIFY(f.action(K::overlayDropdown).isEnabled);
    }

    // While the reply to an add is outstanding the switch is disabled, and a direct call to
    // setOverlayMode is ignored as well; once the answer is in, both work again.
    void anAwaitedAddHoldsTheSwitch() {
        Fixture f;
        f.checkOnly({21, 22});
        f.holdCommands = true;
        // The overlay goes out with id 0, in its items too, because the store has not given it
        // one. Rooms 21 and 22 make up address 2, so the tree yields that address.
        f.drawer().addOverlay(
            overlayOf(0, "Kirche", {}).copyWith(f.drawer().buildOverlayItemsFromCheckedTree(0)));
        QVERIFY(f.server.waitForHeld(1));
        QVERIFY(!f.action(K::isOverlaySwitch).isEnabled);
        f.drawer().setOverlayMode(true);
        QVERIFY(!f.value().showRoomOverlay);
        f.holdCommands = false;
        f.server.releaseHeld();
        QTRY_COMPARE(f.overlays().size(), 2);
        QVERIFY(f.action(K::isOverlaySwitch).isEnabled);
        QCOMPARE(f.value(), EventsDrawerState{});
        // The answer selects the new overlay, and its marks match what was checked before.
        QCOMPARE(f.dropdownSelection(), f.overlays().last().id);
        QCOMPARE(f.checkedKeys(), (QList<Key>{addressKey(2), roomKey(21), roomKey(22)}));
        f.drawer().setOverlayMode(true);
        QVERIFY(f.value().showRoomOverlay);
    }
};

ORV_TEST_MAIN(TestEventsDrawer)

} // namespace tst_events_drawer

#include "tst_events_drawer.moc"
