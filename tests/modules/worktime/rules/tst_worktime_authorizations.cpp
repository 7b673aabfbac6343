/*
 * Checks how the five worktime levels follow from permission numbers, how two of them pick the
 * input form, and how a tenant's levels react to a reloaded permission catalogue. The first two
 * tests call the resolving functions directly with table rows. The last one signs in a session
 * whose token holds permission bits per tenant, reads the providers, then swaps the server's
 * catalogue and loads the same token again. kKeys fixes the order shared by the bit numbers and
 * the compared lists, so a new action needs the same position in kKeys and levels().
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/permission_mask.h"
#include "core/permissions/permission_service.h"
#include "modules/worktime/state/worktime_authorizations.h"
#include "support/await_answer.h"
#include "support/session_fixture.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_worktime_authorizations {

using Level = WorktimeAuthorizationLevel;

} // namespace tst_worktime_authorizations

// The macro specialises a Qt template and must stand at global scope, so the namespace is closed
// above and reopened below. Test columns of this type need the registration.
Q_DECLARE_METATYPE(orv::WorktimeAuthorizationLevel)

namespace tst_worktime_authorizations {

namespace {

const QStringList kKeys{WorktimeActionKeys::startStop, WorktimeActionKeys::lunch,
                        WorktimeActionKeys::travelCosts, WorktimeActionKeys::inputFromTo,
                        WorktimeActionKeys::inputHours};

// Index k here belongs to key k of kKeys. Comparing strings lets a failure print both values.
QStringList levels(const WorktimeAuthorizations& a) {
    return {toString(a.startStop), toString(a.lunch), toString(a.travelCosts), toString(a.inputFromTo),
            toString(a.inputHours)};
}

QString catalogueMask(int bit) {
    return QString::fromLatin1(PermissionMask::fromBits({bit}).bytes().toBase64());
}

// The module's five actions: action k reads with bit 2k and writes with
// bit 2k + 1, in the order of kKeys (the catalogue's own order may differ).
QJsonArray catalogue(const QStringList& keys) {
    QJsonArray entries;
    for (const QString& key : keys) {
        // A key outside kKeys would give k = -1 and negative bits, so callers pass only keys from
        // that list. For lunch k is 1: read bit 2, write bit 3.
        const int k = int(kKeys.indexOf(key));
        entries.append(QJsonObject{{"profileactionSys", key},
                                   {"profileactionPermissionMaskRead", catalogueMask(2 * k)},
                                   {"profileactionPermissionMaskWrite", catalogueMask(2 * k + 1)}});
    }
    return entries;
}

} // namespace

// Qt Test uses a slot ending in _data to fill the table for the slot of the same name, which then
// runs once per row.
class TestWorktimeAuthorizations : public QObject {
    Q_OBJECT

private slots:
    void levelOfAPermission_data() {
        QTest::addColumn<int>("permission");
        QTest::addColumn<Level>("level");
        QTest::newRow("3") << 3 << Level::write;
        QTest::newRow("2") << 2 << Level::write;
        QTest::newRow("1") << 1 << Level::read;
        QTest::newRow("0") << 0 << Level::none;
        QTest::newRow("-1") << -1 << Level::none;
    }
    void levelOfAPermission() {
        QFETCH(int, permission);
        QFETCH(Level, level);
        // Each key answers its own value; every other key is unknown (0).
        for (int field = 0; field < kKeys.size(); ++field) {
            // Recording the questions proves that each action is looked up once, in kKeys order,
            // for the tenant passed in.
            QStringList askedKeys;
            QList<int> askedTenants;
            const WorktimeAuthorizations a = resolveWorktimeAuthorizations(
                [&](const QString& key, int tenant) {
                    askedKeys << key;
                    askedTenants << tenant;
                    return key == kKeys[field] ? permission : 0;
                },
                17);
            // For permission 2 and field 1 this is none, write, none, none, none; a resolver that
            // swapped two fields would fail.
            QStringList expected(kKeys.size(), toString(Level::none));
            expected[field] = toString(level);
            QCOMPARE(levels(a), expected);
            QCOMPARE(askedKeys, kKeys);
            QCOMPARE(askedTenants, QList<int>(kKeys.size(), 17));
        }
    }

    void inputMode_data() {
        QTest::addColumn<Level>("fromTo");
        QTest::addColumn<Level>("hours");
        QTest::addColumn<bool>("whenPreferringFromTo");
        QTest::addColumn<bool>("whenPreferringHours");
        // The rows cover the nine pairs of levels. The higher level decides; equal levels leave
        // the choice to the preference, except none with none, which gives hours either way.
        QTest::newRow("write, write: preferred") << Level::write << Level::write << true << false;
        QTest::newRow("write, read: from/to") << Level::write << Level::read << true << true;
        QTest::newRow("write, none: from/to") << Level::write << Level::none << true << true;
        QTest::newRow("read, write: hours") << Level::read << Level::write << false << false;
        QTest::newRow("none, write: hours") << Level::none << Level::write << false << false;
        QTest::newRow("none, read: hours") << Level::none << Level::read << false << false;
        QTest::newRow("none, none: hours") << Level::none << Level::none << false << false;
        QTest::newRow("read, read: preferred") << Level::read << Level::read << true << false;
        QTest::newRow("read, none: from/to") << Level::read << Level::none << true << true;
    }
    void inputMode() {
        QFETCH(Level, fromTo);
        QFETCH(Level, hours);
        QFETCH(bool, whenPreferringFromTo);
        QFETCH(bool, whenPreferringHours);
        WorktimeAuthorizations a;
        a.inputFromTo = fromTo;
        a.inputHours = hours;
        QCOMPARE(resolveWorktimeInputUsesFromTo(a, true), whenPreferringFromTo);
        QCOMPARE(resolveWorktimeInputUsesFromTo(a, false), whenPreferringHours);
    }

    // The record of a tenant follows the catalogue the sign-in server
    // sends: a new catalogue recomputes it, another tenant stays apart.
    void followsTheLoadedPermissions() {
        SessionLife life;
        life.auth.server.setActionPermissions(
            catalogue({WorktimeActionKeys::startStop, WorktimeActionKeys::lunch}));
        // Tenant 4: start/stop write, lunch read, hours input write (not
        // in the first catalogue); tenant 9: lunch write.
        life.addUser("dora", 21, maskClaims({{4, {1, 2, 9}}, {9, {3}}}));
        const TestTokenPair tokens = life.seedTokensFor("dora");
        QVERIFY(life.settled());
        QVERIFY(life.session().state().hasValue());

        WorktimeAuthorizationsNotifier& four = life.scope().read(worktimeAuthorizationsProvider, 4);
        WorktimeAuthorizationsNotifier& nine = life.scope().read(worktimeAuthorizationsProvider, 9);
        // Bit 9 is already in the token, but no catalogue entry names it yet, so hours input is
        // none. The extra parentheses keep the commas in the braces from splitting the macro's
        // arguments.
        QCOMPARE(levels(four.state()),
                 (QStringList{toString(Level::write), toString(Level::read), toString(Level::none),
                              toString(Level::none), toString(Level::none)}));
        QCOMPARE(toString(nine.state().lunch), toString(Level::write));
        QVERIFY(!resolveWorktimeInputUsesFromTo(four.state(), true));

        life.auth.server.setActionPermissions(catalogue(kKeys));
        // The spies start after the first levels were read, so they count just the changes of the
        // reload.
        QSignalSpy changed(&four, &StateHolder::changed);
        QSignalSpy nineChanged(&nine, &StateHolder::changed);
        const Status loaded = awaitOne<Status>([&](QObject* context, Callback<Status> done) {
            life.scope()
                .read(permissionServiceProvider)
                .loadAllPermissionsFromToken(tokens.accessToken, context, done);
        });
        QVERIFY2(loaded.isOk(), qPrintable(loaded.isOk() ? QString() : loaded.errorMessage()));
        // Only inputHours changes, from none to write; travelCosts and inputFromTo stay none
        // because tenant 4 holds none of the bits 4 to 7.
        QCOMPARE(changed.count(), 1);
        QCOMPARE(toString(four.state().inputHours), toString(Level::write));
        QCOMPARE(toString(four.state().startStop), toString(Level::write));
        QCOMPARE(toString(nine.state().lunch), toString(Level::write));
        // Tenant 9 holds just bit 3, which the first catalogue already named, so its levels come
        // out equal and no signal may follow.
        QCOMPARE(nineChanged.count(), 0);
    }
};

ORV_TEST_MAIN(TestWorktimeAuthorizations)

} // namespace tst_worktime_authorizations

#include "tst_worktime_authorizations.moc"
