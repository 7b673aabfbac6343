/*
 * Drives the account menu with real mouse events and checks what it shows and changes. The menu
 * tests build an AccountMenuWorld, sign a user in with permitted tenant ids, an active id and the
 * envelopes the tenant list answers with, then open the popup and read its widgets. Replies arrive
 * through the event loop, so a test waits for the rows or the picker before it touches them.
 * Request counts taken before an action show whether it caused a fetch. The last test needs no
 * sign-in: it builds the licences page from its registered route.
 */
#include <QDir>
#include <QLabel>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QToolButton>
#include <QtTest>

#include "account_menu_world.h"
#include "app/help/widgets/help_registration.h"
#include "app/help/widgets/licenses_page.h"
#include "core/components/widgets/chip_selector.h"
#include "core/components/widgets/list_tile_row.h"
#include "core/config/app_info.h"
#include "core/core_data/tenants_notifier.h"
#include "core/navigation/module_registry.h"
#include "support/posted_events.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_account_menu {
using account_menu::TenantRow;

namespace {

using Envelopes = std::vector<communicator::ProtoQuery>;

// Carries the action of the tenant stream but an error in place of a tenant. The list has to skip
// such an envelope and still show the tenants that came with it.
communicator::ProtoQuery errorEnvelope() {
    communicator::ProtoQuery q;
    q.set_action(communicator::PROF_QUERY_STREAM_TENANTS);
    q.mutable_error()->set_code(communicator::DATA_NOT_FOUND);
    return q;
}

// Keeps the order in which the menu lists its rows, so comparing the result checks the order as
// well as which tenants are there.
QList<int> rowIds(const AccountTenantMenu& menu) {
    QList<int> ids;
    for (const TenantRow* row : menu.tenantRows())
        ids << row->tenantId();
    return ids;
}

// Null when the tenant has no row. The callers use the result unchecked, so they first wait until
// the menu has its rows.
TenantRow* rowOf(const AccountTenantMenu& menu, int tenantId) {
    for (TenantRow* row : menu.tenantRows()) {
        if (row->tenantId() == tenantId)
            return row;
    }
    return nullptr;
}

// Matches the label in the language shown at the moment. After a language switch the same chip has
// to be looked up by its new text: "Französisch" in German becomes "Français" in French. Null when
// no chip has the text.
ChoiceChip* chipLabelled(const AccountTenantMenu& menu, const QString& text) {
    for (ChoiceChip* chip : menu.languagePicker()->chips()) {
        if (chip->text() == text)
            return chip;
    }
    return nullptr;
}

} // namespace

} // namespace tst_account_menu

// The macro specialises a Qt template and has to stand at global scope, so the namespace is closed
// above and opened again below. It lets the data tables hold Envelopes in a column.
Q_DECLARE_METATYPE(tst_account_menu::Envelopes)

