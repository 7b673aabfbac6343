/*
 * Runs the key-management tab inside the whole program and checks what its user sees: cards,
 * forms, dialogs, settings panel, router location and the requests sent. A test builds a Fixture,
 * which fills a devserver store, signs Carol in at a permission level and shows the window;
 * openModule then leads to the tab, and the helpers click, press commands or call the notifier.
 * The gateway answers from the same store, so a change made in the window comes back through the
 * notifier's state to the views. state() needs openModule to have succeeded with loaded data
 * first. Loads, dialogs and route changes end in the event loop, hence the waiting QTRY checks
 * around them.
 */
#include <QtTest>

#include <atomic>

#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolButton>

#include "core/components/widgets/mobile_floating_action_button.h"
#include "core/l10n/app_locale.h"
#include "core/messages/app_message_bus.h"
#include "core/permissions/module_keys.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/shell/titlebar/window_buttons.h"
#include "core/theme/device_type.h"
#include "core/time/app_clock.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "devserver/file_transfers.h"
#include "devserver/record_store.h"
#include "devserver/sample/sample.h"
#include "key_management.pb.h"
#include "modules/key_management/data/key_management_repository.h"
#include "modules/key_management/presentation/form/key_form_sections.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "modules/key_management/presentation/settings/key_management_settings_panel.h"
#include "modules/key_management/presentation/settings/key_settings_slide_in.h"
#include "modules/key_management/presentation/shell/key_management_mobile_shell.h"
#include "modules/key_management/presentation/shell/key_management_result_view.h"
#include "modules/key_management/presentation/widgets/key_management_command_bars.h"
#include "modules/key_management/presentation/widgets/key_management_drawer.h"
#include "modules/key_management/presentation/widgets/key_summary_overview.h"
#include "modules/key_management/services/export/key_pdf_service.h"
#include "modules/key_management/state/key_management_command_bars.h"
#include "modules/key_management/state/key_management_drawer_notifier.h"
#include "shared/controls/command_bar/widgets/command_bar_button.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/controls/command_bar/widgets/super_commandbar_item.h"
#include "shared/controls/context_menu/widgets/super_context_menu_popup.h"
#include "shared/dialogs/widgets/app_dialog.h"
#include "shared/layout/widgets/narrow_fallback_page.h"
#include "support/app_life.h"
#include "support/failed_loads.h"
#include "support/meta_types.h"
#include "support/open_dialogs.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/user_input.h"
#include "wire/ticks.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_key_result_view {
using key_management::ProtoSchluessel;
using key_management::ProtoSchluesselausgabe;
using Key = KeyManagementCommandKey;

namespace {

// Kinds under which the constructor files its records in the store; keys and distributions are
// kept apart by them.
const std::string kKeys = "schluessel";
const std::string kDistributions = "schluesselausgabe";
// Tenant 3 has one returned distribution only; tenant 7 the cards below.
constexpr int kQuiet = 3;
constexpr int kBusy = 7;
// Both instants reappear on Anna Muster's card, as "Ausgabe 05.03.2024" and "Rückgabe 01.06.2024",
// so changing one means changing the expected subtitle as well.
const qint64 kIssued = AppTime::toProtoMillis(AppTime::dateTime(2024, 3, 5, 10));
const qint64 kReturned = AppTime::toProtoMillis(AppTime::dateTime(2024, 6, 1, 9));

// The save dialog accepts the proposed name in the test's folder; the
// opener records what it was given.
struct FolderPicker : KeySaveLocationPicker {
    // Set by the override that builds the picker, before the export can ask it for a location.
    QString folder;
    void pickSaveLocation(const QString& proposed, const KeyExportFileTypeGroup&, QObject* context,
                          Callback<std::optional<QString>> done) override {
        // Joins folder and proposed name into a full path and hands it on through deliver with the
        // caller's context. The optional is filled in each case, so this picker does not play a
        // cancelled dialog.
        deliver(context, std::move(done), std::optional<QString>(QDir(folder).filePath(proposed)));
    }
};
// Stands in for the step that would open the exported file in another program: it notes the path
// and reports success, so the export runs to its end without starting anything.
struct RecordingOpener : KeyExportFileOpener {
    QStringList opened;
    bool openFile(const QString& path) override {
        opened.append(path);
        return true;
    }
};

// Builds a distribution without an id; the insert in the constructor deals with that. Instants
// come in epoch milliseconds and are stored as ticks. A 0 means "no date", but the two dates treat
// it differently: the issue field is written as 0, while the return field is left unset, which is
// what keeps the distribution active.
ProtoSchluesselausgabe distribution(int tenant, qint64 keyId, const std::string& first,
                                    const std::string& last, qint64 issued, qint64 returned) {
    ProtoSchluesselausgabe d;
    d.set_pfarrei_id(tenant);
    d.set_schluessel_id(int(keyId));
    d.set_schluesselausgabe_vorname(first);
    d.set_schluesselausgabe_nachname(last);
    d.set_schluesselausgabe_ausgabe(issued > 0 ? wire::epochMillisToTicks(issued) : 0);
    if (returned > 0)
        d.set_schluesselausgabe_zurueck(wire::epochMillisToTicks(returned));
    return d;
}

// The whole program for Carol at a level in key management (0 none, 1
// read, 2 write) in tenants 3 and 7, over a gateway that answers from the
// devserver's store; the return instant comes from a manual clock.
struct Fixture {
    // The order of the members matters. files refers to store, and app, whose overrides use clock,
    // dir and device, comes last: it is built after them and destroyed before them, so nothing it
    // holds points at a member that is already gone.
    RecordStore store;
    QTemporaryDir dir;
    FileTransfers files{store, dir.path()};
    // No test moves this clock, so it stays at 14 February 2025, 15:30, and a return can be
    // compared with it to the millisecond.
    ManualClock clock{AppTime::dateTime(2025, 2, 14, 15, 30)};
    FolderPicker* picker = nullptr;
    // Set when the export first asks for its opener and null until then. The provider owns the
    // object; this pointer just lets a test look into it.
    RecordingOpener* opener = nullptr;
    // Ids that the store gave the sets K-9 and K-10 of tenant 7, filled in by the constructor and
    // compared with selections and requests later.
    qint64 key9 = 0;
    qint64 key10 = 0;
    // Unset: the desktop.
    std::optional<DeviceType> device;
    // While set, the server refuses the key sets' query.
    std::atomic<bool> keysRefused{false};
    // The overrides are handed over at construction. They capture this, and device is declared
    // above app, so the layout passed to the constructor is already in place when they look at it.
    AppLife app{[this](AppScope& scope) {
        if (device)
            scope.overrideWith(deviceTypeProvider,
                               [type = *device](AppScope&) { return std::make_unique<DeviceType>(type); });
        // The same notifier class over the same repository, one per tenant, but with the fixture's
        // clock; without this a return would carry the real time and could not be compared
        // exactly.
        scope.overrideWith(keyManagementDrawerProvider, [this](AppScope& s, const int& tenantId) {
            return std::make_unique<KeyManagementDrawerNotifier>(s.read(keyManagementRepositoryProvider),
                                                                 tenantId, &clock);
        });
        // Replaces the save dialog, which would otherwise wait for a person. The raw pointer is
        // taken before the owner is moved out to the provider.
        scope.overrideWith(keySaveLocationPickerProvider, [this](AppScope&) {
            auto p = std::make_unique<FolderPicker>();
            p->folder = dir.path();
            picker = p.get();
            return p;
        });
        scope.overrideWith(keyExportFileOpenerProvider, [this](AppScope&) {
            auto o = std::make_unique<RecordingOpener>();
            opener = o.get();
            return o;
        });
    }};

