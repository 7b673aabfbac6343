/*
 * Drives the key management's settings screens through their real widgets and checks what the user
 * sees and what reaches the server. Each test builds its own Fixture, seeds the devserver's record
 * store, shows a screen in the fixture's window and then clicks and types in it. Requests pass
 * through the gateway to the store's handlers, which a test can replace to refuse or hold back an
 * answer. Answers arrive through the event loop, so results are awaited with the QTRY macros
 * before dependent checks run. Records must be seeded before the load that is to show them, or be
 * followed by a refresh.
 */
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>

#include <QCheckBox>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

#include "core.pb.h"
#include "core/components/widgets/compact_switch.h"
#include "core/components/widgets/mode_switch.h"
#include "core/components/widgets/notice_bar.h"
#include "core/messages/app_message_bus.h"
#include "core/theme/ui/ui_context.h"
#include "core/widgets/elided_label.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "key_management.pb.h"
#include "modules/key_management/presentation/settings/export_template_screen.h"
#include "modules/key_management/presentation/settings/key_configuration_settings_screen.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "modules/key_management/presentation/settings/txt_options_settings_screen.h"
#include "modules/key_management/presentation/widgets/key_configuration_dialog.h"
#include "modules/key_management/presentation/widgets/txt_configuration_dialog.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "modules/key_management/state/key_txt_options_notifier.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "support/failed_loads.h"
#include "support/open_dialogs.h"
#include "support/session_fixture.h"
#include "support/test_main.h"
#include "wire/any_codec.h"
#include "wire/ticks.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_settings_screens {
using key_management::ProtoSchluessel;
using key_management::ProtoSchluesselausgabe;

namespace {

// The tenant that records are seeded under and screens are opened for. Carol's claims name the
// same number, so her rights apply to these screens.
constexpr int kTenant = 3;

// Picks path in the real file dialog the screen opens.
void pickFile(ExportTemplateScreen* screen, const QString& path) {
    // The click has to return with the dialog merely opened. A dialog run in a nested event loop
    // would keep this function from reaching the selection below.
    screen->pickButton()->click();
    // By default a failing QTRY_VERIFY returns from this helper only; the calling test goes on
    // with its next statement.
    QTRY_VERIFY(openFileDialog());
    QFileDialog* dialog = openFileDialog();
    // The directory comes first because selectFile gets the bare file name, which is resolved
    // against the dialog's current directory.
    dialog->setDirectory(QFileInfo(path).absolutePath());
    dialog->selectFile(QFileInfo(path).fileName());
    // accept() is protected in QFileDialog but public in QDialog. The call is virtual, so the file
    // dialog's own accept still runs through the cast.
    static_cast<QDialog*>(dialog)->accept();
    // Waits until the dialog is gone, so that a second pickFile cannot find this one instead of
    // its own.
    QTRY_VERIFY(!openFileDialog());
}

// Carol in tenant 3 at the given level over a gateway answering from the
// devserver's store, and a shown window for the screens.
struct Fixture {
    // Stands first because ui is built from its root. Members are destroyed in reverse order, so
    // the window and the screens it owns go before the store and the session they work with.
    SessionLife life;
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    RecordStore store;
    QTemporaryDir dir;
    // Built from store and dir, so both must be declared above it.
    FileTransfers files{store, dir.path()};
    QWidget window;

    // Level 2 or more puts 10 and 11 into the claims for kTenant, a lower level only 10.
    // readLevelDisablesChanges passes 1 and finds the changing controls disabled.
    explicit Fixture(int level = 2) {
        installCoreSample(store, files, {});
        installKeyManagementSample(store, files, {});
        // The sample handlers are installed before this line, so the store already has them when
        // it starts answering the gateway. Tests replace single handlers afterwards.
        store.serve(life.gateway);
        life.auth.server.setActionPermissions(moduleCatalogue());
        life.addUser("carol", 11, maskClaims({{kTenant, level >= 2 ? QList<int>{10, 11} : QList<int>{10}}}));
        life.seedTokensFor("carol");
        // Without a session no screen check would mean anything, so qFatal ends the whole program
        // here and not just one test.
        if (!life.settled() || !life.session().state().hasValue())
            qFatal("no session");
        window.resize(480, 900);
        (new QVBoxLayout(&window))->setContentsMargins(0, 0, 0, 0);
    }

    AppScope& scope() { return life.scope(); }
    // The same holder the configuration screen listens to: a refresh or a change of mode made
    // through it shows up on the screen.
    KeyManagementDrawerNotifier& notifier() { return scope().read(keyManagementDrawerProvider, kTenant); }

