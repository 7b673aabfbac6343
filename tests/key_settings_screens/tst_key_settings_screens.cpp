/*
 * Tests the key settings panel and its configuration screen as real widgets over a local record
 * store that stands behind the gateway. The fixture signs a user in at a chosen level, seeds key
 * sets and open issues straight into the store, and shows the screen in a window. Tests then click
 * and type in the widgets and read back labels, tiles, bus messages and the commands that reached
 * the gateway. Records seeded after the screen is shown appear once the notifier has been
 * refreshed.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

#include "core/components/widgets/compact_switch.h"
#include "core/components/widgets/mode_switch.h"
#include "core/messages/app_message_bus.h"
#include "core/theme/ui/ui_context.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "key_management.pb.h"
#include "modules/key_management/presentation/settings/key_configuration_settings_screen.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "modules/key_management/presentation/widgets/key_configuration_dialog.h"
#include "modules/key_management/providers/key_management_drawer_notifier.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/session_fixture.h"
#include "wire/ticks.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;
using key_management::ProtoSchluessel;
using key_management::ProtoSchluesselausgabe;

namespace {

constexpr int kTenant = 3;

// Carol in tenant 3 at the given level over a gateway answering from the
// devserver's store, and a shown window for the screens.
struct Fixture {
    // The order of the members counts: ui needs life, and files needs store and dir. Members are
    // destroyed in reverse, so the window and the screens in it go before the scope they were
    // built on.
    SessionLife life;
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    RecordStore store;
    QTemporaryDir dir;
    FileTransfers files{store, dir.path()};
    QWidget window;

    explicit Fixture(int level = 2) {
        installCoreSample(store, files, {});
        installKeyManagementSample(store, files, {});
        store.serve(life.gateway);
        life.auth.server.setActionPermissions(moduleCatalogue());
        // Level 2 and above grants the codes 10 and 11, level 1 just 10. With 10 alone the screen
        // can be read, but its controls for changes are off.
        life.addUser("carol", 11, maskClaims({{kTenant, level >= 2 ? QList<int>{10, 11} : QList<int>{10}}}));
        life.seedTokensFor("carol");
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");
        window.resize(480, 900);
        (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
    }

    AppScope& scope() { return life.scope(); }
    KeyManagementDrawerNotifier& notifier() { return scope().read(keyManagementDrawerProvider, kTenant); }

    // Writes past the gateway, so no command is recorded and a shown screen does not learn of it
    // by itself. The defaults give an active set of five pieces without a hook; the id assigned by
    // the store comes back for seedOpen().
    qint64 seedKey(const std::string& number, int hook = 0, int active = 1, int pieces = 5) {
        ProtoSchluessel k;
        k.set_pfarrei_id(kTenant);
        k.set_schluessel_nummer(number);
        k.set_schluessel_haken(hook);
        k.set_schluessel_activ(active);
        k.set_schluessel_anzahl(pieces);
        return store.withRecords(
            [&](Records& r) { return r.insert(kTenant, "schluessel", k, "schluessel_id"); });
    }
    void seedOpen(qint64 keyId, int count) {
        for (int i = 0; i < count; ++i) {
            ProtoSchluesselausgabe d;
            d.set_pfarrei_id(kTenant);
            d.set_schluessel_id(int(keyId));
            d.set_schluesselausgabe_vorname("Anna");
            // An issue date and no return date: such a record counts as open as well as in the
            // total, so two of them give 2 offen and 2 total.
            d.set_schluesselausgabe_ausgabe(wire::epochMillisToTicks(1700000000000));
            store.withRecords([&](Records& r) {
                return r.insert(kTenant, "schluesselausgabe", d, "schluesselausgabe_id");
            });
        }
    }

    // The window owns the screen; the pointer returned is for looking at it. A failure ends the
    // run with qFatal, since QVERIFY cannot be used in a function that returns a value.
    KeyConfigurationSettingsScreen* showConfiguration() {
        auto* screen = new KeyConfigurationSettingsScreen(scope(), kTenant, &window);
        window.layout()->addWidget(screen);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window) ||
            !TestGateway::waitFor([&] { return notifier().state().hasValue(); }))
            qFatal("state did not load");
        QApplication::processEvents();
        return screen;
    }

    QStringList messages(AppMessageType type) {
        QStringList out;
        for (const AppMessage& m : scope().read(appMessageBusProvider).state()) {
            if (m.type == type)
                out << m.text;
        }
        return out;
    }
    AppDialog* dialog() const { return window.findChild<AppDialog*>(); }
    // Needs an open dialog, whose actions it searches; without one dialog() is null and must not
    // be used here. A text no button has gives null.
    QAbstractButton* dialogButton(const QString& text) const {
        for (QAbstractButton* b : dialog()->actions()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    int keyCommands() const {
        int n = 0;
        // Queries are recorded too, so the command is checked to be there before its action
        // counts.
        for (const RecordedRequest& r : life.gateway.requests())
            n += r.command && r.action() == communicator::KEY_COMMAND_SCHLUESSEL ? 1 : 0;
        return n;
    }
};

QStringList numbers(const KeyConfigurationSettingsScreen& screen) {
    QStringList out;
    for (const KeyConfigurationTile* t : screen.tiles())
        out.append(t->key().schluesselNummer);
    return out;
}

// Null for a set that is not shown, so tests wait for the expected numbers before they ask for a
// tile.
KeyConfigurationTile* tile(const KeyConfigurationSettingsScreen& screen, const QString& number) {
    for (KeyConfigurationTile* t : screen.tiles()) {
        if (t->key().schluesselNummer == number)
            return t;
    }
    return nullptr;
}

} // namespace

class TestKeySettingsScreens : public QObject {
    Q_OBJECT

private slots:
    // The panel starts on its list; a tab opens its screen under the tab's
    // title with a way back; back restores the list; close calls out.
    void panelNavigation() {
        Fixture f;
        int closed = 0;
        auto* panel = new KeyManagementSettingsPanel(
            f.scope(), kTenant, [&] { ++closed; }, &f.window);
        f.window.layout()->addWidget(panel);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Einstellungen"));
        QVERIFY(!panel->backButton()->isVisible());
        QVERIFY(panel->list()->isVisible());
        QCOMPARE(panel->list()->objectName(), QStringLiteral("settings-list"));
        QCOMPARE(panel->tabButtons().first()->text(), QStringLiteral("Konfiguration"));

        panel->tabButtons().first()->click();
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Konfiguration"));
        QVERIFY(panel->backButton()->isVisible());
        // Going back deletes the screen instead of hiding it; the QPointer turns null then and
        // proves it below.
        QPointer<QWidget> screen = panel->screen();
        QVERIFY(qobject_cast<KeyConfigurationSettingsScreen*>(screen));
        QVERIFY(screen->isVisible());
        QVERIFY(!panel->list()->isVisible());

        panel->backButton()->click();
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Einstellungen"));
        QVERIFY(!panel->backButton()->isVisible());
        QVERIFY(panel->list()->isVisible());
        QVERIFY(!screen);
        QCOMPARE(closed, 0);
        panel->closeButton()->click();
        QCOMPARE(closed, 1);
    }

    // Counters over all sets, whatever the mode and search; the empty
    // texts of each case; the search by number, description, hook and
    // remark; the number order by code units.
    void configurationListAndSearch() {
        Fixture f;
        KeyConfigurationSettingsScreen* screen = f.showConfiguration();
        QCOMPARE(screen->counters(), (QList<int>{0, 0, 0}));
        QVERIFY(screen->emptyText()->isVisible());
        QCOMPARE(screen->emptyText()->text(), QStringLiteral("Keine aktiven Schlüssel vorhanden."));
        f.notifier().setActiveDataViewMode(ActiveDataViewMode::allData);
        QTRY_COMPARE(screen->emptyText()->text(), QStringLiteral("Keine Schlüssel vorhanden."));
        f.notifier().setActiveDataViewMode(ActiveDataViewMode::activeOnly);

        // By code units 1, 9, A and a rise in this order, so 10 stands before 9 and A before a. Z
        // is inactive and missing from the list, yet the counters give five in all, four active
        // and one not.
        for (const char* n : {"a", "A", "9"})
            f.seedKey(n, 4);
        f.seedKey("10", 0);
        f.seedKey("Z", 0, 0);
        f.notifier().refresh();
        QTRY_COMPARE(numbers(*screen), (QStringList{"10", "9", "A", "a"}));
        QCOMPARE(screen->counters(), (QList<int>{5, 4, 1}));
        QVERIFY(!screen->emptyText()->isVisible());
        // The hook gets a pill when it is not 0: 9 hangs on hook 4 and shows four pills, 10 has
        // none and shows three.
        QCOMPARE(tile(*screen, "9")->pills(), (QStringList{"5 Stück", "0 offen", "0 total", "Haken 4"}));
        QCOMPARE(tile(*screen, "10")->pills().size(), 3);

        // The blanks are trimmed before the search. 0 then finds 10; once all sets are shown it
        // also finds Z, by its hook 0, while a, A and 9 on hook 4 stay out.
        screen->searchField()->setText(QStringLiteral(" 0 "));
        QCOMPARE(numbers(*screen), (QStringList{"10"}));
        screen->modeSwitch()->findChild<SwitchButton*>()->click();
        QTRY_COMPARE(numbers(*screen), (QStringList{"10", "Z"}));
        screen->searchField()->setText(QStringLiteral("nirgends"));
        QVERIFY(screen->tiles().isEmpty());
        QCOMPARE(screen->emptyText()->text(), QStringLiteral("Keine Treffer"));
        QCOMPARE(screen->counters(), (QList<int>{5, 4, 1}));
    }

    // The guards: a set with keys out cannot be switched off or deleted
    // (no question asked); an edit asks for at least the open count; a
    // refused add reports the server's text.
    void configurationGuards() {
        Fixture f;
        const qint64 lent = f.seedKey("L", 0, 1, 5);
        f.seedOpen(lent, 2);
        f.seedKey("F");
        KeyConfigurationSettingsScreen* screen = f.showConfiguration();
        QTRY_COMPARE(numbers(*screen), (QStringList{"F", "L"}));
        QVERIFY(!tile(*screen, "L")->activeSwitch()->isEnabled());
        QVERIFY(tile(*screen, "F")->activeSwitch()->isEnabled());
        QCOMPARE(tile(*screen, "L")->pills().mid(1, 2), (QStringList{"2 offen", "2 total"}));

        tile(*screen, "L")->deleteButton()->click();
        QCOMPARE(f.messages(AppMessageType::error),
                 QStringList{"Schlüssel mit offenen Ausgaben können nicht gelöscht werden."});
        QVERIFY(!f.dialog());

        tile(*screen, "L")->editButton()->click();
        QTRY_VERIFY(f.dialog());
        auto* body = f.dialog()->findChild<KeyConfigurationDialog*>();
        QVERIFY(body);
        // With two keys out, 2 is the lowest amount accepted; a result with a value is the
        // refusal's text.
        QVERIFY(body->validateAmount(QStringLiteral("1")).has_value());
        QVERIFY(!body->validateAmount(QStringLiteral("2")).has_value());
        QVERIFY(body->activeSwitch() && !body->activeSwitch()->isEnabled());
        f.dialog()->reject();
        QTRY_VERIFY(!f.dialog());

        // Switching the free set off is sent once and reported.
        tile(*screen, "F")->activeSwitch()->click();
        QTRY_COMPARE(f.messages(AppMessageType::success), QStringList{"Schlüssel deaktiviert."});
        QCOMPARE(f.keyCommands(), 1);

        // Replaces the store's answer for this command from here on; the switch above needed the
        // real one to succeed.
        f.store.onCommand(communicator::KEY_COMMAND_SCHLUESSEL, [](Records&, const StoreCall&) {
            return StoreAnswer::error(communicator::DATA_NOT_FOUND, "Nummer vergeben");
        });
        screen->newButton()->click();
        QTRY_VERIFY(f.dialog());
        body = f.dialog()->findChild<KeyConfigurationDialog*>();
        body->numberEdit()->setText(QStringLiteral("N"));
        body->amountEdit()->setText(QStringLiteral("3"));
        f.dialogButton(QStringLiteral("Speichern"))->click();
        // Saving runs on after the click: until the answer is in, the screen is busy and takes no
        // further new set.
        QTRY_VERIFY(screen->isBusy());
        QVERIFY(!screen->newButton()->isEnabled());
        // The first of the two errors is the refused deletion from above, so the new one is at
        // index 1.
        QTRY_COMPARE(f.messages(AppMessageType::error).size(), 2);
        QVERIFY(f.messages(AppMessageType::error)[1].startsWith(QStringLiteral("Fehler beim Speichern: ")));
        QVERIFY(f.messages(AppMessageType::error)[1].endsWith(QStringLiteral("Nummer vergeben")));
        QVERIFY(screen->newButton()->isEnabled());
    }

    // Read access: nothing on the screen changes a set.
    void readLevelDisablesChanges() {
        Fixture f(1);
        f.seedKey("F");
        KeyConfigurationSettingsScreen* screen = f.showConfiguration();
        QTRY_COMPARE(numbers(*screen), QStringList{"F"});
        QVERIFY(!screen->newButton()->isEnabled());
        KeyConfigurationTile* t = tile(*screen, "F");
        // F has no keys out, and at level 2 its switch is on offer; here the level alone disables
        // it.
        QVERIFY(!t->activeSwitch()->isEnabled());
        QVERIFY(!t->editButton()->isEnabled());
        QVERIFY(!t->deleteButton()->isEnabled());
    }
};

QTEST_MAIN(TestKeySettingsScreens)
#include "tst_key_settings_screens.moc"