    // Fills the store first, then sets the responder, then adds the user and shows the window, so
    // that no request can meet a half-filled store. The tests count cards exactly (two active and
    // three in all for tenant 7), so a record added here changes numbers in many of them.
    explicit Fixture(int level, std::optional<DeviceType> layout = std::nullopt) : device(layout) {
        installCoreSample(store, files, {});
        installKeyManagementSample(store, files, {});
        store.withRecords([&](Records& r) {
            // Takes the message as auto because keys and distributions are different types. It
            // returns the id given to the record, which the distributions below need as their key
            // id; the sets therefore have to go in before what was handed out from them.
            const auto insert = [&r](int tenant, const std::string& kind, auto message, const char* idField) {
                return r.insert(tenant, kind, message, idField);
            };
            key9 = insert(kBusy, kKeys, key(kBusy, "K-9"), "schluessel_id");
            key10 = insert(kBusy, kKeys, key(kBusy, "K-10"), "schluessel_id");
            const qint64 quietKey = insert(kQuiet, kKeys, key(kQuiet, "Q-1"), "schluessel_id");
            insert(kQuiet, kDistributions, distribution(kQuiet, quietKey, "Ida", "Q", kIssued, kReturned),
                   "schluesselausgabe_id");
            // The edge case of the list: an empty first name, a blank last name and no dates. Its
            // card reads "Unbekannt" with "Ausgabe Datum unbekannt", and having no return date it
            // counts as active.
            insert(kBusy, kDistributions, distribution(kBusy, key9, "", " ", 0, 0), "schluesselausgabe_id");
            // Anna's distribution is back, so it shows in the allData mode and is missing from
            // activeOnly.
            insert(kBusy, kDistributions, distribution(kBusy, key9, "Anna", "Muster", kIssued, kReturned),
                   "schluesselausgabe_id");
            // Beat's is still out and comes from the other set. In activeOnly the tenant lists him
            // and the nameless record, and with K-9 selected he drops out.
            insert(kBusy, kDistributions, distribution(kBusy, key10, "Beat", "Roth", kIssued, 0),
                   "schluesselausgabe_id");
            return 0;
        });
        // Answers each request in one of three ways: the list of tenants is made up here, the key
        // sets' query is refused while keysRefused is set, and the rest goes to the store.
        app.life.gateway.setResponder([this](const RecordedRequest& request) -> std::optional<Reply> {
            if (request.action() == communicator::PROF_QUERY_STREAM_TENANTS) {
                std::vector<communicator::ProtoQuery> items;
                // These two tenants are the ones Carol's claims name below, so the program can
                // offer both and openModule can switch between them.
                for (const auto& [id, name] : {std::pair{kQuiet, "St. Peter"}, std::pair{kBusy, "Bern"}}) {
                    tenant::ProtoTenant message;
                    message.set_id(id);
                    message.set_tenant_name(name);
                    communicator::ProtoQuery item;
                    item.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
                    *item.mutable_data() = wire::pack(message);
                    items.push_back(std::move(item));
                }
                return Reply::stream(std::move(items));
            }
            // The flag is looked at on each request, so a test can turn it over between two loads
            // and the next one already meets the new answer.
            if (keysRefused && request.action() == communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT)
                return Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Zugriff");
            return store.answer(request);
        });
        // The levels add up: level 0 leaves bit 2 alone, level 1 gives 10 and 2, level 2 gives 10,
        // 11 and 2.
        QList<int> bits;
        if (level >= 1)
            bits.append(10);
        if (level >= 2)
            bits.append(11);
        // Members everywhere, so that a user without key management still
        // has a tab to land on.
        bits.append(2);
        // Both tenants get the same bits, so changing the active tenant does not change what Carol
        // may do.
        app.life.addUser("carol", 11, maskClaims({{kQuiet, bits}, {kBusy, bits}}));
        app.show();
        app.life.seedTokensFor("carol");
        app.life.root.reset();
    }

    // An active set of five without an id; the constructor keeps the id that the insert returns.
    static ProtoSchluessel key(int tenant, const std::string& number) {
        ProtoSchluessel k;
        k.set_pfarrei_id(tenant);
        k.set_schluessel_nummer(number);
        k.set_schluessel_activ(1);
        k.set_schluessel_anzahl(5);
        return k;
    }

    AppScope& scope() { return app.scope(); }
    // Goes through read, so calling it on a holder whose load failed starts another load.
    // openModule looks at the holder in another way for that reason.
    KeyManagementDrawerNotifier& notifier(int tenant = kBusy) {
        return scope().read(keyManagementDrawerProvider, tenant);
    }
    // Takes the value without asking whether there is one, so it belongs after an openModule that
    // waited for data. Ask again after a change instead of holding on to the reference.
    const KeyManagementDrawerState& state(int tenant = kBusy) { return notifier(tenant).state().value(); }
    // Null as long as no result view has been built, which is how the test without permission
    // checks that the module stays away.
    KeyManagementResultView* view() { return app.window.findChild<KeyManagementResultView*>(); }

    // Opens the key-management tab in a tenant; false when it is not there
    // or its load does not end as expected.
    bool openModule(int tenant, bool loadFails = false) {
        MainShell* shell = app.shellWithLayout();
        if (!shell)
            return false;
        // The tenant is chosen before the route is entered, so the tab opens for it and loads its
        // data straight away.
        scope().read(sessionManagerProvider).setActiveTenant(tenant);
        // The tab labels mean nothing until the shell has finished restoring; looking earlier
        // could miss a tab that is about to appear.
        if (!QTest::qWaitFor([&] { return !shell->isRestoring(); }))
            return false;
        if (!tabLabels(*shell).contains(QStringLiteral("Schlüssel")))
            return false;
        app.router().go(QStringLiteral("/key-management"));
        // Looked at, not read: a read of a failed holder loads again.
        return QTest::qWaitFor([&] {
            const KeyManagementDrawerNotifier* holder = scope().existing(keyManagementDrawerProvider, tenant);
            // Ends when the view is on screen and the holder has the outcome asked for: an error
            // with loadFails, otherwise a value. The other outcome lets the wait run out and gives
            // false.
            return view() && view()->isVisible() && holder &&
                   (loadFails ? holder->state().hasError() : holder->state().hasValue());
        });
    }

    // The module's narrow frame on screen (the root's or a pushed page's).
    KeyManagementMobileShell* mobileShell() {
        // Goes through them all because the root's frame and a pushed page's frame can exist side
        // by side, and findChild could return the covered one.
        for (KeyManagementMobileShell* shell : app.window.findChildren<KeyManagementMobileShell*>()) {
            if (shell->isVisible())
                return shell;
        }
        return nullptr;
    }
    // Null when no main view is on screen, as on the phone's root, where just the list shows.
    KeyManagementPage* mainView() {
        for (KeyManagementPage* page : app.window.findChildren<KeyManagementPage*>()) {
            if (page->isVisible())
                return page;
        }
        return nullptr;
    }
    QString location() { return app.router().current() ? app.router().current()->path : QString(); }
    // A click on a key set's tile in the drawer; false when it is not
    // selected then.
    bool clickSet(qint64 keyId) {
        QWidget* window = &app.window;
        auto* drawer = window->findChild<KeyManagementDrawer*>();
        // Stays -1 when there is no drawer, since the loop condition stops at once, and also when
        // no tile has the id; both end in false without a click.
        int row = -1;
        for (int i = 0; drawer && i < drawer->model().rows().size(); ++i)
            if (drawer->model().rows()[i].key.schluesselId == keyId)
                row = i;
        if (row < 0)
            return false;
        const QModelIndex set = drawer->model().index(row);
        // Scrolls first, because visualRect is relative to the scrolled viewport and a tile
        // outside it could not be hit.
        drawer->list()->scrollTo(set);
        // clickAt takes a point of the window, so the tile's corner is mapped from the viewport.
        // The offset of 20 and 10 lands just inside the tile.
        clickAt(window, drawer->list()->viewport()->mapTo(window, drawer->list()->visualRect(set).topLeft() +
                                                                      QPoint(20, 10)));
        return QTest::qWaitFor(
            [&] { return state().selectedKey && state().selectedKey->schluesselId == keyId; });
    }
    // "Neue Ausgabe" on the main bar.
    CommandBarButton* addButton() {
        // Expects the main bar with its item to be there and does not check for null, so it is for
        // use after openModule in the desktop layout.
        auto* bar = app.window.findChild<KeyManagementMainCommandBar*>();
        return bar->bar()->item(CommandBarKey(Key::addKey))->button();
    }
    // A tap (press and release) in the middle of a card.
    void tapCard(const QString& title) {
        // The title has to be among the listed cards. For an unlisted one rowTitled gives -1, the
        // index is invalid and there is no rectangle to aim at.
        QListView* list = view()->list();
        const QPoint centre = list->visualRect(list->model()->index(rowTitled(title), 0)).center();
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, centre);
    }
    // Compares the first name alone and searches the state of tenant 7, not the cards, so it also
    // finds a distribution that the view mode hides. Gives -1 when there is none.
    qint64 idOf(const QString& first) {
        for (const KeyDistribution& d : state().distributions) {
            if (d.schluesselausgabeVorname == first)
                return d.schluesselausgabeId;
        }
        return -1;
    }