namespace tst_account_menu {

// Qt Test runs the private slots in turn, and one with a partner ending in _data once for each row
// of that table. Every run makes its own world, so no test depends on what another left behind.
class TestAccountMenu : public QObject {
    Q_OBJECT

private slots:
    // Permitted, active and listed go into the world; the remaining columns are what the menu must
    // show. The dividers follow from the rows: 2 when an active row has others below it, 1 when
    // there are selectable rows alone, 0 for a single active row or an empty list.
    void rowsFollowTheListAndTheActiveTenant_data() {
        QTest::addColumn<QList<int>>("permitted");
        QTest::addColumn<int>("active");
        QTest::addColumn<Envelopes>("listed");
        QTest::addColumn<bool>("hasActiveRow");
        QTest::addColumn<QList<int>>("rows");
        QTest::addColumn<int>("dividers");
        // Empty means that the language chips are shown; a text means that it is shown and there
        // are no chips.
        QTest::addColumn<QString>("status");

        const Envelopes three{tenantEnvelope(7, "Pfarrei St. Anna"), tenantEnvelope(8, "Pfarrei St. Josef"),
                              tenantEnvelope(9, "Kirchgemeinde Au")};
        // Tenant 8 is active and moves to the top; 7 and 9 keep the order of the list, which gives
        // 8, 7, 9.
        QTest::newRow("active first, the others in list order")
            << QList<int>{7, 8, 9} << 8 << three << true << QList<int>{8, 7, 9} << 2 << QString();
        QTest::newRow("one tenant: no divider before the chips")
            << QList<int>{7} << 7 << Envelopes{tenantEnvelope(7, "Pfarrei St. Anna")} << true << QList<int>{7}
            << 0 << QString();
        // The fetch succeeds but brings nothing. That is not a failure, so a status text appears
        // without a retry button.
        QTest::newRow("none") << QList<int>{7} << 7 << Envelopes{} << false << QList<int>{} << 0
                              << "Keine Konten gefunden";
        // Tenant 8 is permitted and active but missing from the list, so no row is marked active,
        // and 7 and 9 stay in list order.
        QTest::newRow("active tenant not listed: every tenant selectable")
            << QList<int>{7, 8, 9} << 8
            << Envelopes{tenantEnvelope(7, "Pfarrei St. Anna"), tenantEnvelope(9, "Kirchgemeinde Au")}
            << false << QList<int>{7, 9} << 1 << QString();
        // Three envelopes arrive and two rows are expected; the error also must not turn the whole
        // list into a failed one.
        QTest::newRow("error envelopes left out")
            << QList<int>{7, 8} << 7
            << Envelopes{tenantEnvelope(7, "Pfarrei St. Anna"), tenantEnvelope(8, "Pfarrei St. Josef"),
                         errorEnvelope()}
            << true << QList<int>{7, 8} << 2 << QString();
    }
    void rowsFollowTheListAndTheActiveTenant() {
        QFETCH(QList<int>, permitted);
        QFETCH(int, active);
        QFETCH(Envelopes, listed);
        QFETCH(bool, hasActiveRow);
        QFETCH(QList<int>, rows);
        QFETCH(int, dividers);
        QFETCH(QString, status);
        AccountMenuWorld world;
        world.signIn(permitted, active, listed);
        AccountTenantMenu* menu = world.open();
        QVERIFY(menu);
        // The rows are final once the loading widget is gone. The checks below compare at once and
        // would fail if they ran earlier.
        QTRY_VERIFY(!menu->findChild<QWidget*>(QStringLiteral("tenantsLoading")));

        // The row's name becomes part of the file name, with spaces as hyphens and colons dropped:
        // "one tenant: no divider before the chips" gives
        // account-menu-one-tenant-no-divider-before-the-chips.png.
        keepScreenshot(world.popup()->grab().toImage(),
                       QStringLiteral("account-menu-%1.png")
                           .arg(QString(QTest::currentDataTag())
                                    .replace(QLatin1Char(' '), QLatin1Char('-'))
                                    .remove(QLatin1Char(':'))));
        QCOMPARE(menu->header()->nameLabel()->text(), QString("anna"));
        QCOMPARE(menu->header()->signOutButton()->text(), QString("Abmelden"));
        QCOMPARE(rowIds(*menu), rows);
        QCOMPARE(menu->dividerCount(), dividers);
        const QList<TenantRow*> shown = menu->tenantRows();
        // The object name tells the active row from the selectable ones. The test for an empty
        // list comes first because first() must not be called on one.
        QCOMPARE(!shown.isEmpty() && shown.first()->objectName() == "activeTenantRow", hasActiveRow);
        // Every row but the active one can be chosen.
        for (int i = 0; i < shown.size(); ++i)
            QCOMPARE(shown[i]->objectName() == "tenantRow", !(hasActiveRow && i == 0));
        if (hasActiveRow) {
            auto* title = shown.first()->findChild<QWidget*>();
            QVERIFY(title);
            QVERIFY(shown.first()->findChild<QToolButton*>("showAccountButton"));
        }
        if (status.isEmpty()) {
            QVERIFY(menu->languagePicker() && menu->languagePicker()->isVisible());
        } else {
            QCOMPARE(menu->statusLabel()->text(), status);
            QVERIFY(!menu->languagePicker());
            // Retry belongs to a failed fetch; an empty list has nothing to try again.
            QVERIFY(!menu->retryButton());
        }
    }

    void aFailedListOffersARetryThatShowsTheList() {
        AccountMenuWorld world;
        // The first fetch fails; opening the menu does not fetch again.
        world.life.gateway.replyOnce(communicator::PROF_QUERY_STREAM_TENANTS,
                                     Reply::failure(grpc::StatusCode::INTERNAL, "weg"));
        // The failure is queued before this call because signing in sets off the fetch that has to
        // take it. The two tenants given here are what the later retry receives.
        world.signIn({7, 8}, 7,
                     {tenantEnvelope(7, "Pfarrei St. Anna"), tenantEnvelope(8, "Pfarrei St. Josef")});
        world.showWindow();
        // existing() gives null until something has created the provider, so that is tested before
        // its state. It also looks without reading; a read would fetch the failed list again and
        // spoil the count below.
        QTRY_VERIFY(world.life.scope().existing(tenantsProvider) &&
                    world.life.scope().existing(tenantsProvider)->state().hasError());
        // Counted after the failure has arrived, so the comparison further down shows that opening
        // the menu added no request.
        const int failed = world.tenantRequests();
        AccountTenantMenu* menu = world.open();
        QVERIFY(menu);
        QTRY_VERIFY(menu->retryButton());
        QCOMPARE(menu->statusLabel()->text(), QString("Konten konnten nicht geladen werden."));
        QCOMPARE(menu->retryButton()->text(), QString("Erneut versuchen"));
        QVERIFY(menu->tenantRows().isEmpty());
        QCOMPARE(world.tenantRequests(), failed);

        const int asked = world.tenantRequests();
        QTest::mouseClick(menu->retryButton(), Qt::LeftButton);
        QTRY_COMPARE(rowIds(*menu), (QList<int>{7, 8}));
        // Exactly one more request: the click fetches once, and showing the new rows does not
        // fetch again.
        QCOMPARE(world.tenantRequests(), asked + 1);
        QVERIFY(world.popup()->isVisible());
    }

