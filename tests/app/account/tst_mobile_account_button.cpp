/*
 * Checks the account button of narrow windows: which form it takes for a given tenant list, and
 * the bottom sheet it opens. The world supplies the session and the replies, and NarrowWindow puts
 * a button on the world's scope into a shown window. From there the tests poll the button until
 * the list has reached it, then compare its form and initials or click through the sheet. The
 * sheet holds the same AccountTenantMenu as the popup, so a tap on a row switches the tenant of
 * the shared session, and the button follows.
 */
#include <QtTest>

#include <QToolButton>

#include "account_menu_world.h"
#include "app/account/widgets/mobile_account_button.h"
#include "shared/layout/widgets/modal_bottom_sheet.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Needed for the Form column of the data table. The macro has to stand outside every namespace,
// hence the full name.
Q_DECLARE_METATYPE(orv::MobileAccountButton::Form)

// Its own namespace: the tests of an area are compiled together.
namespace tst_mobile_account_button {

namespace {

// A narrow window with the button at the right of a top row.
struct NarrowWindow {
    // Held by value and parent of the button, so both go when the struct does. The scope passed in
    // has to outlive it, which is why the tests create the world first.
    QWidget window;
    MobileAccountButton* button = nullptr;

    explicit NarrowWindow(AppScope& scope) {
        auto* column = new QVBoxLayout(&window);
        column->setContentsMargins(0, 0, 0, 0);
        auto* row = new QHBoxLayout;
        // The stretch before the button pushes it to the right, the one at the end of the column
        // keeps the row at the top.
        row->addStretch(1);
        button = new MobileAccountButton(scope, &window);
        row->addWidget(button);
        column->addLayout(row);
        column->addStretch(1);
        window.resize(420, 800);
        window.show();
        // A QVERIFY here would merely leave the constructor and let the test go on with a hidden
        // window, so the program is stopped instead.
        if (!QTest::qWaitForWindowExposed(&window))
            qFatal("window not shown");
    }
};

} // namespace

class TestMobileAccountButton : public QObject {
    Q_OBJECT

private slots:
    // The list holds tenants 7 and 8 at most. The initials come from the words of the name: "Josef
    // Haus" gives JH, "Anna Kirche" gives AK.
    void showsTheActiveTenantOrWhatStandsForIt_data() {
        QTest::addColumn<int>("failures");
        QTest::addColumn<int>("active");
        QTest::addColumn<bool>("listed");
        QTest::addColumn<MobileAccountButton::Form>("form");
        QTest::addColumn<QString>("initials");
        QTest::newRow("the active tenant") << 0 << 8 << true << MobileAccountButton::Form::button << "JH";
        // Tenant 9 is permitted and active but not in the list, so the button falls back to the
        // first entry, 7.
        QTest::newRow("active not listed: the first")
            << 0 << 9 << true << MobileAccountButton::Form::button << "AK";
        QTest::newRow("no tenants") << 0 << 7 << false << MobileAccountButton::Form::placeholder << "";
        // Two failures, because a failed list is fetched again when it is read. With one, the
        // second fetch would succeed and the button would show a tenant.
        QTest::newRow("list failed") << 2 << 7 << true << MobileAccountButton::Form::failed << "";
    }
    void showsTheActiveTenantOrWhatStandsForIt() {
        QFETCH(int, failures);
        QFETCH(int, active);
        QFETCH(bool, listed);
        QFETCH(MobileAccountButton::Form, form);
        QFETCH(QString, initials);
        AccountMenuWorld world;
        // The fetch at sign-in and the one the button's read starts.
        for (int i = 0; i < failures; ++i)
            world.life.gateway.replyOnce(communicator::PROF_QUERY_STREAM_TENANTS,
                                         Reply::failure(grpc::StatusCode::INTERNAL, "weg"));
        std::vector<communicator::ProtoQuery> envelopes;
        if (listed)
            envelopes = {tenantEnvelope(7, "Anna Kirche"), tenantEnvelope(8, "Josef Haus")};
        world.signIn({7, 8, 9}, active, std::move(envelopes));
        NarrowWindow w(world.life.scope());
        QTRY_COMPARE(w.button->form(), form);
        // Looked at without reading: a read fetches a failed list again.
        QTRY_VERIFY(!world.life.scope().existing(tenantsProvider)->state().isLoading());
        // Compared again once loading is over, so a form that was merely passed through on the way
        // does not count.
        QCOMPARE(w.button->form(), form);
        QCOMPARE(w.button->initials(), initials);
        QCOMPARE(w.button->button()->isVisible(), form == MobileAccountButton::Form::button);
        if (form == MobileAccountButton::Form::button)
            QCOMPARE(w.button->button()->toolTip(), QStringLiteral("Konto / Mandant"));
        // Cuts out the top right corner: x from 300, 120 wide, up to the window's width of 420.
        // Spaces and colons become underscores, so "active not listed: the first" ends in
        // active_not_listed__the_first.png.
        keepScreenshot(w.window.grab(QRect(300, 0, 120, 60)).toImage(),
                       QStringLiteral("mobile_account_button_%1.png")
                           .arg(QTest::currentDataTag())
                           .replace(u' ', u'_')
                           .replace(u':', u'_'));
    }