    // The row holds for the list as it stands: another view mode or selected set shifts it, so
    // look it up again after such a change. The first match wins, and -1 means the title is not
    // listed.
    int rowTitled(const QString& title) {
        const auto& cards = view()->model().cards();
        for (int i = 0; i < cards.size(); ++i) {
            if (cards[i].title == title)
                return i;
        }
        return -1;
    }
    // Opens the menu through the view's own method instead of a right click; the point, 40 and 60
    // into the view, just places the popup.
    SuperContextMenuPopup* menu(const QString& title) {
        return view()->openCardMenu(rowTitled(title), view()->mapToGlobal(QPointF(40, 60)));
    }
    // Compares the whole label and gives null when none matches. Callers use the result directly,
    // so their text has to be the entry's exact label.
    static SuperContextMenuEntry* entry(SuperContextMenuPopup* popup, const QString& label) {
        for (SuperContextMenuEntry* e : popup->entries()) {
            if (e->look().label == label)
                return e;
        }
        return nullptr;
    }
    QPushButton* dialogButton(const QString& text) { return openDialogButton(&app.window, text); }
    // Copies in the order the gateway recorded them. Nothing here clears that record, so counts
    // grow over a test: the export test sees 1 request and then 2.
    std::vector<RecordedRequest> requests(int action) {
        std::vector<RecordedRequest> out;
        for (const RecordedRequest& r : app.life.gateway.requests()) {
            if (r.action() == action)
                out.push_back(r);
        }
        return out;
    }
    std::optional<SuperCommandbarAction> mainAction(Key key) {
        return scope().read(keyManagementMainCommandBarControllerProvider).getActionByKey(key);
    }
    // Calls the action's callback without looking at isEnabled. QVERIFY leaves just this helper
    // when it fails: the test is marked as failed but its remaining lines still run.
    void press(Key key) {
        const std::optional<SuperCommandbarAction> action = mainAction(key);
        QVERIFY(action && action->onPressed);
        action->onPressed();
    }
    // Texts of the error messages now on the bus; other types are passed over, so a success notice
    // does not disturb the counts.
    QStringList errors() {
        QStringList out;
        for (const AppMessage& m : scope().read(appMessageBusProvider).state()) {
            if (m.type == AppMessageType::error)
                out << m.text;
        }
        return out;
    }
};

// UnpackTo fails when the payload names another type or does not parse. qFatal then ends the whole
// run, since no sensible message could be returned to the caller.
template <class M> M unpacked(const google::protobuf::Any& any) {
    M message;
    if (!any.UnpackTo(&message))
        qFatal("payload of another type");
    return message;
}

} // namespace

// Qt Test runs a slot once for each row of the slot with the same name and "_data". The Fixture is
// a local of the test, so a row starts with a fresh store and window and leaves nothing to the
// next.
class TestKeyResultView : public QObject {
    Q_OBJECT

private slots:
    void theTabFollowsThePermission_data() {
        QTest::addColumn<int>("level");
        QTest::newRow("none") << 0;
        QTest::newRow("read") << 1;
    }
    void theTabFollowsThePermission() {
        QFETCH(int, level);
        Fixture f(level);
        MainShell* shell = f.app.shellWithLayout();
        QVERIFY(shell);
        // Waits for the restore to finish before the branch for level 0; a missing tab would prove
        // nothing while the tabs are still being set up.
        QTRY_VERIFY(!shell->isRestoring());
        if (level == 0) {
            QVERIFY(!tabLabels(*shell).contains(QStringLiteral("Schlüssel")));
            QVERIFY(!f.view());
            return;
        }
        QVERIFY(f.openModule(kBusy));
        // The workspace: drawer, result view, both bars and the main view.
        QVERIFY(f.app.window.findChild<KeyManagementDrawer*>()->isVisible());
        QVERIFY(f.app.window.findChild<KeyManagementDrawerCommandBar*>()->isVisible());
        QVERIFY(f.app.window.findChild<KeyManagementMainCommandBar*>()->isVisible());
        QVERIFY(f.app.window.findChild<KeyManagementPage*>()->isVisible());
        // Reading is not writing: no new distribution, no taking back.
        SuperContextMenuPopup* popup = f.menu(QStringLiteral("Beat Roth"));
        QVERIFY(popup);
        QVERIFY(!Fixture::entry(popup, QStringLiteral("Zurücknehmen"))->isEnabled());
        QVERIFY(Fixture::entry(popup, QStringLiteral("Quittung herunterladen"))->isEnabled());
        popup->close();
        // A set is selected first so that a missing selection cannot be the reason why addKey is
        // disabled; what remains is the missing write permission.
        f.notifier().selectKey(f.state().keys.first());
        QVERIFY(f.mainAction(Key::addKey));
        QVERIFY(!f.mainAction(Key::addKey)->isEnabled);
        // Exporting just reads, so it stays available at level 1.
        QVERIFY(f.mainAction(Key::exportKeys)->isEnabled);
    }