    // Clicks the active row, which must do nothing, then another row, which must switch and close.
    // At the end a second user signs in, to show that the list is kept for a session and not
    // beyond it.
    void aTapSwitchesTheTenantAndClosesWithoutFetchingAgain() {
        AccountMenuWorld world;
        world.signIn({7, 8}, 7,
                     {tenantEnvelope(7, "Pfarrei St. Anna"), tenantEnvelope(8, "Pfarrei St. Josef")});
        AccountTenantMenu* menu = world.open();
        QVERIFY(menu);
        QTRY_COMPARE(rowIds(*menu), (QList<int>{7, 8}));
        const int asked = world.tenantRequests();
        // The popup is deleted after it closes. A QPointer turns null then, where a plain pointer
        // would be left dangling.
        QPointer<AnchoredMenu> popup = world.popup();

        // The active row has no tap action.
        QTest::mouseClick(rowOf(*menu, 7)->tile(), Qt::LeftButton);
        QCOMPARE(world.life.session().activeTenantId(), std::optional<int>(7));
        QVERIFY(popup && popup->isVisible());

        QTest::mouseClick(rowOf(*menu, 8)->tile(), Qt::LeftButton);
        // Compared without waiting: the switch takes effect within the click itself.
        QCOMPARE(world.life.session().activeTenantId(), std::optional<int>(8));
        // The choice is written to the preferences as well, not just held in the session.
        QCOMPARE(world.life.openPreferences()->value(SessionManager::activeTenantKey).toInt(), 8);
        QTRY_VERIFY(!popup);
        // Gives a fetch set off by the switch time to show up in the count; without the pause the
        // next check could pass too early.
        QTest::qWait(50);
        QCOMPARE(world.tenantRequests(), asked);

        // Another user's session fetches the list anew.
        world.life.addUser(QStringLiteral("beat"), 43, maskClaims({{7, {0}}}));
        world.life.signIn(QStringLiteral("beat"), 43);
        // The new session has to be in place before the tenants are read, or the read could still
        // meet the old one.
        QTRY_VERIFY(world.life.session().state().hasValue());
        QTRY_VERIFY(world.life.scope().read(tenantsProvider).state().hasValue());
        QCOMPARE(world.tenantRequests(), asked + 1);
    }