    // Writes the set straight into the records, past the gateway, and returns its new id. A test
    // that seeds after the list has loaded calls refresh() to have it shown.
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
    // The distributions get no return time and therefore count as open: seedOpen(id, 2) makes the
    // tile show "2 offen" and "2 total".
    void seedOpen(qint64 keyId, int count) {
        for (int i = 0; i < count; ++i) {
            ProtoSchluesselausgabe d;
            d.set_pfarrei_id(kTenant);
            d.set_schluessel_id(int(keyId));
            d.set_schluesselausgabe_vorname("Anna");
            d.set_schluesselausgabe_ausgabe(wire::epochMillisToTicks(1700000000000));
            store.withRecords([&](Records& r) {
                return r.insert(kTenant, "schluesselausgabe", d, "schluesselausgabe_id");
            });
        }
    }

    // The window is the screen's parent and deletes it, so the returned pointer is good for as
    // long as the fixture lives.
    KeyConfigurationSettingsScreen* showConfiguration() {
        auto* screen = new KeyConfigurationSettingsScreen(scope(), kTenant, &window);
        window.layout()->addWidget(screen);
        window.show();
        // Waits for the state and not for tiles, since a loaded list may well be empty, as at the
        // start of configurationListAndSearch.
        if (!QTest::qWaitForWindowExposed(&window) ||
            !TestGateway::waitFor([&] { return notifier().state().hasValue(); }))
            qFatal("state did not load");
        // Gives work that the load queued in the event loop a turn before the caller looks at the
        // widgets.
        QApplication::processEvents();
        return screen;
    }

    // Reads the bus without removing anything, so messages add up over a test: the second error of
    // configurationGuards is found at index 1.
    QStringList messages(AppMessageType type) {
        QStringList out;
        for (const AppMessage& m : scope().read(appMessageBusProvider).state()) {
            if (m.type == type)
                out << m.text;
        }
        return out;
    }
    // Searches the window's descendants, so null means that no dialog exists at the moment. Fetch
    // it again after each opening instead of keeping the pointer.
    AppDialog* dialog() const { return window.findChild<AppDialog*>(); }
    // Needs an open dialog, because its actions are read straight away. The text must match
    // exactly; otherwise the result is null.
    QAbstractButton* dialogButton(const QString& text) const {
        for (QAbstractButton* b : dialog()->actions()) {
            if (b->text() == text)
                return b;
        }
        return nullptr;
    }
    // A missing sort and an empty icon leave their fields unset instead of writing 0 or an empty
    // text. textOptions relies on this for its option without a sort number.
    void seedTxt(const std::string& kind, const std::string& name, std::optional<int> sort,
                 const std::string& icon = {}) {
        core::ProtoTxt t;
        t.set_lang_id(1);
        t.set_txt_art(kind);
        t.set_txt_name(name);
        if (sort)
            t.set_txt_sort(*sort);
        if (!icon.empty())
            t.set_txt_icon(icon);
        store.withRecords([&](Records& r) {
            // The id is known only after the insert, so the record is written twice: insert yields
            // the id, then put replaces the record with one that carries it in id and ident.
            const qint64 id = r.insert(kTenant, "txt", t);
            // The ident names the option across languages.
            t.set_ident(int(id));
            t.set_id(int(id));
            r.put(kTenant, "txt", id, wire::pack(t));
        });
    }
    // The text options sent to the server so far, in the order the requests were recorded.
    std::vector<core::ProtoTxt> txtCommands() const {
        std::vector<core::ProtoTxt> out;
        for (const RecordedRequest& r : life.gateway.requests()) {
            core::ProtoTxt t;
            // The command is tested first, because a query has none whose action data could be
            // unpacked here.
            if (r.command && r.action() == communicator::KEY_COMMAND_TXT && r.command->data().UnpackTo(&t))
                out.push_back(t);
        }
        return out;
    }
    // Unlike showConfiguration it does not wait for the list, so textOptionsNewWhileLoading can
    // look at the screen while the answer is still out. Other callers wait for the rows
    // themselves.
    TxtOptionsSettingsScreen* showUses() {
        auto* screen =
            new TxtOptionsSettingsScreen(scope(), kTenant,
                                         {"benutzungsart", "Benutzungsarten", "Benutzungsart", "label",
                                          "label_off", "Keine Benutzungsarten vorhanden."},
                                         &window);
        window.layout()->addWidget(screen);
        window.show();
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("no window");
        return screen;
    }
    // Requests are recorded whatever the answer: after one accepted and one refused save
    // exportTemplate finds two entries here.
    std::vector<key_management::ProtoKeyReceiptTemplate> templateCommands() const {
        std::vector<key_management::ProtoKeyReceiptTemplate> out;
        for (const RecordedRequest& r : life.gateway.requests()) {
            key_management::ProtoKeyReceiptTemplate t;
            if (r.command && r.action() == communicator::KEY_COMMAND_RECEIPT_TEMPLATE &&
                r.command->data().UnpackTo(&t))
                out.push_back(t);
        }
        return out;
    }
    // Counts commands on key sets alone; loads and commands of other actions add 0.
    int keyCommands() const {
        int n = 0;
        for (const RecordedRequest& r : life.gateway.requests())
            n += r.command && r.action() == communicator::KEY_COMMAND_SCHLUESSEL ? 1 : 0;
        return n;
    }
};

// Follows the order of the tiles, so a single comparison checks both which sets are shown and how
// they are sorted.
QStringList numbers(const KeyConfigurationSettingsScreen& screen) {
    QStringList out;
    for (const KeyConfigurationTile* t : screen.tiles())
        out.append(t->key().schluesselNummer);
    return out;
}

// Null when no tile has the number. Callers first wait until numbers() contains it and then use
// the result unchecked.
KeyConfigurationTile* tile(const KeyConfigurationSettingsScreen& screen, const QString& number) {
    for (KeyConfigurationTile* t : screen.tiles()) {
        if (t->key().schluesselNummer == number)
            return t;
    }
    return nullptr;
}

} // namespace