    // A load that got no valid answer (the server out of reach, a record
    // that does not decode) reads in the program's own words, in the
    // user's language, on every view of the tab; the server's own refusal
    // keeps its message.
    void aFailedLoadReadsInTheProgramsWords_data() {
        QTest::addColumn<Reply>("reply");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("text");
        // The technical text is long on purpose for the check: the labels are compared whole, so a
        // single word of it showing through fails the row.
        const Reply outage = Reply::failure(grpc::StatusCode::UNAVAILABLE,
                                            "failed to connect to all addresses; last error: UNKNOWN: "
                                            "ipv4:127.0.0.1:5003: Failed to connect to remote host: "
                                            "Connection refused");
        // The type URL names the right message, so the failure comes from decoding the bytes and
        // not from a payload of the wrong type.
        communicator::ProtoQuery broken;
        broken.set_action(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT);
        broken.mutable_data()->set_type_url("type.googleapis.com/key_management.ProtoSchluessel");
        broken.mutable_data()->set_value(std::string("\xff\xff\xff\xff", 4));
        // A call without an answer says why, not that an answer was bad.
        QTest::newRow("server out of reach")
            << outage << AppLanguage::de
            << QStringLiteral(
                   "Die Schlüsselverwaltung konnte nicht geladen werden.\nDer Server ist nicht erreichbar.");
        QTest::newRow("server out of reach, English")
            << outage << AppLanguage::en
            << QStringLiteral("Key management could not be loaded.\nThe server cannot be reached.");
        QTest::newRow("server out of reach, French")
            << outage << AppLanguage::fr
            << QStringLiteral("La gestion des clés n’a pas pu être chargée.\nLe serveur est injoignable.");
        QTest::newRow("server out of reach, Italian")
            << outage << AppLanguage::it
            << QStringLiteral("Non è stato possibile caricare la gestione delle chiavi.\nIl server non è "
                              "raggiungibile.");
        QTest::newRow("no answer in time")
            << Reply::failure(grpc::StatusCode::DEADLINE_EXCEEDED, "Deadline Exceeded") << AppLanguage::de
            << QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden.\nDer Server hat nicht "
                              "rechtzeitig geantwortet.");
        QTest::newRow("token refused, not renewed")
            << Reply::failure(grpc::StatusCode::UNAUTHENTICATED, "token expired") << AppLanguage::en
            << QStringLiteral(
                   "Key management could not be loaded.\nThe sign-in has expired and could not be renewed.");
        QTest::newRow("record that does not decode")
            << Reply::stream({broken}) << AppLanguage::it
            << QStringLiteral("Non è stato possibile caricare la gestione delle chiavi.\nNessuna risposta "
                              "valida dal server.");
        // Here the server did answer and said no. Its text follows the module's sentence
        // unchanged, where the rows above expect a phrase of the program's own.
        QTest::newRow("the server's refusal")
            << Reply::errorEnvelope(communicator::AUTH_FORBIDDEN, "Kein Zugriff") << AppLanguage::de
            << QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden.\nKein Zugriff");
    }
    void aFailedLoadReadsInTheProgramsWords() {
        QFETCH(Reply, reply);
        QFETCH(AppLanguage, language);
        QFETCH(QString, text);
        Fixture f(2);
        // Registered before openModule, so the very first load already gets this reply. The reply
        // is captured by value because the handler outlives this statement and serves repeated
        // loads too.
        f.store.onQueryStream(communicator::KEY_QUERY_STREAM_SCHLUESSEL_BY_TENANT,
                              [reply](Records&, const StoreCall&) {
                                  return StoreAnswer{reply, {}};
                              });
        QVERIFY(f.openModule(kBusy, true));
        // Set after the load has failed, so the labels have to follow a change of language for an
        // error that is already showing.
        f.scope().read(appLocaleProvider).set(language);
        auto* drawer = f.app.window.findChild<KeyManagementDrawer*>();
        auto* page = f.app.window.findChild<KeyManagementPage*>();
        QVERIFY(drawer && page);
        // Drawer, result view and main view are told of the same failed holder and have to say the
        // same words.
        for (QLabel* label : {drawer->errorLabel(), f.view()->errorLabel(), page->errorLabel()}) {
            QTRY_VERIFY(label->isVisible());
            QTRY_COMPARE(label->text(), text);
        }
        keepScreenshot(f.app.window.grab().toImage(), "key_result_view_failed_load.png");
    }

    // A failed load of the tab's data is said on each of its views with
    // the module's sentence and why, and "Erneut versuchen" loads again; a
    // failed reload leaves what the views show and says it above them.
    void aFailedLoadComesBackOnItsButton_data() {
        // Whether the data was on screen before the load failed. It also decides the layout of the
        // text: a first failure puts the cause on a second line, a failed reload puts sentence and
        // cause on one.
        QTest::addColumn<bool>("shown");
        QTest::addColumn<QString>("text");
        QTest::newRow("first load") << false
                                    << QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden.\n"
                                                      "Kein Zugriff");
        QTest::newRow("reload after the data showed")
            << true << QStringLiteral("Die Schlüsselverwaltung konnte nicht geladen werden. Kein Zugriff");
    }
    void aFailedLoadComesBackOnItsButton() {
        QFETCH(bool, shown);
        QFETCH(QString, text);
        Fixture f(2);
        // For "first load" the refusal is on from the start and openModule waits for the error.
        // For the reload row it is off, the data shows, and the refusal is turned on just before
        // refresh().
        f.keysRefused = !shown;
        QVERIFY(f.openModule(kBusy, !shown));
        auto* drawer = f.app.window.findChild<KeyManagementDrawer*>();
        auto* page = f.app.window.findChild<KeyManagementPage*>();
        QVERIFY(drawer && page);
        if (shown) {
            // Waits for the two active cards, so that the refresh really fails over data that is
            // showing.
            QTRY_COMPARE(f.view()->model().cards().size(), 2);
            f.keysRefused = true;
            f.notifier().refresh();
        }
        const QList<QWidget*> views{drawer, f.view(), page};
        for (QWidget* view : views)
            QTRY_VERIFY(shownFailure(view));
        // What showed stays.
        QCOMPARE(drawer->list()->isVisible(), shown);
        // Comparing with shown covers both rows: after a failed reload the list has to be there
        // still, after a failed first load it has to be hidden behind the message.
        QCOMPARE(f.view()->list()->isVisible(), shown);
        QCOMPARE(page->summary()->isVisible(), shown);
        for (QWidget* view : views) {
            QCOMPARE(shownFailure(view)->text(), text);
            QVERIFY(shownFailure(view)->retryButton()->isVisible());
        }

        // A refusal is not asked again by itself: the button does.
        f.keysRefused = false;
        // One click on one view is enough. The views share the tenant's holder, so its new load
        // brings back the drawer and the main view as well, which the checks below confirm.
        clickRetry(shownFailure(f.view()));
        QTRY_VERIFY(!shownFailure(f.view()) && f.view()->list()->isVisible());
        QCOMPARE(f.view()->model().cards().size(), 2);
        QVERIFY(drawer->list()->isVisible());
        QVERIFY(page->summary()->isVisible());
        for (QWidget* view : views)
            QVERIFY(!shownFailure(view));
    }

    void cardsShowTheirRecipientAndDates() {
        Fixture f(2);
        QVERIFY(f.openModule(kQuiet));
        // The quiet tenant's only distribution is back.
        QCOMPARE(f.view()->currentPage(), f.view()->emptyLabel()->parentWidget());
        QCOMPARE(f.view()->emptyLabel()->text(), QStringLiteral("Keine aktiven Schlüsselausgaben gefunden"));

        // Moves to the other tenant in the same window, so the list also has to drop the empty
        // page it showed for tenant 3.
        QVERIFY(f.openModule(kBusy));
        QTRY_COMPARE(f.view()->model().cards().size(), 2);
        QCOMPARE(f.view()->headingLabel()->text(), QStringLiteral("Schlüsselausgabe"));
        // allData adds the returned distribution to the two active ones, hence three cards and
        // another heading.
        f.notifier().setActiveDataViewMode(ActiveDataViewMode::allData);
        QTRY_COMPARE(f.view()->model().cards().size(), 3);
        QCOMPARE(f.view()->headingLabel()->text(), QStringLiteral("Alle Schlüsselausgaben"));
        const auto& cards = f.view()->model().cards();
        // The cards stand in the order in which the constructor inserted the records: nameless,
        // Anna, Beat. The indices below rely on it.
        QCOMPARE(cards[0].title, QStringLiteral("Unbekannt"));
        QCOMPARE(cards[0].subtitle, QStringLiteral("Nr. K-9 / Ausgabe Datum unbekannt"));
        QCOMPARE(cards[1].title, QStringLiteral("Anna Muster"));
        QCOMPARE(cards[1].subtitle, QStringLiteral("Nr. K-9 / Ausgabe 05.03.2024 / Rückgabe 01.06.2024"));
        QVERIFY(cards[1].returned);
        QVERIFY(!cards[2].returned);
        keepScreenshot(f.app.window.grab().toImage(), "key_result_view_all.png");

        // A click on a card selects it; the main view shows its form.
        const QRect rect = f.view()->list()->visualRect(f.view()->model().index(2));
        // Clicks 60 and 20 into the card, in viewport coordinates, as visualRect gives them.
        QTest::mouseClick(f.view()->list()->viewport(), Qt::LeftButton, {}, rect.topLeft() + QPoint(60, 20));
        QTRY_VERIFY(f.state().selectedDistribution);
        QCOMPARE(f.state().selectedDistribution->schluesselausgabeNachname, QStringLiteral("Roth"));
        auto* page = f.app.window.findChild<KeyManagementPage*>();
        // The cast is there because QCOMPARE wants both sides to have the same type.
        QTRY_COMPARE(page->currentView(), static_cast<QWidget*>(page->form()));
        QVERIFY(f.view()->model().cards()[2].selected);

        // A selected set lists only what was handed out from it.
        f.notifier().selectKey(f.state().keys.first());
        QTRY_COMPARE(f.view()->model().cards().size(), 2);
        f.notifier().setActiveDataViewMode(ActiveDataViewMode::activeOnly);
        QTRY_COMPARE(f.view()->model().cards().size(), 1);
    }

    // A new selection or a return changes only the cards concerned: the
    // other cards keep their texts as they were built (nothing is
    // formatted again) and only the changed rows are repainted.
    void aChangeTouchesOnlyTheCardsItConcerns() {
        Fixture f(2);
        QVERIFY(f.openModule(kBusy));
        f.notifier().setActiveDataViewMode(ActiveDataViewMode::allData);
        QTRY_COMPARE(f.view()->model().cards().size(), 3);
        const KeyResultListModel& model = f.view()->model();
        // Collects the address of each subtitle's characters. Copies of a QString share their
        // buffer, so an equal address means the text was carried over, while equal characters
        // alone could have been formatted again.
        const auto textsOf = [&model] {
            QList<const QChar*> out;
            for (const KeyResultCard& c : model.cards())
                out << c.subtitle.constData();
            return out;
        };
        QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
        QSignalSpy changes(&model, &QAbstractItemModel::dataChanged);
        // Turns the recorded dataChanged ranges into sorted rows, so one signal for rows 1 to 2
        // counts as 1 and 2. It empties the spy, so a call reports what happened since the last
        // one, and it keeps duplicates, so a row announced twice makes the comparison fail.
        const auto changedRows = [&changes] {
            QList<int> rows;
            for (const QList<QVariant>& args : changes)
                for (int r = args[0].toModelIndex().row(); r <= args[1].toModelIndex().row(); ++r)
                    rows << r;
            std::sort(rows.begin(), rows.end());
            changes.clear();
            return rows;
        };
        const QList<const QChar*> before = textsOf();
        const int anna = f.rowTitled(QStringLiteral("Anna Muster"));
        const int beat = f.rowTitled(QStringLiteral("Beat Roth"));

        f.tapCard(QStringLiteral("Anna Muster"));
        QTRY_VERIFY(model.cards()[anna].selected);
        QCOMPARE(changedRows(), QList<int>{anna});
        // Moving the selection concerns two cards: Anna's loses the mark and Beat's gains it.
        f.tapCard(QStringLiteral("Beat Roth"));
        QTRY_VERIFY(model.cards()[beat].selected);
        QVERIFY(!model.cards()[anna].selected);
        // changedRows is sorted, hence min before max. The outer parentheses keep the macro from
        // splitting its argument at the comma in the braces.
        QCOMPARE(changedRows(), (QList<int>{std::min(anna, beat), std::max(anna, beat)}));
        QCOMPARE(textsOf(), before);

        // Beat's key comes back: his card alone is built again.
        Fixture::entry(f.menu(QStringLiteral("Beat Roth")), QStringLiteral("Zurücknehmen"))->click();
        QTRY_VERIFY(f.dialogButton(QStringLiteral("Zurücknehmen")));
        f.dialogButton(QStringLiteral("Zurücknehmen"))->click();
        QTRY_VERIFY(model.cards()[beat].returned);
        // The spy has listened since before the first tap, so neither the selections nor the
        // return may have rebuilt the model.
        QCOMPARE(resets.size(), 0);
        // Asks just that Beat's row is among the changed ones; that the other cards were not built
        // again follows from the addresses compared below.
        QVERIFY(changedRows().contains(beat));
        const QList<const QChar*> after = textsOf();
        // For each row, "same address" has to equal "not Beat's row", which checks both sides at
        // once: the others kept their text and his was replaced. The rows can be compared one to
        // one because allData keeps a returned card in its place.
        for (int row = 0; row < after.size(); ++row)
            QCOMPARE(after[row] == before[row], row != beat);
    }

    void returningAsksThenStampsTheClocksInstant() {
        Fixture f(2);
        QVERIFY(f.openModule(kBusy));
        // The starting mode is checked because the test later expects the return itself to switch
        // it to allData.
        QCOMPARE(f.state().activeDataViewMode, ActiveDataViewMode::activeOnly);
        SuperContextMenuPopup* popup = f.menu(QStringLiteral("Beat Roth"));
        QVERIFY(popup);
        Fixture::entry(popup, QStringLiteral("Zurücknehmen"))->click();
        QTRY_VERIFY(f.dialogButton(QStringLiteral("Zurücknehmen")));
        QVERIFY(f.app.window.findChild<AppDialog*>()->titleLabel()->text() ==
                QStringLiteral("Schlüssel zurücknehmen"));
        // Opening the dialog must not send anything yet; the command may go out on the confirming
        // button alone.
        QVERIFY(f.requests(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN).empty());
        f.dialogButton(QStringLiteral("Zurücknehmen"))->click();
        QTRY_COMPARE(f.requests(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN).size(), size_t(1));
        const auto sent = unpacked<ProtoSchluesselausgabe>(
            f.requests(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN).front().command->data());
        // The command carries ticks, so they are turned back into epoch milliseconds before the
        // comparison with the fixture's clock.
        QCOMPARE(wire::ticksToEpochMillis(sent.schluesselausgabe_zurueck()),
                 f.clock.now().toDateTime().toMSecsSinceEpoch());
        // The view shows all records now; the card stays, faded.
        QTRY_COMPARE(f.state().activeDataViewMode, ActiveDataViewMode::allData);
        // Looked up again, since the list has just grown from the active cards to all of them.
        const int row = f.rowTitled(QStringLiteral("Beat Roth"));
        QVERIFY(row >= 0);
        QTRY_VERIFY(f.view()->model().cards()[row].returned);

        // On a returned card the entry is disabled.
        popup = f.menu(QStringLiteral("Beat Roth"));
        QVERIFY(!Fixture::entry(popup, QStringLiteral("Zurücknehmen"))->isEnabled());
        popup->close();

        // A refused return is reported.
        f.store.onCommand(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN, [](Records&, const StoreCall&) {
            return StoreAnswer::error(communicator::DATA_CONFLICT, "gesperrt");
        });
        // Anna and now Beat are back, so the nameless distribution is the one active card left,
        // and the one card whose return can still be asked for.
        f.notifier().setActiveDataViewMode(ActiveDataViewMode::activeOnly);
        QTRY_COMPARE(f.view()->model().cards().size(), 1);
        Fixture::entry(f.menu(QStringLiteral("Unbekannt")), QStringLiteral("Zurücknehmen"))->click();
        QTRY_VERIFY(f.dialogButton(QStringLiteral("Zurücknehmen")));
        f.dialogButton(QStringLiteral("Zurücknehmen"))->click();
        // Exactly one error: the successful return earlier must not have left any.
        QTRY_COMPARE(f.errors().size(), 1);
        QVERIFY(f.errors().first().startsWith(QStringLiteral("Fehler beim Aktualisieren: ")));
        QVERIFY(f.errors().first().contains(QStringLiteral("gesperrt")));
        // A refused return changes nothing, so the distribution stays active and listed.
        QCOMPARE(f.view()->model().cards().size(), 1);

        // So is one that got no answer: in the program's words, by its cause.
        f.store.onCommand(communicator::KEY_COMMAND_SCHLUESSEL_ZURUECKGEBEN, [](Records&, const StoreCall&) {
            return StoreAnswer{Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused"), {}};
        });
        Fixture::entry(f.menu(QStringLiteral("Unbekannt")), QStringLiteral("Zurücknehmen"))->click();
        QTRY_VERIFY(f.dialogButton(QStringLiteral("Zurücknehmen")));
        f.dialogButton(QStringLiteral("Zurücknehmen"))->click();
        // Looks for the text among all errors instead of counting, because the earlier refusal may
        // still be on the bus.
        QTRY_VERIFY(f.errors().contains(
            QStringLiteral("Fehler beim Aktualisieren: Der Server ist nicht erreichbar.")));
        QCOMPARE(f.view()->model().cards().size(), 1);
    }

    void exportAsksTheServerForTheShownList() {
        // Level 1 is enough here, so the test also shows that exporting works without write
        // permission.
        Fixture f(1);
        QVERIFY(f.openModule(kBusy));
        f.press(Key::exportKeys);
        QTRY_COMPARE(f.requests(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL).size(), size_t(1));
        auto sent = unpacked<key_management::ProtoKeyListPdfRequest>(
            f.requests(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL).back().query->data());
        // With no set selected the field is left out instead of being sent as 0, and activeOnly
        // sends include_inactive as false: the request describes the list as shown.
        QVERIFY(!sent.has_schluessel_id());
        QVERIFY(!sent.include_inactive());
        QTRY_COMPARE(f.opener->opened.size(), 1);
        QVERIFY(f.opener->opened.first().startsWith(f.dir.path()));
        // The path was not just passed on: the answer was written to that file in the fixture's
        // folder, where the picker had pointed.
        QVERIFY(QFileInfo::exists(f.opener->opened.first()));

        for (const KeyModel& k : f.state().keys) {
            if (k.schluesselId == f.key9)
                f.notifier().selectKey(k);
        }
        f.notifier().setActiveDataViewMode(ActiveDataViewMode::allData);
        // The second export has to follow the new selection and mode, so the id of K-9 and
        // include_inactive are both in the request now.
        f.press(Key::exportKeys);
        QTRY_COMPARE(f.requests(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL).size(), size_t(2));
        sent = unpacked<key_management::ProtoKeyListPdfRequest>(
            f.requests(communicator::KEY_QUERY_AUSGABEN_LIST_EXCEL).back().query->data());
        QCOMPARE(qint64(sent.schluessel_id()), f.key9);
        QVERIFY(sent.include_inactive());
    }

    void settingsSlideInAtAWidthOfTheWindow() {
        Fixture f(2);
        QVERIFY(f.openModule(kBusy));
        // The window has a minimum width, so the narrow end is the rule's.
        QCOMPARE(keySettingsPanelWidth(600, false), 280);
        QCOMPARE(keySettingsPanelWidth(400, true), 360);
        // On the desktop 420 of 1200 is 35 percent. At 2000 the panel stops at 460, and at 600,
        // checked above, it does not go below 280.
        for (const auto& [window, panel] : {std::pair{2000, 460}, std::pair{1200, 420}}) {
            f.app.window.resize(window, 820);
            // The sheet takes its width from the window, so the new size has to be in effect
            // before the settings are opened.
            QTRY_COMPARE(f.app.window.width(), window);
            f.press(Key::settings);
            QTRY_VERIFY(f.view()->settings());
            KeySettingsSlideIn* sheet = f.view()->settings();
            QCOMPARE(sheet->accessibleName(), QStringLiteral("Einstellungen"));
            QCOMPARE(sheet->panel()->width(), panel);
            // QRect::right() is x plus width minus 1, so a panel flush with the edge of a 1200
            // wide window ends at 1199. The wait gives the slide-in time to arrive.
            QTRY_COMPARE(sheet->panel()->geometry().right(), f.app.window.width() - 1);
            if (window == 1200)
                keepScreenshot(f.app.window.grab().toImage(), "key_settings_panel.png");
            // Pressed again it goes.
            f.press(Key::settings);
            QTRY_VERIFY(!f.view()->settings());
        }
        // A click beside the panel closes it too.
        f.press(Key::settings);
        QTRY_VERIFY(f.view()->settings());
        // A QPointer turns null when the sheet is deleted, so the check below shows that it is
        // really gone and not just hidden.
        QPointer<KeySettingsSlideIn> sheet = f.view()->settings();
        // The panel sits at the right edge, so the point 20, 20 of the sheet lies beside it.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(20, 20));
        QTRY_VERIFY(!sheet);
    }

    // The sheet leaves the window's title bar free, so its buttons stay in
    // reach, and is modal for the keyboard: the focus is in the panel, Tab
    // stays there, Escape closes it and the focus goes back.
    void settingsSlideInLeavesTheTitleBarAndHoldsTheKeyboard() {
        Fixture f(2);
        QVERIFY(f.openModule(kBusy));
        DesktopTitleBar* bar = nullptr;
        // Picks the title bar that is on screen, as the window may hold more than one.
        for (DesktopTitleBar* b : f.app.window.findChildren<DesktopTitleBar*>())
            if (b->isVisible())
                bar = b;
        QVERIFY(bar);
        // Remembered before the settings open, because the focus has to return to exactly this
        // widget at the end.
        QWidget* before = QApplication::focusWidget();
        f.press(Key::settings);
        QTRY_VERIFY(f.view()->settings());
        QPointer<KeySettingsSlideIn> sheet = f.view()->settings();
        // Both positions are mapped to the window, since bar and sheet need not share a parent.
        // The sheet has to begin where the bar ends.
        const int barBottom = bar->mapTo(&f.app.window, QPoint(0, bar->height())).y();
        QCOMPARE(sheet->mapTo(&f.app.window, QPoint(0, 0)).y(), barBottom);
        QWidget* buttons = bar->windowButtons();
        const QPoint onButtons = buttons->mapTo(&f.app.window, buttons->rect().center());
        // childAt gives the topmost visible child at the point, so a sheet lying over the buttons
        // would be found here in their place.
        QWidget* hit = f.app.window.childAt(onButtons);
        QVERIFY(hit && hit != sheet && !sheet->isAncestorOf(hit));

        const auto inSheet = [&sheet] {
            QWidget* focus = QApplication::focusWidget();
            return focus && (focus == sheet || sheet->isAncestorOf(focus));
        };
        QTRY_VERIFY(inSheet());
        // Checked after each Tab, so a single step out of the sheet is noticed even if the next
        // one would lead back in.
        for (int i = 0; i < 12; ++i) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY(inSheet());
        }
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!sheet);
        QCOMPARE(QApplication::focusWidget(), before);
    }

    // With the layout switch unset the workspace stays as it was: no narrow
    // frame, and a tapped card is selected where it is.
    void desktopTapSelectsWithoutLeaving() {
        Fixture f(2);
        QVERIFY(f.openModule(kBusy));
        QVERIFY(!f.app.window.findChild<KeyManagementMobileShell*>());
        QVERIFY(f.app.window.findChild<KeyManagementDrawer*>()->isVisible());
        QVERIFY(f.app.window.findChild<KeyManagementMainCommandBar*>()->isVisible());
        f.tapCard(QStringLiteral("Beat Roth"));
        QTRY_VERIFY(f.state().selectedDistribution);
        QCOMPARE(f.state().selectedDistribution->schluesselausgabeId, f.idOf(QStringLiteral("Beat")));
        QCOMPARE(f.location(), QStringLiteral("/key-management"));
        // Depth 0 means that no page was pushed on top of the module's root.
        QCOMPARE(f.app.router().depth(), 0);
    }

    // "Neue Ausgabe" after working in the lower part of another
    // distribution's form opens the new form at its top, with the person
    // fields in view, not scrolled where the other one was.
    void aNewDistributionOpensItsFormAtTheTop() {
        Fixture f(2);
        QVERIFY(f.openModule(kBusy));
        QWidget* window = &f.app.window;
        // Centre of a widget in window coordinates, which is what clickAt and turnWheel are given
        // here.
        const auto centreOf = [window](const QWidget* w) { return w->mapTo(window, w->rect().center()); };

        // The set K-10 in the drawer, then Beat Roth's card.
        QVERIFY(f.clickSet(f.key10));
        QTRY_VERIFY(f.rowTitled(QStringLiteral("Beat Roth")) >= 0);
        QListView* cards = f.view()->list();
        clickAt(
            window,
            cards->viewport()->mapTo(
                window, cards->visualRect(cards->model()->index(f.rowTitled(QStringLiteral("Beat Roth")), 0))
                            .center()));
        KeyManagementPage* page = nullptr;
        // Looks the page up on each try, because the main view or its form may come on screen only
        // after the click has been handled.
        QTRY_VERIFY((page = f.mainView()) && page->currentView() == page->form());
        QTRY_COMPARE(page->personSection()->firstName()->text(), QStringLiteral("Beat"));

        // Down to the distribution's fields with the wheel, and into
        // "Funktion".
        QWidget* viewport = page->form()->viewport();
        // True when the whole widget lies inside the visible part of the form; one that is cut off
        // at the edge does not count.
        const auto inView = [viewport](const QWidget* w) {
            return viewport->rect().contains(QRect(w->mapTo(viewport, QPoint(0, 0)), w->size()));
        };
        QScrollBar* scroll = page->form()->verticalScrollBar();
        // The form has to be taller than its viewport, otherwise it could not be scrolled and
        // being at the top afterwards would prove nothing.
        QTRY_VERIFY(scroll->maximum() > 0);
        QLineEdit* function = page->distributionSection()->function();
        // Turns the wheel until "Funktion" stands in the upper third of the viewport. The limit of
        // 30 turns ends the loop if the form stops moving, and the check after it then decides.
        for (int i = 0; i < 30 && function->mapTo(viewport, QPoint(0, 0)).y() > viewport->height() / 3; ++i)
            turnWheel(window, centreOf(viewport), -1);
        QVERIFY(inView(function));
        clickAt(window, centreOf(function));
        QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(function));
        // The starting point of the test: the form is scrolled and the first name is out of view,
        // so ending at the top needs a real jump.
        QVERIFY(scroll->value() > 0);
        QVERIFY(!inView(page->personSection()->firstName()));

        // "Neue Ausgabe" on the bar.
        CommandBarButton* add = f.addButton();
        QTRY_VERIFY(add->isVisible() && add->isEnabled());
        QCOMPARE(add->label(), QStringLiteral("Neue Ausgabe"));
        clickAt(window, centreOf(add));
        QTRY_VERIFY(f.state().isDraftNewDistribution);
        QTRY_COMPARE(page->personSection()->firstName()->text(), QString());
        QCOMPARE(page->currentView(), static_cast<QWidget*>(page->form()));
        // Compared at once, without waiting: by the time the new form's empty first name shows,
        // the position has to be back at 0.
        QCOMPARE(scroll->value(), 0);
        QVERIFY(inView(page->keySection()->serialNumber()));
        QVERIFY(inView(page->personSection()->firstName()));
    }

    // "Neue Ausgabe" while a new draft is open opens another empty form at
    // its top; when the open draft holds typed values it asks first, and
    // "Weiter bearbeiten" keeps them.
    void aNewDistributionOverADraft_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("answer");
        // An empty answer stands for "no question expected", as an untouched draft holds nothing
        // that could be lost.
        QTest::newRow("untouched") << QString() << QString();
        QTest::newRow("typed, discarded") << QStringLiteral("Zoé") << QStringLiteral("Verwerfen");
        QTest::newRow("typed, kept") << QStringLiteral("Zoé") << QStringLiteral("Weiter bearbeiten");
    }
    void aNewDistributionOverADraft() {
        QFETCH(QString, typed);
        QFETCH(QString, answer);
        Fixture f(2);
        QVERIFY(f.openModule(kBusy));
        QWidget* window = &f.app.window;
        const auto centreOf = [window](const QWidget* w) { return w->mapTo(window, w->rect().center()); };
        QVERIFY(f.clickSet(f.key10));
        CommandBarButton* add = f.addButton();
        QTRY_VERIFY(add->isVisible() && add->isEnabled());
        clickAt(window, centreOf(add));
        QTRY_VERIFY(f.state().isDraftNewDistribution);
        // The id of the first draft. Both drafts are new and for the same set, so a changed id is
        // what tells the second one from the first.
        const qint64 first = f.state().selectedDistribution->schluesselausgabeId;
        KeyManagementPage* page = nullptr;
        QTRY_VERIFY((page = f.mainView()) && page->currentView() == page->form());
        QLineEdit* firstName = page->personSection()->firstName();
        if (!typed.isEmpty()) {
            clickAt(window, centreOf(firstName));
            QTRY_COMPARE(QApplication::focusWidget(), static_cast<QWidget*>(firstName));
            // Typed as key presses into the focused field, so the draft counts as edited in the
            // way a user would edit it.
            QVERIFY(typeKeys(typed));
            QCOMPARE(firstName->text(), typed);
        }
        // Lower down in the form, as after working in it.
        QScrollBar* scroll = page->form()->verticalScrollBar();
        QTRY_VERIFY(scroll->maximum() > 0);
        // Goes down to the end of the form or stops after 30 turns, so that a kept or reset
        // position can be told apart later.
        for (int i = 0; i < 30 && scroll->value() < scroll->maximum(); ++i)
            turnWheel(window, centreOf(page->form()->viewport()), -1);
        QVERIFY(scroll->value() > 0);

        clickAt(window, centreOf(add));
        if (!answer.isEmpty()) {
            QPushButton* button = nullptr;
            // Finds the button again on each try, as the dialog may not be open yet right after
            // the click.
            QTRY_VERIFY((button = f.dialogButton(answer)));
            // Nothing is replaced while the question is open.
            QCOMPARE(f.state().selectedDistribution->schluesselausgabeId, first);
            QCOMPARE(firstName->text(), typed);
            clickAt(window, centreOf(button));
            QTRY_VERIFY(!openDialog(window));
        }
        // Keeping the draft has to leave everything as it was: same id, same typed text and the
        // same place in the form, not a jump to the top.
        if (answer == QStringLiteral("Weiter bearbeiten")) {
            QCOMPARE(f.state().selectedDistribution->schluesselausgabeId, first);
            QCOMPARE(firstName->text(), typed);
            QVERIFY(scroll->value() > 0);
            return;
        }
        QTRY_VERIFY(f.state().selectedDistribution->schluesselausgabeId != first);
        QVERIFY(f.state().isDraftNewDistribution);
        // The new draft belongs to the set selected in the drawer, which the replacement must not
        // have changed.
        QCOMPARE(f.state().selectedKey->schluesselId, f.key10);
        QVERIFY(!openDialog(window));
        QTRY_COMPARE(firstName->text(), QString());
        QCOMPARE(page->currentView(), static_cast<QWidget*>(page->form()));
        QCOMPARE(scroll->value(), 0);
    }

    // On a phone a tapped card opens its page, whose back button leads to
    // the module's root, not back through the history.
    void mobileCardOpensItsPageAndBackLeadsToTheRoot() {
        Fixture f(2, DeviceType::mobile);
        QVERIFY(f.openModule(kBusy));
        KeyManagementMobileShell* root = f.mobileShell();
        QVERIFY(root);
        QCOMPARE(root->page()->titleLabel()->text(), QStringLiteral("Schlüsselverwaltung"));
        // The drawer slides in over the list.
        QVERIFY(root->page()->drawerPanel()->findChild<KeyManagementDrawer*>());
        QTest::mouseClick(root->page()->drawerButton(), Qt::LeftButton);
        QVERIFY(root->page()->isDrawerOpen());
        // Closed again so that the drawer does not lie over the card tapped below.
        root->page()->closeDrawer();
        QVERIFY(!root->page()->backButton());
        QCOMPARE(root->resultView(), f.view());
        // On the phone's root the list stands alone; the form comes with the page of a
        // distribution.
        QVERIFY(!f.mainView());

        // Taken before the tap, so the expected location does not depend on what the tap selects.
        const qint64 beat = f.idOf(QStringLiteral("Beat"));
        f.tapCard(QStringLiteral("Beat Roth"));
        QTRY_COMPARE(f.location(), QStringLiteral("/key-management/distribution/%1").arg(beat));
        QCOMPARE(f.app.router().current()->route.name, QStringLiteral("key_management_detail"));
        QCOMPARE(f.state().selectedDistribution->schluesselausgabeId, beat);
        QTRY_VERIFY(f.mainView() && f.mainView()->currentView() == f.mainView()->form());
        QCOMPARE(f.mainView()->personSection()->firstName()->text(), QStringLiteral("Beat"));
        KeyManagementMobileShell* detail = f.mobileShell();
        // The card's page has a frame of its own, so the visible one must differ from the root's.
        QVERIFY(detail && detail != root);
        QVERIFY(!detail->page()->drawerButton());
        QVERIFY(!detail->addButton());

        QTest::mouseClick(detail->page()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(f.location(), QStringLiteral("/key-management"));
        QCOMPARE(f.app.router().current()->route.name, QStringLiteral("key_management"));
        // Back at depth 0, so the distribution's page is not left underneath the root.
        QCOMPARE(f.app.router().depth(), 0);
    }

    // The page of a distribution shows what the state holds as selected,
    // whatever id its location names.
    void mobileDetailShowsTheSelection() {
        Fixture f(2, DeviceType::mobile);
        QVERIFY(f.openModule(kBusy));
        const auto anna =
            std::find_if(f.state().distributions.begin(), f.state().distributions.end(),
                         [](const KeyDistribution& d) { return d.schluesselausgabeVorname == "Anna"; });
        QVERIFY(anna != f.state().distributions.end());
        // Guards the test's premise: if Anna's id were 5, location and selection would agree and
        // the check would show nothing.
        QVERIFY(anna->schluesselausgabeId != 5);
        // Selected first, then the route is entered; the page finds the selection already in the
        // state.
        f.notifier().selectDistribution(*anna);
        f.app.router().go(QStringLiteral("/key-management/distribution/5"));
        QTRY_VERIFY(f.mainView() && f.mainView()->currentView() == f.mainView()->form());
        QCOMPARE(f.mainView()->personSection()->firstName()->text(), QStringLiteral("Anna"));
        QCOMPARE(f.mainView()->personSection()->lastName()->text(), QStringLiteral("Muster"));
        // Opened directly, there is no history to go back through.
        QTest::mouseClick(f.mobileShell()->page()->backButton(), Qt::LeftButton);
        QTRY_COMPARE(f.location(), QStringLiteral("/key-management"));
    }

    // The floating button needs a selected key set and write permission;
    // it starts an empty draft for that set and opens its page.
    void mobileAddButtonFollowsSelectionAndLevel_data() {
        QTest::addColumn<int>("level");
        QTest::newRow("read") << 1;
        QTest::newRow("write") << 2;
    }
    void mobileAddButtonFollowsSelectionAndLevel() {
        QFETCH(int, level);
        Fixture f(level, DeviceType::mobile);
        QVERIFY(f.openModule(kBusy));
        MobileFloatingActionButton* add = f.mobileShell()->addButton();
        QVERIFY(add);
        // At both levels the button starts hidden, because no set is selected yet.
        QVERIFY(!add->isVisible());
        // Copied out of the state, since selecting the set changes the state that the iterator
        // points into.
        const KeyModel key10 = *std::find_if(f.state().keys.begin(), f.state().keys.end(),
                                             [&f](const KeyModel& k) { return k.schluesselId == f.key10; });
        f.notifier().selectKey(key10);
        QTRY_VERIFY(f.state().selectedKey);
        if (level < 2) {
            QVERIFY(!add->isVisible());
            // Pressed anyway, it changes nothing.
            f.mobileShell()->addDistribution();
            QVERIFY(!f.state().selectedDistribution);
            QCOMPARE(f.location(), QStringLiteral("/key-management"));
            return;
        }
        QTRY_VERIFY(add->isVisible());
        QCOMPARE(add->toolTip(), QStringLiteral("Neue Ausgabe"));
        keepScreenshot(f.app.window.grab().toImage(), QStringLiteral("key_management_mobile_root.png"));
        QTest::mouseClick(add, Qt::LeftButton);
        QTRY_VERIFY(f.location().startsWith(QStringLiteral("/key-management/distribution/")));
        // A copy as well, so the draft can still be compared after the new page has opened.
        const std::optional<KeyDistribution> draft = f.state().selectedDistribution;
        QVERIFY(draft);
        // The page's location names the draft by the id it was given, though it is not among the
        // stored distributions.
        QCOMPARE(f.app.router().current()->params.value(QStringLiteral("id")),
                 QString::number(draft->schluesselausgabeId));
        QCOMPARE(draft->schluesselId, f.key10);
        // Not one of the stored distributions: a new one.
        for (const KeyDistribution& d : f.state().distributions)
            QVERIFY(d.schluesselausgabeId != draft->schluesselausgabeId);
        QTRY_VERIFY(f.mainView() && f.mainView()->currentView() == f.mainView()->form());
        QVERIFY(f.mainView()->personSection()->firstName()->text().isEmpty());
        QVERIFY(f.mainView()->personSection()->lastName()->text().isEmpty());
        keepScreenshot(f.app.window.grab().toImage(), QStringLiteral("key_management_mobile_new.png"));
    }

    // A phone gives the panel nine tenths of the window, within the same bounds.
    void settingsOnAPhoneTakeMostOfTheWindow() {
        Fixture f(2, DeviceType::mobile);
        QVERIFY(f.app.shellWithLayout());
        // The module is not opened here: the sheet is built by itself on a plain host widget, so
        // just the active tenant has to be set.
        f.scope().read(sessionManagerProvider).setActiveTenant(kBusy);
        for (const auto& [window, panel] : {std::pair{400, 360}, std::pair{1000, 460}}) {
            // A new host for each width. It is the parent of the sheet and takes it along when it
            // goes out of scope at the end of the round.
            QWidget host;
            host.resize(window, 700);
            host.show();
            auto* sheet = new KeySettingsSlideIn(f.scope(), kBusy, &host);
            // Nine tenths of 400 are 360. Of 1000 they would be 900, so the upper bound of 460
            // applies.
            QCOMPARE(sheet->panel()->width(), panel);
            QTRY_COMPARE(sheet->panel()->geometry().right(), window - 1);
        }
    }
};

ORV_TEST_MAIN(TestKeyResultView)

} // namespace tst_key_result_view

#include "tst_key_result_view.moc"