    void aPressOpensTheMenuInASheetThatATenantTapCloses() {
        AccountMenuWorld world;
        world.signIn({7, 8}, 7, {tenantEnvelope(7, "Anna Kirche"), tenantEnvelope(8, "Josef Haus")});
        NarrowWindow w(world.life.scope());
        // The initials show that the tenant list has arrived and the button can be pressed.
        QTRY_COMPARE(w.button->initials(), QStringLiteral("AK"));
        QTest::mouseClick(w.button->button(), Qt::LeftButton);
        // Closing deletes the sheet. The QPointer then turns null, which is what the waits for a
        // closed sheet look for.
        QPointer<ModalBottomSheet> sheet = w.button->sheet();
        QVERIFY(sheet && sheet->isVisible());
        // Over the whole window, the panel on its bottom edge.
        QCOMPARE(sheet->geometry(), w.window.rect());
        QVERIFY(sheet->dragHandle()->isVisible());
        auto* menu = qobject_cast<AccountTenantMenu*>(sheet->content());
        QVERIFY(menu);
        QTRY_COMPARE(menu->tenantRows().size(), 2);
        // Waited for, since the panel need not be at its final place when the sheet first shows.
        QTRY_COMPARE(sheet->panel()->geometry().bottom(), w.window.rect().bottom());
        QVERIFY(sheet->panel()->height() < w.window.height());
        // The menu's top left corner, in the sheet's coordinates, has to lie inside the panel.
        QVERIFY(sheet->panel()->geometry().contains(menu->mapTo(sheet, QPoint(0, 0))));
        keepScreenshot(w.window.grab().toImage(), QStringLiteral("mobile_account_sheet.png"));

        // A press on the active row changes nothing; another tenant
        // switches and closes.
        QTest::mouseClick(menu->tenantRows().at(0)->tile(), Qt::LeftButton);
        QVERIFY(sheet && sheet->isVisible());
        QTest::mouseClick(menu->tenantRows().at(1)->tile(), Qt::LeftButton);
        QCOMPARE(world.life.session().activeTenantId(), std::optional<int>(8));
        QTRY_VERIFY(!sheet);
        // The button listens to the session: after the switch from 7 to 8 its initials change from
        // AK to JH without a new window.
        QTRY_COMPARE(w.button->initials(), QStringLiteral("JH"));

        // The dimmed part closes a sheet too.
        QTest::mouseClick(w.button->button(), Qt::LeftButton);
        sheet = w.button->sheet();
        QVERIFY(sheet);
        // The point is 20 pixels below the top edge, above the panel, which sits at the bottom.
        // The click therefore lands on the dimmed part.
        QTest::mouseClick(sheet, Qt::LeftButton, {}, QPoint(200, 20));
        QTRY_VERIFY(!sheet);
        // Closing this way chooses nothing; tenant 8 stays active.
        QCOMPARE(world.life.session().activeTenantId(), std::optional<int>(8));
    }
};

ORV_TEST_MAIN(TestMobileAccountButton)

} // namespace tst_mobile_account_button

#include "tst_mobile_account_button.moc"