    // The first column names the gesture, the second the messages expected after it. An empty list
    // means that the gesture must post nothing.
    void holdsShowTheIds_data() {
        QTest::addColumn<QString>("how");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("short row hold") << "short" << QStringList{};
        QTest::newRow("full row hold") << "full" << QStringList{"PfarreiId: 7"};
        QTest::newRow("closed during the hold") << "close" << QStringList{};
        QTest::newRow("long press on the header") << "header" << QStringList{"UserId: 42"};
    }
    // Presses and releases are sent separately, so the test decides how long the button stays
    // down. kHold is the time after which a press counts as a hold, and the waits are multiples of
    // it.
    void holdsShowTheIds() {
        QFETCH(QString, how);
        QFETCH(QStringList, expected);
        AccountMenuWorld world;
        world.signIn({7, 8}, 8,
                     {tenantEnvelope(7, "Pfarrei St. Anna"), tenantEnvelope(8, "Pfarrei St. Josef")});
        AccountTenantMenu* menu = world.open();
        QVERIFY(menu);
        // Tenant 8 is active here, which makes 7 a selectable row: the hold is tried on a row that
        // also answers to a tap.
        QTRY_COMPARE(rowIds(*menu), (QList<int>{8, 7}));
        QWidget* tile = rowOf(*menu, 7)->tile();
        QPointer<AnchoredMenu> popup = world.popup();

        if (how == "header") {
            QTest::mousePress(menu->header(), Qt::LeftButton, {}, QPoint(10, 10));
            // The message has to come while the button is still down; the release follows only
            // afterwards.
            QTRY_COMPARE(world.messages(), expected);
            QTest::mouseRelease(menu->header(), Qt::LeftButton, {}, QPoint(10, 10));
        } else if (how == "full") {
            QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(5, 5));
            QTRY_COMPARE(world.messages(), expected);
            QTest::qWait(3 * int(AccountMenuWorld::kHold.count())); // once only
            QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(5, 5));
        } else {
            QTest::mousePress(tile, Qt::LeftButton, {}, QPoint(5, 5));
            if (how == "short")
                QTest::mouseRelease(tile, Qt::LeftButton, {}, QPoint(5, 5));
            else
                popup->close();
            // Three hold times with no message show that the release, or the closing of the popup,
            // ended the hold. A timer left running would have fired by now.
            QTest::qWait(3 * int(AccountMenuWorld::kHold.count()));
        }
        // Checked again after the gesture has ended, so a second message from the release or from
        // a repeated hold fails the test.
        QCOMPARE(world.messages(), expected);
    }

    void signOutResetsTheScope() {
        AccountMenuWorld world;
        world.signIn({7}, 7, {tenantEnvelope(7, "Pfarrei St. Anna")});
        AccountTenantMenu* menu = world.open();
        QVERIFY(menu);
        // The root's counter starts at 1 and goes to 2 when signing out resets the scope. The next
        // test expects it to stay at 1.
        QCOMPARE(world.life.root.counter(), 1);
        QTest::mouseClick(menu->header()->signOutButton(), Qt::LeftButton);
        QTRY_COMPARE(world.life.root.counter(), 2);
        QVERIFY(!world.life.openPreferences()->contains("x")); // the fixture's files still there
        QVERIFY(!world.life.auth.openStore()->read("access_token"));
    }

    // Makes the store unwritable after sign-in, so that signing out fails midway. The user has to
    // get one message and keep the menu, the scope and the session.
    void aFailedSignOutIsPostedAndTheMenuStays() {
        AccountMenuWorld world;
        world.signIn({7}, 7, {tenantEnvelope(7, "Pfarrei St. Anna")});
        AccountTenantMenu* menu = world.open();
        QVERIFY(menu);
        // The store file cannot be written any more: a folder stands in its place.
        QVERIFY(QFile::remove(world.life.auth.storePath()));
        // The file has to be removed first: mkpath cannot create a folder where a file has the
        // same name.
        QVERIFY(QDir().mkpath(world.life.auth.storePath()));

        QTest::mouseClick(menu->header()->signOutButton(), Qt::LeftButton);
        QTRY_COMPARE(world.messages().size(), 1);
        QVERIFY2(world.messages().first().startsWith("Fehler: "), qPrintable(world.messages().first()));
        QVERIFY(world.popup() && world.popup()->isVisible());
        // Lets events already posted run first. A reset that was merely queued would otherwise go
        // unseen by the two checks below.
        QVERIFY(postedEventsRan());
        QCOMPARE(world.life.root.counter(), 1);
        QVERIFY(world.life.session().state().hasValue());
    }

    void languageChipsSwitchEveryText() {
        AccountMenuWorld world;
        world.signIn({7, 8}, 7,
                     {tenantEnvelope(7, "Pfarrei St. Anna"), tenantEnvelope(8, "Pfarrei St. Josef")});
        AccountTenantMenu* menu = world.open();
        QVERIFY(menu);
        QTRY_VERIFY(menu->languagePicker());
        QStringList labels;
        for (ChoiceChip* chip : menu->languagePicker()->chips())
            labels << chip->text();
        QCOMPARE(labels, (QStringList{"Systemsprache", "Deutsch", "Englisch", "Französisch", "Italienisch"}));
        // Nothing has been chosen yet, so the chip for the system language, the first one, is the
        // chosen one.
        QVERIFY(menu->languagePicker()->chips().first()->isChosen());

        QTest::mouseClick(chipLabelled(*menu, "Französisch"), Qt::LeftButton);
        // The state is an optional language: a value is an explicit choice, and no value stands
        // for the system language, as the end of the test shows.
        QCOMPARE(world.life.scope().read(appLocaleProvider).state(),
                 std::optional<AppLanguage>(AppLanguage::fr));
        // Compared without waiting, so the texts of an open menu have to change within the click.
        QCOMPARE(menu->header()->signOutButton()->text(), QString("Se déconnecter"));
        QCOMPARE(rowOf(*menu, 7)->findChild<QToolButton*>("showAccountButton")->text(),
                 QString("Afficher le compte"));
        QVERIFY(chipLabelled(*menu, "Français")->isChosen());
        // The change is shown on its way, not at a jump.
        QVERIFY(chipLabelled(*menu, "Français")->chosenProgress() < 1);
        // The old chip fades out while the new one fades in. Right after the click neither is at
        // its end, and the two waits below see them arrive at 1 and 0.
        QVERIFY(chipLabelled(*menu, "Langue du système")->chosenProgress() > 0);
        QTRY_COMPARE(chipLabelled(*menu, "Français")->chosenProgress(), 1.0);
        QTRY_COMPARE(chipLabelled(*menu, "Langue du système")->chosenProgress(), 0.0);
        QVERIFY(chipLabelled(*menu, "Langue du système"));
        QVERIFY(menu->findChild<QLabel*>() != nullptr);

        QTest::mouseClick(chipLabelled(*menu, "Langue du système"), Qt::LeftButton);
        // Choosing the system language clears the choice instead of storing a language, and the
        // texts return to the German the menu started with.
        QCOMPARE(world.life.scope().read(appLocaleProvider).state(), std::nullopt);
        QCOMPARE(menu->header()->signOutButton()->text(), QString("Abmelden"));
        QVERIFY(chipLabelled(*menu, "Systemsprache")->isChosen());
    }

    // Only tenant 1 is permitted, yet 200 rows are expected: the rows follow the fetched list, not
    // the permitted ids. The list must scroll within its height limit, so that the chips below it
    // stay in view.
    void manyTenantsScrollInsideTheMenu() {
        AccountMenuWorld world;
        Envelopes listed;
        for (int id = 1; id <= 200; ++id)
            listed.push_back(tenantEnvelope(id, "Pfarrei " + std::to_string(id)));
        world.signIn({1}, 1, listed);
        AccountTenantMenu* menu = world.open();
        QVERIFY(menu);
        QTRY_COMPARE(menu->tenantRows().size(), 200);
        QVERIFY(menu->tenantScroller()->height() <= AccountTenantMenu::kMaxTenantListHeight);
        QVERIFY(menu->languagePicker()->isVisible());
        QVERIFY(world.popup()->height() < 700);
    }

    // Looks the page up by its route name, as registered by the help feature, and calls the
    // builder directly. No window, sign-in or tenant list is needed.
    void theLicencesPageShowsTheProgramAndTheTexts() {
        AccountMenuWorld world;
        registerHelpFeature(world.life.scope());
        const ModuleRoutes::PageBuilder* builder =
            world.life.scope().read(moduleRegistryProvider).framePage(QStringLiteral("help_licenses"));
        QVERIFY(builder);
        // Declared after the world, so the page is destroyed before the scope it was built from.
        std::unique_ptr<QWidget> widget((*builder)(RouteMatch{}, nullptr));
        auto* page = qobject_cast<LicensesPage*>(widget.get());
        QVERIFY(page);
        page->resize(1000, 700);
        page->show();
        QVERIFY(QTest::qWaitForWindowExposed(page));
        QCOMPARE(page->nameLabel()->text(), QString("Orvanta"));
        QCOMPARE(page->versionLabel()->text(), world.life.scope().read(appVersionLabelProvider));
        QVERIFY(!page->legalLabel()->text().isEmpty());
        QVERIFY(!page->logo()->pixmap().isNull());
        QCOMPARE(page->logo()->height(), LicensesPage::kLogoHeight);

        // Selects the first entry whose name starts with the given text and returns what the page
        // then shows, so it also tests that a selection changes the text. Without a match it
        // returns an empty string, and the check on it fails instead of crashing.
        const auto textOf = [&](const QString& name) {
            const QList<QListWidgetItem*> items = page->entries()->findItems(name, Qt::MatchStartsWith);
            if (items.isEmpty())
                return QString();
            page->entries()->setCurrentItem(items.first());
            return page->text()->toPlainText();
        };
        QVERIFY(textOf("Qt").contains("GNU LESSER GENERAL PUBLIC LICENSE"));
        QVERIFY(textOf("gRPC").contains("Apache License"));
        QVERIFY(textOf("gRPC").contains("gRPC authors"));
        QVERIFY(textOf("Protocol Buffers").contains("Redistribution and use"));
        // Taken last, so the picture shows the entry selected last, the one for Protocol Buffers.
        keepScreenshot(page->grab().toImage(), QStringLiteral("licenses-page.png"));
    }
};

ORV_TEST_MAIN(TestAccountMenu)

} // namespace tst_account_menu

#include "tst_account_menu.moc"
