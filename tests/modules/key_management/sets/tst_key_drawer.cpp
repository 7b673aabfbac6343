/*
 * Drives the key management drawer and its two command bars through real clicks and checks what
 * reaches the screen, the notifier state and the server. Test records go into an in-process record
 * store that answers the gateway, so a click travels through dialog or menu to a recorded request
 * and back into the listed rows. Records are seeded first, then the window is shown, and only then
 * may state, rows or menus be read. Waiting checks (QTRY_) mark the points where an answer
 * arrives; the plain checks after them rely on that state being settled.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QToolButton>

#include "core/components/widgets/mode_switch.h"
#include "core/components/widgets/switch_button.h"
#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/theme/ui/ui_context.h"
#include "core/widgets/elided_label.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "key_management.pb.h"
#include "modules/key_management/presentation/widgets/key_configuration_dialog.h"
#include "modules/key_management/presentation/widgets/key_management_command_bars.h"
#include "modules/key_management/presentation/widgets/key_management_drawer.h"
#include "modules/key_management/state/key_management_command_bars.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "shared/controls/command_bar/widgets/command_bar_button.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/controls/command_bar/widgets/super_commandbar_item.h"
#include "shared/controls/context_menu/widgets/super_context_menu_popup.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/open_dialogs.h"
#include "support/session_fixture.h"
#include "support/test_main.h"
#include "wire/ticks.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_drawer {
using key_management::ProtoSchluessel;
using key_management::ProtoSchluesselausgabe;
using Key = KeyManagementCommandKey;

namespace {

// Record store names for the sets and their distributions; the seeding helpers insert under them.
const std::string kKeys = "schluessel";
const std::string kDistributions = "schluesselausgabe";

// Carol signed in with key management in tenants 3 (active) and 7, at the
// given level, over a gateway answering from the devserver's record store;
// the drawer and both bars in one window.
struct Fixture {
    // Declaration order matters: ui takes life.root, and files takes store and dir. Destruction
    // runs backwards, so the window and the widgets in it go before the session whose scope they
    // were built with.
    SessionLife life;
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    RecordStore store;
    QTemporaryDir dir;
    FileTransfers files{store, dir.path()};
    QWidget window;
    // Null until show() creates them; the window then owns them through its layout. Helpers that
    // reach through these pointers, such as rowOf(), listed() and drawerItem(), therefore need
    // show() first.
    KeyManagementDrawer* drawer = nullptr;
    KeyManagementDrawerCommandBar* drawerBar = nullptr;
    KeyManagementMainCommandBar* mainBar = nullptr;

    // Level 2 grants bits 10 and 11, level 1 only bit 10, the same in both tenants. A failed
    // sign-in ends the run with qFatal, because a QVERIFY here would only leave the constructor
    // and let the test go on without a session.
    explicit Fixture(int level = 2) {
        installCoreSample(store, files, {});
        installKeyManagementSample(store, files, {});
        store.serve(life.gateway);
        life.auth.server.setActionPermissions(moduleCatalogue());
        const QList<int> bits = level >= 2 ? QList<int>{10, 11} : QList<int>{10};
        life.addUser("carol", 11, maskClaims({{3, bits}, {7, bits}}));
        life.seedTokensFor("carol");
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");
    }

    AppScope& scope() { return life.scope(); }

    // Returns the id given by the store, which seedOpen() needs to attach distributions. Passing 0
    // for active makes an inactive set.
    qint64 seedKey(int tenant, const std::string& number, int pieces = 5, int active = 1) {
        ProtoSchluessel k;
        k.set_pfarrei_id(tenant);
        k.set_schluessel_nummer(number);
        k.set_schluessel_activ(active);
        k.set_schluessel_anzahl(pieces);
        return store.withRecords([&](Records& r) { return r.insert(tenant, kKeys, k, "schluessel_id"); });
    }
    // Adds count distributions, each taking one piece of the set. The return field is left unset
    // and reads as 0, which is what makes them open.
    void seedOpen(int tenant, qint64 keyId, int count = 1) {
        for (int i = 0; i < count; ++i) {
            ProtoSchluesselausgabe d;
            d.set_pfarrei_id(tenant);
            d.set_schluessel_id(int(keyId));
            d.set_schluesselausgabe_vorname("Anna");
            // A fixed instant, so that runs do not depend on the clock; it is given in epoch
            // milliseconds and stored in ticks.
            d.set_schluesselausgabe_ausgabe(wire::epochMillisToTicks(1700000000000));
            store.withRecords(
                [&](Records& r) { return r.insert(tenant, kDistributions, d, "schluesselausgabe_id"); });
        }
    }

    // Shows the drawer and the bars; returns once tenant 3's sets are listed.
    void show() {
        auto* column = new QVBoxLayout(&window);
        drawerBar = new KeyManagementDrawerCommandBar(scope());
        drawer = new KeyManagementDrawer(scope());
        mainBar = new KeyManagementMainCommandBar(scope());
        column->addWidget(drawerBar);
        column->addWidget(mainBar);
        column->addWidget(drawer, 1);
        window.resize(900, 900);
        window.show();
        // state() unwraps the loaded value, so no test may go on before there is one. Only tenant
        // 3 is waited for here.
        if (!TestGateway::waitFor([&] { return notifier(3).state().hasValue(); }))
            qFatal("drawer did not load");
    }

    // One notifier per tenant: selection, view mode and keys of tenant 3 are separate from those
    // of tenant 7.
    KeyManagementDrawerNotifier& notifier(int tenant) {
        return scope().read(keyManagementDrawerProvider, tenant);
    }
    // Requires that the tenant has finished loading. For a tenant other than 3 the caller has to
    // wait first, as the last test does by waiting for "S" to be listed.
    const KeyManagementDrawerState& state(int tenant = 3) { return notifier(tenant).state().value(); }
    // Searches the notifier's keys, not the drawer's rows, so it also finds an inactive set that
    // the list hides. Mind the empty result for an unknown number: handed to selectKey(), it
    // clears the selection.
    std::optional<KeyModel> keyNumbered(const QString& number, int tenant = 3) {
        for (const KeyModel& k : state(tenant).keys) {
            if (k.schluesselNummer == number)
                return k;
        }
        return std::nullopt;
    }
    // Position among the rows shown at this moment, or -1 if the set is hidden or absent. Look it
    // up again after each change, since adding, deleting or switching the view mode shifts the
    // rows.
    int rowOf(const QString& number) const {
        const auto& rows = drawer->model().rows();
        for (int i = 0; i < rows.size(); ++i) {
            if (rows[i].key.schluesselNummer == number)
                return i;
        }
        return -1;
    }
    QStringList listed() const {
        QStringList out;
        for (const KeyDrawerRow& r : drawer->model().rows())
            out << r.key.schluesselNummer;
        return out;
    }
    // The row decides which set the menu is for; the point only places the popup and is the same
    // for every row. The set must be listed at the time of the call.
    SuperContextMenuPopup* menu(const QString& number) {
        return drawer->openTileMenu(rowOf(number), drawer->mapToGlobal(QPointF(40, 60)));
    }
    // Finds an entry by its visible label, so the text must match the current language. Null if
    // there is none.
    static SuperContextMenuEntry* entry(SuperContextMenuPopup* popup, const QString& label) {
        for (SuperContextMenuEntry* e : popup->entries()) {
            if (e->look().label == label)
                return e;
        }
        return nullptr;
    }
    QPushButton* dialogButton(const QString& text) const { return openDialogButton(&window, text); }
    // Null when no dialog is open, which is how the tests wait for one to close.
    AppDialog* dialog() const { return window.findChild<AppDialog*>(); }
    // Texts of one type in the order the bus holds them. Earlier notices still count, so a second
    // error is expected as size 2 and read at index 1.
    QStringList messages(AppMessageType type) {
        QStringList out;
        for (const AppMessage& m : scope().read(appMessageBusProvider).state()) {
            if (m.type == type)
                out << m.text;
        }
        return out;
    }
    // Requests since the fixture was built that change a set; loading and other traffic is
    // filtered out. Refused commands are included, because the gateway records the request
    // whatever the answer is.
    std::vector<RecordedRequest> keyCommands() const {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : life.gateway.requests()) {
            if (r.action() == communicator::KEY_COMMAND_SCHLUESSEL)
                out.push_back(r);
        }
        return out;
    }
    // Can be null while the bar is still being built, so tests wait for both the item and its
    // button. The same key addKey means a new set in this bar but a new distribution in the main
    // bar.
    SuperCommandbarItem* drawerItem() const { return drawerBar->bar()->item(Key::addKey); }
    std::optional<SuperCommandbarAction> mainAction(Key key) {
        return scope().read(keyManagementMainCommandBarControllerProvider).getActionByKey(key);
    }
};

} // namespace

// QtTest runs each private slot as its own test, and each builds a fresh Fixture, so no records,
// messages or selection carry over. Q_OBJECT in a source file is why the moc output is included at
// the end.
class TestKeyDrawer : public QObject {
    Q_OBJECT

private slots:
    // The tenant's sets in number order with free over total; the
    // selected inactive set stays hidden in activeOnly; collapsing leaves
    // the header; a click on the header clears the selection.
    void listsTheActiveTenantsSets() {
        Fixture f;
        const qint64 nine = f.seedKey(3, "9", 5);
        f.seedOpen(3, nine, 2);
        // Together with "9" these pin the order as plain character order: "10" comes before "9"
        // because '1' sorts before '9', and capitals come before small letters.
        for (const char* n : {"10", "A", "a"})
            f.seedKey(3, n);
        f.seedKey(3, "Z", 2, 0);
        f.seedKey(7, "elsewhere");
        f.show();
        QTRY_COMPARE(f.listed(), (QStringList{"10", "9", "A", "a"}));
        // Row 1 is set "9": 5 pieces less 2 open distributions leaves 3 free.
        QCOMPARE(f.drawer->model().rows()[1].countText(), QStringLiteral("3 / 5"));

        // Selected through the notifier, since a hidden set has no tile to click.
        f.notifier(3).selectKey(f.keyNumbered("Z"));
        QTRY_VERIFY(f.state().selectedKey.has_value());
        QCOMPARE(f.listed(), (QStringList{"10", "9", "A", "a"}));
        // One click turns activeOnly into allData. "Z" then appears between "A" and "a", at row 3,
        // struck through as inactive and still selected.
        f.mainBar->modeSwitch()->switchButton()->click();
        QTRY_COMPARE(f.state().activeDataViewMode, ActiveDataViewMode::allData);
        QTRY_COMPARE(f.listed(), (QStringList{"10", "9", "A", "Z", "a"}));
        QVERIFY(f.drawer->model().rows()[3].struckThrough);
        QVERIFY(f.drawer->model().rows()[3].selected);

        QTest::mouseClick(f.drawer->header(), Qt::LeftButton, {},
                          QPoint(f.drawer->header()->width() - 20, 16));
        QTRY_VERIFY(!f.state().selectedKey.has_value());

        // Collapsed, the header stays where it was, at the drawer's top.
        const auto headerTop = [&] { return f.drawer->header()->mapTo(f.drawer, QPoint(0, 0)); };
        const QPoint top = headerTop();
        QCOMPARE(top.y(), 0);
        QTest::mouseClick(f.drawer->collapseButton(), Qt::LeftButton);
        QVERIFY(!f.drawer->list()->isVisible());
        QVERIFY(f.drawer->header()->isVisible());
        // A fixed wait, because a retrying comparison would pass at once: the header is at the
        // expected place before the layout has run.
        QTest::qWait(50); // the layout answers the list's hiding later
        QCOMPARE(headerTop(), top);
        QCOMPARE(f.drawer->collapseButton()->toolTip(), QStringLiteral("Aufklappen"));
        f.drawer->collapseButton()->click();
        QVERIFY(f.drawer->list()->isVisible());

        // A click on a tile selects its set.
        const QRect tile = f.drawer->list()->visualRect(f.drawer->model().index(f.rowOf("A")));
        // visualRect() is in viewport coordinates, so the click has to go to the viewport and not
        // to the list itself.
        QTest::mouseClick(f.drawer->list()->viewport(), Qt::LeftButton, {}, tile.topLeft() + QPoint(20, 10));
        QTRY_COMPARE(f.state().selectedKey->schluesselNummer, QStringLiteral("A"));
    }

    // A set with an open distribution can be neither deactivated nor
    // deleted; another is deleted only after its confirmation.
    void tileMenuDeleteAndDeactivate() {
        Fixture f;
        const qint64 lent = f.seedKey(3, "L");
        f.seedOpen(3, lent);
        f.seedKey(3, "F");
        f.show();
        QTRY_COMPARE(f.listed(), (QStringList{"F", "L"}));

        // "Neue Ausgabe" selects the set and starts an open draft for it.
        Fixture::entry(f.menu("F"), "Neue Ausgabe")->click();
        // The draft belongs to "F" and has a return value of 0, the same mark by which a stored
        // distribution counts as open.
        QTRY_VERIFY(f.state().isDraftNewDistribution);
        QCOMPARE(f.state().selectedKey->schluesselNummer, QStringLiteral("F"));
        QCOMPARE(f.state().selectedDistribution->schluesselId, f.keyNumbered("F")->schluesselId);
        QCOMPARE(f.state().selectedDistribution->schluesselausgabeZurueck, 0);

        SuperContextMenuPopup* popup = f.menu("L");
        QVERIFY(popup);
        // The two refusals differ: deactivating is greyed out, while deleting stays clickable and
        // answers with a warning in place of the confirmation dialog.
        QVERIFY(!Fixture::entry(popup, "Deaktivieren")->isEnabled());
        Fixture::entry(popup, "Löschen")->click();
        QTRY_COMPARE(f.messages(AppMessageType::warning),
                     QStringList{"Schlüssel mit offenen Ausgaben können nicht gelöscht werden."});
        QVERIFY(!f.dialog());

        // Cancels first, then confirms, on the same set. The cancelled round must leave both sets
        // listed and no command sent, which also proves that the refused delete of "L" never
        // reached the server.
        for (const bool confirm : {false, true}) {
            popup = f.menu("F");
            QVERIFY(Fixture::entry(popup, "Deaktivieren")->isEnabled());
            Fixture::entry(popup, "Löschen")->click();
            QTRY_VERIFY(f.dialog());
            QCOMPARE(f.dialog()->titleLabel()->text(), QStringLiteral("Schlüsselsatz löschen"));
            bool named = false;
            for (QLabel* l : f.dialog()->findChildren<QLabel*>())
                named |= l->text() == QStringLiteral("Möchten Sie den Schlüsselsatz \"F\" wirklich löschen?");
            QVERIFY(named);
            f.dialogButton(confirm ? "Löschen" : "Abbrechen")->click();
            QTRY_VERIFY(!f.dialog());
            if (!confirm) {
                QVERIFY(f.keyCommands().empty());
                QCOMPARE(f.listed(), (QStringList{"F", "L"}));
            }
        }
        QTRY_COMPARE(f.listed(), QStringList{"L"});
        // Exactly one command over the whole test, the confirmed delete.
        QCOMPARE(f.keyCommands().size(), size_t(1));
        QCOMPARE(f.keyCommands()[0].command->operation(), communicator::CRUD_DELETE);
    }

    // The drawer bar's new set goes to the server with id 0 and the stored
    // set is selected; an amount below the open distributions is refused
    // in the dialog; a refused change is an error notice.
    void addEditAndRefusal() {
        Fixture f;
        // 4 pieces with 2 open, so 2 is the lowest amount the dialog may accept for this set.
        const qint64 lent = f.seedKey(3, "L", 4);
        f.seedOpen(3, lent, 2);
        f.show();
        QTRY_VERIFY(f.drawerItem() && f.drawerItem()->button());
        QVERIFY(f.drawerItem()->button()->isEnabled());
        f.drawerItem()->button()->click();
        QTRY_VERIFY(f.window.findChild<KeyConfigurationDialog*>());
        f.window.findChild<KeyConfigurationDialog*>()->numberEdit()->setText(QStringLiteral("N-1"));
        f.dialogButton("Speichern")->click();
        // Nothing was selected before, so a selection appearing shows that the stored set has come
        // back from the server.
        QTRY_VERIFY(f.state().selectedKey.has_value());
        QCOMPARE(f.keyCommands().size(), size_t(1));
        ProtoSchluessel sent;
        // The payload is a packed message; unpacking fails if the dialog sent any other type.
        QVERIFY(f.keyCommands()[0].command->data().UnpackTo(&sent));
        QCOMPARE(f.keyCommands()[0].command->operation(), communicator::CRUD_ADD);
        QCOMPARE(sent.schluessel_id(), 0);
        QCOMPARE(f.state().selectedKey->schluesselNummer, QStringLiteral("N-1"));
        QVERIFY(f.state().selectedKey->schluesselId > 0);
        QCOMPARE(f.state().selectedKey->schluesselId, f.keyNumbered("N-1")->schluesselId);
        QTRY_VERIFY(!f.dialog());

        SuperContextMenuPopup* popup = f.menu("L");
        Fixture::entry(popup, "Bearbeiten")->click();
        QTRY_VERIFY(f.window.findChild<KeyConfigurationDialog*>());
        auto* body = f.window.findChild<KeyConfigurationDialog*>();
        body->amountEdit()->setText(QStringLiteral("1"));
        f.dialogButton("Speichern")->click();
        // The check happens in the dialog during the click, hence no waiting. 1 is below the 2
        // open distributions; the dialog stays open, so it has to be cancelled, and the command
        // count stays at 1.
        QCOMPARE(body->amountError()->text(), QStringLiteral("Bitte mindestens 2 eingeben"));
        f.dialogButton("Abbrechen")->click();
        QTRY_VERIFY(!f.dialog());
        QCOMPARE(f.keyCommands().size(), size_t(1));

        // The server refuses every change of a set from now on.
        f.store.onCommand(communicator::KEY_COMMAND_SCHLUESSEL, [](Records&, const StoreCall&) {
            return StoreAnswer::error(communicator::SYSTEM_INTERNAL_ERROR, "gesperrt");
        });
        Fixture::entry(f.menu("L"), "Bearbeiten")->click();
        QTRY_VERIFY(f.window.findChild<KeyConfigurationDialog*>());
        // 6 is above the minimum of 2, so the dialog lets it through and the refusal comes from
        // the server.
        f.window.findChild<KeyConfigurationDialog*>()->amountEdit()->setText(QStringLiteral("6"));
        f.dialogButton("Speichern")->click();
        QTRY_COMPARE(f.messages(AppMessageType::error).size(), 1);
        QVERIFY(f.messages(AppMessageType::error)[0].startsWith("Fehler beim Speichern: "));
        QVERIFY(f.messages(AppMessageType::error)[0].endsWith("gesperrt"));
        // A refused change must not show up locally: the amount is still 4. The two commands are
        // the earlier add and this refused edit.
        QCOMPARE(f.keyNumbered("L")->schluesselAnzahl, 4);
        QCOMPARE(f.keyCommands().size(), size_t(2));

        // "N-1" has no open distributions, so the entry is enabled and the server's refusal is
        // reached. This path reports with a different prefix than saving does, and the set stays
        // active.
        Fixture::entry(f.menu("N-1"), "Deaktivieren")->click();
        QTRY_COMPARE(f.messages(AppMessageType::error).size(), 2);
        QVERIFY(f.messages(AppMessageType::error)[1].startsWith("Fehler beim Aktualisieren: "));
        QVERIFY(f.keyNumbered("N-1")->isActive());
    }

    // Read-only users see every changing action disabled.
    void readLevelDisablesChanges() {
        Fixture f(1);
        f.seedKey(3, "R");
        f.show();
        QTRY_COMPARE(f.listed(), QStringList{"R"});
        // Wait for the button first; the check that it is disabled needs one to exist.
        QTRY_VERIFY(f.drawerItem() && f.drawerItem()->button());
        QVERIFY(!f.drawerItem()->button()->isEnabled());
        SuperContextMenuPopup* popup = f.menu("R");
        QVERIFY(popup);
        // Covers every entry of the menu, and the label in the failure text tells which one was
        // enabled.
        for (SuperContextMenuEntry* e : popup->entries())
            QVERIFY2(!e->isEnabled(), qPrintable(e->look().label));
    }

    // "Neue Ausgabe" and the export label follow the selection; after a
    // language switch the labels are English and the new drawer bar still
    // opens the dialog; after a tenant switch the action follows the new
    // tenant.
    void mainBarFollowsSelectionLanguageAndTenant() {
        Fixture f;
        f.seedKey(3, "D");
        f.seedKey(7, "S");
        f.show();
        QTRY_COMPARE(f.listed(), QStringList{"D"});
        QTRY_COMPARE(f.mainAction(Key::exportKeys)->label, QStringLiteral("Schlüssel exportieren"));
        QCOMPARE(f.mainAction(Key::addKey)->label, QStringLiteral("Neue Ausgabe"));
        QCOMPARE(f.mainAction(Key::settings)->label, QStringLiteral("Einstellungen"));
        // Without a selected set there is nothing to issue a distribution for.
        QVERIFY(!f.mainAction(Key::addKey)->isEnabled);

        f.notifier(3).selectKey(f.keyNumbered("D"));
        QTRY_VERIFY(f.mainAction(Key::addKey)->isEnabled);
        QTRY_COMPARE(f.mainAction(Key::exportKeys)->label, QStringLiteral("Ausgabe exportieren"));

        f.scope().read(appLocaleProvider).set(AppLanguage::en);
        QTRY_COMPARE(f.mainAction(Key::exportKeys)->label, QStringLiteral("Export distribution"));
        QCOMPARE(f.mainAction(Key::addKey)->label, QStringLiteral("New distribution"));
        // The item is fetched anew after the language switch and not kept from before, as the bar
        // may have rebuilt its buttons.
        QTRY_VERIFY(f.drawerItem() && f.drawerItem()->button());
        QCOMPARE(f.drawerItem()->action().label, QStringLiteral("New key set"));
        f.drawerItem()->button()->click();
        QTRY_VERIFY(f.window.findChild<KeyConfigurationDialog*>());
        // Either language is accepted for the cancel button; this test is about the dialog
        // opening, not about its labels.
        QPushButton* cancel =
            f.dialogButton("Cancel") ? f.dialogButton("Cancel") : f.dialogButton("Abbrechen");
        QVERIFY(cancel);
        cancel->click();
        QTRY_VERIFY(!f.dialog());

        f.life.session().setActiveTenant(7);
        QTRY_COMPARE(f.listed(), QStringList{"S"});
        // "D" was selected in tenant 3, but the action now looks at tenant 7, where nothing is
        // selected.
        QTRY_VERIFY(!f.mainAction(Key::addKey)->isEnabled);
        // Tenant 3 is cleared first, so that only the selection in tenant 7 can enable the action.
        f.notifier(3).selectKey(std::nullopt);
        f.notifier(7).selectKey(f.keyNumbered("S", 7));
        QTRY_VERIFY(f.mainAction(Key::addKey)->isEnabled);
        // The reverse case: a selection in the inactive tenant alone must leave the action
        // disabled.
        f.notifier(3).selectKey(f.keyNumbered("D"));
        f.notifier(7).selectKey(std::nullopt);
        QTRY_VERIFY(!f.mainAction(Key::addKey)->isEnabled);
    }
};

ORV_TEST_MAIN(TestKeyDrawer)

} // namespace tst_key_drawer

#include "tst_key_drawer.moc"