// Qt Test runs the private slots one by one, and a slot ending in _data supplies the rows for the
// slot it is named after. No state passes between the tests, since each creates its own Fixture.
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

        // The count is checked because tabs are addressed by position: 0 is "Konfiguration", 2
        // "Benutzungsarten" and, in exportTemplate, 3 "Exportvorlage". A new tab in between shifts
        // these indexes.
        QCOMPARE(panel->tabButtons().size(), 4);
        panel->tabButtons().at(2)->click();
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Benutzungsarten"));
        QVERIFY(panel->backButton()->isVisible());
        QVERIFY(qobject_cast<TxtOptionsSettingsScreen*>(panel->screen()));
        panel->backButton()->click();
        // While the list is showing, the panel has no current screen at all, so screen() is null.
        QVERIFY(!panel->screen());
        panel->tabButtons().first()->click();
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Konfiguration"));
        QVERIFY(panel->backButton()->isVisible());
        // A QPointer becomes null when its widget is destroyed, which lets the check after the way
        // back tell a deleted screen from a hidden one.
        QPointer<QWidget> screen = panel->screen();
        QVERIFY(qobject_cast<KeyConfigurationSettingsScreen*>(screen));
        QVERIFY(screen->isVisible());
        QVERIFY(!panel->list()->isVisible());

        panel->backButton()->click();
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Einstellungen"));
        QVERIFY(!panel->backButton()->isVisible());
        QVERIFY(panel->list()->isVisible());
        // No event loop runs between the click and this check, so the panel has to delete the
        // screen at once; a deleteLater would still leave it alive here.
        QVERIFY(!screen);
        // Going back is not closing: the callback must not have run until the close button is
        // clicked.
        QCOMPARE(closed, 0);
        panel->closeButton()->click();
        QCOMPARE(closed, 1);
    }

    // The sets' and the usage types' screens say a failed load in the
    // module's sentence and why, and "Erneut versuchen" loads again; a
    // failed reload leaves the list on screen and says it above it.
    void screensSayAFailedLoad_data() {
        QTest::addColumn<int>("action"); // the screen's load
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        const QString sentence = QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden.");
        // Two loads with two rows each make four runs of the test.
        for (const auto& [action, name] :
             {std::pair{int(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT), "sets"},
              std::pair{int(communicator::PROF_QUERY_STREAM_TXTS_BY_ART), "usage types"}}) {
            // Sentence and reason are joined by a line break where the failure takes the place of
            // the list, and by a space where it stands above a list that stays.
            QTest::addRow("%s, first load", name) << action << false << sentence + "\nKein Zugriff";
            QTest::addRow("%s, reload after the list showed", name)
                << action << true << sentence + " Kein Zugriff";
        }
    }
    void screensSayAFailedLoad() {
        QFETCH(int, action);
        QFETCH(bool, shown);
        QFETCH(QString, text);
        Fixture f;
        f.seedKey("A-1");
        f.seedTxt("benutzungsart", "Dauerhaft", 2);
        // Shared with the handler below, so the test can switch between refusing and answering
        // without installing another handler. The first-load rows start out refusing, the reload
        // rows answering.
        auto refused = std::make_shared<std::atomic<bool>>(!shown);
        // The capture fetches the present handler before onQueryStream replaces it. The wrapper
        // therefore passes calls on to the earlier handler and not to itself.
        f.store.onQueryStream(
            action, [refused, answer = f.store.handlerOf(action)](Records& r, const StoreCall& call) {
                if (*refused)
                    return StoreAnswer::error(communicator::AUTH_FORBIDDEN, "Kein Zugriff");
                return answer(r, call);
            });
        // From here the two cases differ only in the screen, in how its list is recognised and in
        // how a reload is started; the checks further down are common to both.
        const bool sets = action == communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT;
        QWidget* screen = nullptr;
        std::function<bool()> listShows;
        std::function<void()> reload;
        if (sets) {
            // Built by hand, because showConfiguration aborts when the state gets no value, which
            // is just what happens in the first-load row.
            auto* configuration = new KeyConfigurationSettingsScreen(f.scope(), kTenant, &f.window);
            f.window.layout()->addWidget(configuration);
            listShows = [configuration] {
                // The comparison guards the access after it: only when the numbers match is there
                // a first tile. Its visibility counts too, as a tile may exist and still be
                // hidden.
                return numbers(*configuration) == QStringList{"A-1"} &&
                       configuration->tiles().first()->isVisible();
            };
            reload = [&f] { f.notifier().refresh(); };
            screen = configuration;
        } else {
            auto* uses = f.showUses();
            listShows = [uses] { return uses->rows().size() == 1 && uses->rows().first()->isVisible(); };
            reload = [&f] {
                f.scope()
                    .read(keyTxtOptionsProvider, KeyTxtOptionsKey{kTenant, KeyTxtKind::typeOfUse})
                    .refresh();
            };
            screen = uses;
        }
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        // The list must be on screen before refusing starts. Otherwise the reload row would only
        // repeat the first-load case.
        if (shown) {
            QTRY_VERIFY(listShows());
            *refused = true;
            reload();
        }
        QTRY_VERIFY(shownFailure(screen));
        // One comparison serves both cases: no list after a failed first load, the old list still
        // visible after a failed reload.
        QCOMPARE(listShows(), shown);
        QCOMPARE(shownFailure(screen)->text(), text);

        // A refusal is not asked again by itself: the button does.
        *refused = false;
        QVERIFY(shownFailure(screen)->retryButton()->isVisible());
        clickRetry(shownFailure(screen));
        QTRY_VERIFY(!shownFailure(screen) && listShows());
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
        // Nothing but the mode has changed, so the empty text has to follow the mode as well as
        // the list.
        QTRY_COMPARE(screen->emptyText()->text(), QStringLiteral("Keine Schlüssel vorhanden."));
        f.notifier().setActiveDataViewMode(ActiveDataViewMode::activeOnly);

        // Seeded out of order on purpose of the sort check below; these three get hook 4, while
        // "10" and "Z" get hook 0 and "Z" is inactive.
        for (const char* n : {"a", "A", "9"})
            f.seedKey(n, 4);
        f.seedKey("10", 0);
        f.seedKey("Z", 0, 0);
        f.notifier().refresh();
        // By code units "1" is 49, "9" is 57, "A" is 65 and "a" is 97. So "10" comes before "9",
        // and capitals come before small letters. "Z" is inactive and not shown in this mode.
        QTRY_COMPARE(numbers(*screen), (QStringList{"10", "9", "A", "a"}));
        // All sets, active ones, inactive ones: five were seeded and only "Z" is inactive, which
        // counts although it has no tile here.
        QCOMPARE(screen->counters(), (QList<int>{5, 4, 1}));
        QVERIFY(!screen->emptyText()->isVisible());
        QCOMPARE(tile(*screen, "9")->pills(), (QStringList{"5 Stück", "0 offen", "0 total", "Haken 4"}));
        // Hook 0 gets no pill, which leaves pieces, open and total.
        QCOMPARE(tile(*screen, "10")->pills().size(), 3);

        // The blanks around the search text are ignored. Among the active sets "0" is found only
        // in "10"; the others have hook 4 and no 0 in their number.
        screen->searchField()->setText(QStringLiteral(" 0 "));
        QCOMPARE(numbers(*screen), (QStringList{"10"}));
        screen->modeSwitch()->findChild<SwitchButton*>()->click();
        // The search stays in force when the mode changes. "Z" has no 0 in its number and matches
        // through its hook 0, although no pill shows that hook.
        QTRY_COMPARE(numbers(*screen), (QStringList{"10", "Z"}));
        screen->searchField()->setText(QStringLiteral("nirgends"));
        QVERIFY(screen->tiles().isEmpty());
        // With a search text the empty list says that nothing matched, not that no sets exist, and
        // the counters stay as they were.
        QCOMPARE(screen->emptyText()->text(), QStringLiteral("Keine Treffer"));
        QCOMPARE(screen->counters(), (QList<int>{5, 4, 1}));
    }

    // The guards: a set with keys out cannot be switched off or deleted
    // (no question asked); an edit asks for at least the open count; a
    // refused add reports the server's text.
    void configurationGuards() {
        Fixture f;
        // Five pieces, two of which are given out by the next line: the numbers behind the checks
        // of the switch, the pills and the amount.
        const qint64 lent = f.seedKey("L", 0, 1, 5);
        f.seedOpen(lent, 2);
        f.seedKey("F");
        KeyConfigurationSettingsScreen* screen = f.showConfiguration();
        QTRY_COMPARE(numbers(*screen), (QStringList{"F", "L"}));
        QVERIFY(!tile(*screen, "L")->activeSwitch()->isEnabled());
        QVERIFY(tile(*screen, "F")->activeSwitch()->isEnabled());
        // mid(1, 2) skips the pieces pill and takes the open and total ones.
        QCOMPARE(tile(*screen, "L")->pills().mid(1, 2), (QStringList{"2 offen", "2 total"}));

        // The delete button stays enabled, unlike the switch, and answers with the reason; click()
        // on a disabled button would do nothing and yield no message.
        tile(*screen, "L")->deleteButton()->click();
        QCOMPARE(f.messages(AppMessageType::error),
                 QStringList{"Schlüssel mit offenen Ausgaben können nicht gelöscht werden."});
        QVERIFY(!f.dialog());

        tile(*screen, "L")->editButton()->click();
        QTRY_VERIFY(f.dialog());
        auto* body = f.dialog()->findChild<KeyConfigurationDialog*>();
        QVERIFY(body);
        // A returned text means the amount is refused. With two keys out, 1 is too few and 2 is
        // just enough, so the limit itself is allowed.
        QVERIFY(body->validateAmount(QStringLiteral("1")).has_value());
        QVERIFY(!body->validateAmount(QStringLiteral("2")).has_value());
        QVERIFY(body->activeSwitch() && !body->activeSwitch()->isEnabled());
        f.dialog()->reject();
        // The closed dialog has to be gone before the next one opens, or dialog() could return the
        // old one.
        QTRY_VERIFY(!f.dialog());

        // Switching the free set off is sent once and reported.
        tile(*screen, "F")->activeSwitch()->click();
        QTRY_COMPARE(f.messages(AppMessageType::success), QStringList{"Schlüssel deaktiviert."});
        // The one command is F's switch; neither the refused delete nor the cancelled edit of L
        // has sent anything.
        QCOMPARE(f.keyCommands(), 1);

        // From here on the server refuses changes to key sets. This must come after F's switch,
        // which needed the normal answer.
        f.store.onCommand(communicator::KEY_COMMAND_SCHLUESSEL, [](Records&, const StoreCall&) {
            return StoreAnswer::error(communicator::DATA_NOT_FOUND, "Nummer vergeben");
        });
        screen->newButton()->click();
        QTRY_VERIFY(f.dialog());
        body = f.dialog()->findChild<KeyConfigurationDialog*>();
        body->numberEdit()->setText(QStringLiteral("N"));
        body->amountEdit()->setText(QStringLiteral("3"));
        f.dialogButton(QStringLiteral("Speichern"))->click();
        // Between sending and the answer the screen is busy, and "Neu" is locked so that no second
        // dialog can be started from it.
        QTRY_VERIFY(screen->isBusy());
        QVERIFY(!screen->newButton()->isEnabled());
        // The first of the two errors is the refused delete from above, so the server's text is
        // expected at index 1.
        QTRY_COMPARE(f.messages(AppMessageType::error).size(), 2);
        QVERIFY(f.messages(AppMessageType::error)[1].startsWith(QStringLiteral("Fehler beim Speichern: ")));
        QVERIFY(f.messages(AppMessageType::error)[1].endsWith(QStringLiteral("Nummer vergeben")));
        // A failure has to end the busy state too, or the user could not try again.
        QVERIFY(screen->newButton()->isEnabled());
    }

    // New options go out with id 0, language 1 and ident 0; an edit keeps
    // the fields the dialog does not show; options without a sort number
    // come last; a delete asks with the quoted name.
    void textOptions() {
        Fixture f;
        // Stored first but expected second: it has no sort number, while "Dauerhaft" has 2. Its
        // icon is needed later to check that an edit keeps it.
        f.seedTxt("benutzungsart", "Zeitweise", std::nullopt, "timer");
        f.seedTxt("benutzungsart", "Dauerhaft", 2);
        TxtOptionsSettingsScreen* screen = f.showUses();
        QTRY_COMPARE(screen->rows().size(), 2);
        QCOMPARE(screen->rows()[0]->titleLabel()->text(), QStringLiteral("Dauerhaft"));
        QCOMPARE(screen->rows()[0]->sortLabel()->text(), QStringLiteral("#2"));
        QVERIFY(!screen->rows()[1]->sortLabel()->isVisible());
        // One line between the two rows, laid out across the list between
        // them.
        QList<QFrame*> lines;
        // Takes visible horizontal lines that are siblings of the rows or children of a row. Lines
        // elsewhere on the screen do not count, whichever way the list places its dividers.
        for (QFrame* frame : screen->findChildren<QFrame*>())
            if (frame->frameShape() == QFrame::HLine && frame->isVisible() &&
                (frame->parentWidget() == screen->rows()[0]->parentWidget() ||
                 screen->rows().contains(frame->parentWidget())))
                lines.append(frame);
        QCOMPARE(lines.size(), 1);
        // Line and rows may have different parents, so their corners are all mapped to the
        // screen's coordinates before they are compared.
        const auto top = [screen](QWidget* w) { return w->mapTo(screen, QPoint(0, 0)); };
        const QRect line(top(lines[0]), lines[0]->size());
        const QRect first(top(screen->rows()[0]), screen->rows()[0]->size());
        const QRect second(top(screen->rows()[1]), screen->rows()[1]->size());
        // QRect's bottom() is the last row of pixels inside the rectangle, so the strict
        // comparisons rule out any overlap with the rows.
        QVERIFY(line.top() > first.bottom() && line.bottom() < second.top());
        QCOMPARE(line.left(), first.left());
        QCOMPARE(line.width(), first.width());

        screen->newButton()->click();
        QTRY_VERIFY(f.dialog());
        QCOMPARE(f.dialog()->titleLabel()->text(), QStringLiteral("Benutzungsart erfassen"));
        auto* body = f.dialog()->findChild<TxtConfigurationDialog*>();
        // Saving without a name leaves the dialog open with an error at the field and sends
        // nothing; the count of commands further down confirms it.
        f.dialogButton(QStringLiteral("Speichern"))->click();
        QCOMPARE(body->nameError()->text(), QStringLiteral("Bezeichnung ist erforderlich"));
        // Typed key by key, because setText bypasses an input validator. The "1" is accepted and
        // the "x" dropped.
        QTest::keyClicks(body->sortEdit(), QStringLiteral("1x"));
        QCOMPARE(body->sortEdit()->text(), QStringLiteral("1"));
        body->nameEdit()->setText(QStringLiteral(" Schlüsseldienst "));
        // Emptied again, so that the new option goes out without a sort number.
        body->sortEdit()->clear();
        f.dialogButton(QStringLiteral("Speichern"))->click();
        QTRY_COMPARE(f.messages(AppMessageType::success), QStringList{"Benutzungsart gespeichert."});
        QCOMPARE(f.txtCommands().size(), size_t(1));
        const core::ProtoTxt added = f.txtCommands()[0];
        QCOMPARE(added.id(), 0);
        QCOMPARE(added.lang_id(), 1);
        QCOMPARE(added.ident(), 0);
        QCOMPARE(added.txt_name(), "Schlüsseldienst");
        // An empty field means that the number is absent, not 0, which would sort the option to
        // the front.
        QVERIFY(!added.has_txt_sort());
        QTRY_COMPARE(screen->rows().size(), 3);
        QCOMPARE(screen->rows()[0]->titleLabel()->text(), QStringLiteral("Dauerhaft"));

        TxtOptionRow* timed = nullptr;
        // Rows with another title leave the pointer as it is, so it ends up null when no row
        // matches.
        for (TxtOptionRow* r : screen->rows())
            timed = r->titleLabel()->text() == QStringLiteral("Zeitweise") ? r : timed;
        QVERIFY(timed);
        // A click in the middle of the row opens the edit dialog, without the row's edit button.
        QTest::mouseClick(timed, Qt::LeftButton, {}, QPoint(timed->width() / 2, timed->height() / 2));
        QTRY_VERIFY(f.dialog());
        QCOMPARE(f.dialog()->titleLabel()->text(), QStringLiteral("Benutzungsart bearbeiten"));
        body = f.dialog()->findChild<TxtConfigurationDialog*>();
        QCOMPARE(body->nameEdit()->text(), QStringLiteral("Zeitweise"));
        body->sortEdit()->setText(QStringLiteral("1"));
        f.dialogButton(QStringLiteral("Speichern"))->click();
        QTRY_COMPARE(f.txtCommands().size(), size_t(2));
        // The icon came from the seeded record, so it can only have survived if the edit started
        // from the stored option.
        QCOMPARE(f.txtCommands()[1].txt_icon(), "timer");
        QCOMPARE(f.txtCommands()[1].txt_sort(), 1);
        QTRY_VERIFY(!f.dialog());

        // With sort number 1 against the 2 of "Dauerhaft" the edited option moves to the top once
        // the answer is in.
        QTRY_COMPARE(screen->rows()[0]->titleLabel()->text(), QStringLiteral("Zeitweise"));
        screen->rows()[0]->deleteButton()->click();
        QTRY_VERIFY(f.dialog());
        // Collected over all labels, so the question may stand in any label of the dialog.
        bool asked = false;
        for (QLabel* label : f.dialog()->findChildren<QLabel*>())
            asked |= label->text() ==
                     QStringLiteral("Möchten Sie die Benutzungsart \"Zeitweise\" wirklich löschen?");
        QVERIFY(asked);
        f.dialogButton(QStringLiteral("Löschen"))->click();
        // Earlier successes are still on the bus, so only the last one is compared.
        QTRY_COMPARE(f.messages(AppMessageType::success).last(), QStringLiteral("Benutzungsart gelöscht."));
        QTRY_COMPARE(screen->rows().size(), 2);
    }

    // "Neu" is there before the list has arrived.
    void textOptionsNewWhileLoading() {
        Fixture f;
        // The held reply is never released in this test, which keeps the list loading for its
        // whole length.
        f.store.onQueryStream(communicator::PROF_QUERY_STREAM_TXTS_BY_ART, [](Records&, const StoreCall&) {
            return StoreAnswer{Reply::stream({}).held(), {}};
        });
        TxtOptionsSettingsScreen* screen = f.showUses();
        QVERIFY(screen->rows().isEmpty());
        // As long as the answer is out, nobody knows that the list is empty, so the screen must
        // not claim it.
        QVERIFY(!screen->emptyText()->isVisible());
        QVERIFY(screen->newButton()->isEnabled());
        screen->newButton()->click();
        QTRY_VERIFY(f.dialog());
    }

    // The export template: a picked PNG shows and is sent; too large or
    // false pictures are refused; a removed logo is not sent; a blank
    // header is absent; a second click while saving sends nothing; a
    // failed save keeps the form and says why.
    void exportTemplate() {
        Fixture f;
        // Opened through the panel, because the screen's messages are expected in the panel's
        // notice bar. The check at the end makes sure that none went to the app message bus.
        auto* panel = new KeyManagementSettingsPanel(
            f.scope(), kTenant, [] {}, &f.window);
        f.window.layout()->addWidget(panel);
        f.window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&f.window));
        QCOMPARE(panel->tabButtons().size(), 4);
        panel->tabButtons().at(3)->click();
        QCOMPARE(panel->titleLabel()->text(), QStringLiteral("Exportvorlage"));
        auto* screen = qobject_cast<ExportTemplateScreen*>(panel->screen());
        QVERIFY(screen);
        // The stored template fills the form when it arrives; the buttons are looked at only after
        // that.
        QTRY_VERIFY(screen->isPopulated());
        QCOMPARE(screen->pickButton()->text(), QStringLiteral("Logo wählen"));
        QVERIFY(!screen->removeButton()->isVisible());

        QTemporaryDir files;
        const QString png = files.filePath(QStringLiteral("logo.png"));
        QImage image(40, 20, QImage::Format_RGB32);
        image.fill(Qt::blue);
        QVERIFY(image.save(png));
        const QString big = files.filePath(QStringLiteral("big.png"));
        {
            // 2 * 1024 * 1024 is 2097152 bytes, well over the 1 MB allowed. The braces close the
            // file, and so write it out, before it is picked.
            QFile out(big);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write(QByteArray(2 * 1024 * 1024, 'x'));
        }
        const QString text = files.filePath(QStringLiteral("notes.jpg"));
        {
            // Small enough and named like a JPEG, but its content is plain text: the name alone
            // must not be enough.
            QFile out(text);
            QVERIFY(out.open(QIODevice::WriteOnly));
            out.write("just some words");
        }
        const QString refused = QStringLiteral("Das Logo muss ein PNG- oder JPEG-Bild bis 1 MB sein.");
        for (const QString& path : {big, text}) {
            pickFile(screen, path);
            QTRY_COMPARE(panel->notices()->notice(), refused);
            QVERIFY(!screen->logo());
        }
        pickFile(screen, png);
        // The logo is awaited, because pickFile returns as soon as the dialog has closed.
        QTRY_VERIFY(screen->logo());
        QVERIFY(screen->logoPreview()->isVisible());
        QCOMPARE(screen->pickButton()->text(), QStringLiteral("Ändern"));

        // Six characters, but one of them is the "#", so the length alone does not make a colour
        // valid. Nothing may be sent for it.
        screen->colorField()->setText(QStringLiteral("#12345"));
        screen->saveButton()->click();
        QCOMPARE(screen->colorError()->text(), QStringLiteral("Ungültiger Hex-Farbcode (6 Zeichen ohne #)"));
        QVERIFY(f.templateCommands().empty());
        screen->colorField()->setText(QStringLiteral("1A73E8"));
        // Three blanks count as no header: the field is absent from what is sent.
        screen->headerField()->setPlainText(QStringLiteral("   "));
        // Row 4 is the one that ends up as show_info in the command; reordering the rows breaks
        // this pairing.
        screen->checkRows().at(4)->setChecked(true);
        screen->saveButton()->click();
        QVERIFY(screen->isSaving());
        QVERIFY(!screen->saveButton()->isEnabled());
        // The button is disabled by now and would ignore a click, so save() is called directly to
        // test its own guard. The count of one command below shows that it sent nothing.
        screen->save();
        QTRY_COMPARE(panel->notices()->notice(), QStringLiteral("Exportvorlage gespeichert."));
        QCOMPARE(f.templateCommands().size(), size_t(1));
        key_management::ProtoKeyReceiptTemplate sent = f.templateCommands()[0];
        QCOMPARE(QByteArray::fromStdString(sent.logo_bytes()), screen->logo().value());
        QCOMPARE(sent.primary_color(), "1A73E8");
        QVERIFY(!sent.has_header_text());
        QVERIFY(sent.show_info());

        screen->removeButton()->click();
        QVERIFY(!screen->logoPreview()->isVisible());
        // Replaced only after the first save, which needed the normal answer.
        f.store.onCommand(communicator::KEY_COMMAND_RECEIPT_TEMPLATE, [](Records&, const StoreCall&) {
            return StoreAnswer::error(communicator::DATA_NOT_FOUND, "Vorlage gesperrt");
        });
        screen->headerField()->setPlainText(QStringLiteral("Pfarrei Beispielort"));
        screen->saveButton()->click();
        QTRY_COMPARE(f.templateCommands().size(), size_t(2));
        // The field must be absent altogether, not present with empty bytes.
        QVERIFY(!f.templateCommands()[1].has_logo_bytes());
        QTRY_VERIFY(panel->notices()->notice().startsWith(QStringLiteral("Fehler beim Speichern: ")));
        QVERIFY(panel->notices()->notice().endsWith(QStringLiteral("Vorlage gesperrt")));
        QVERIFY(screen->headerField()->isVisible());
        // The text the user typed must survive the refusal, and the button must be usable for
        // another try.
        QCOMPARE(screen->headerField()->toPlainText(), QStringLiteral("Pfarrei Beispielort"));
        QVERIFY(screen->saveButton()->isEnabled());
        QVERIFY(f.messages(AppMessageType::error).isEmpty());
    }

    // Read access: nothing on the screen changes a set.
    void readLevelDisablesChanges() {
        Fixture f(1);
        f.seedKey("F");
        KeyConfigurationSettingsScreen* screen = f.showConfiguration();
        QTRY_COMPARE(numbers(*screen), QStringList{"F"});
        QVERIFY(!screen->newButton()->isEnabled());
        KeyConfigurationTile* t = tile(*screen, "F");
        QVERIFY(!t->activeSwitch()->isEnabled());
        QVERIFY(!t->editButton()->isEnabled());
        QVERIFY(!t->deleteButton()->isEnabled());
        // Seeded before showUses, since that starts the load of the options.
        f.seedTxt("benutzungsart", "Dauerhaft", 1);
        TxtOptionsSettingsScreen* uses = f.showUses();
        QTRY_COMPARE(uses->rows().size(), 1);
        QVERIFY(!uses->newButton()->isEnabled());
        QVERIFY(!uses->rows()[0]->editButton()->isEnabled());
        QVERIFY(!uses->rows()[0]->deleteButton()->isEnabled());
        auto* exportScreen = new ExportTemplateScreen(f.scope(), kTenant, {}, &f.window);
        f.window.layout()->addWidget(exportScreen);
        // Waiting first makes the checks mean something: a button that is locked only during the
        // load would be enabled again by now.
        QTRY_VERIFY(exportScreen->isPopulated());
        QVERIFY(!exportScreen->saveButton()->isEnabled());
        QVERIFY(!exportScreen->pickButton()->isEnabled());
    }
};

ORV_TEST_MAIN(TestKeySettingsScreens)

} // namespace tst_key_settings_screens

#include "tst_key_settings_screens.moc"
