/*
 * Checks the router's rules without any widgets: where each sign-in state may go, what a raised
 * gate does, and how locations, branches and parameters are kept. Each router is built from the
 * app's routes, a fixed sign-in state and a callable that reports the gate. Tests navigate and
 * then read the resulting match from current(), so a redirect shows up as a path other than the
 * one asked for.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/router/app_router.h"

using namespace orv;

// Lets the variant travel through QTest's data columns. The macro has to stand at global scope and
// ahead of the first addColumn or QFETCH that uses the type.
Q_DECLARE_METATYPE(orv::AuthState)

namespace {
AuthState signedIn() {
    return AuthAuthenticated{QStringLiteral("t")};
}
} // namespace

class TestAppRouter : public QObject {
    Q_OBJECT

private slots:
    // Crosses five sign-in states with six locations, once with the gate raised and once without,
    // which makes 60 rows.
    void redirects_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<bool>("gate");
        QTest::addColumn<AuthState>("auth");
        QTest::addColumn<QString>("expected");

        const QList<std::pair<const char*, AuthState>> states = {
            {"loading", AuthLoading{}},
            {"signed out", AuthUnauthenticated{}},
            {"failure", AuthFailure{QStringLiteral("x")}},
            {"awaiting code", AuthAwaitingConfirmation{}},
            {"signed in", signedIn()}};
        const QStringList locations = {
            "/", "/update", "/members", "/forgot-password", "/login-confirmation", "/help/licenses"};
        for (const auto& [name, auth] : states) {
            // AuthLoading sets none of the three flags, so while the state is unknown a location
            // stays as asked, except /update.
            const bool in = std::holds_alternative<AuthAuthenticated>(auth);
            const bool out = std::holds_alternative<AuthUnauthenticated>(auth) ||
                             std::holds_alternative<AuthFailure>(auth);
            const bool code = std::holds_alternative<AuthAwaitingConfirmation>(auth);
            for (const QString& loc : locations) {
                // Gate raised: only the update page.
                QTest::addRow("%s %s gate", name, qPrintable(loc)) << loc << true << auth << "/update";
                QString expected = loc;
                // The update page is left once the gate is down. The sign-in rules below come
                // later and win: awaiting a code, /update first becomes "/" and then
                // "/login-confirmation", while signed in it stays "/dashboard".
                if (loc == "/update")
                    expected = in ? "/dashboard" : "/";
                if (out)
                    expected = "/";
                else if (code)
                    expected = "/login-confirmation";
                QTest::addRow("%s %s", name, qPrintable(loc)) << loc << false << auth << expected;
            }
        }
    }

    void redirects() {
        QFETCH(QString, location);
        QFETCH(bool, gate);
        QFETCH(AuthState, auth);
        QFETCH(QString, expected);
        bool raised = gate;
        AppRouter router(appRoutes(), auth, [&] { return raised; });
        router.go(location);
        // Stops the test here if there is no match, since the next line dereferences it.
        QVERIFY(router.current());
        QCOMPARE(router.current()->path, expected);
    }

    void theGateRisingMovesToTheUpdatePage() {
        bool raised = false;
        // The gate is read through a reference to the local flag, so the test can raise it after
        // the router exists and then call refresh() to have the rules applied to the page on show.
        AppRouter router(appRoutes(), signedIn(), [&] { return raised; });
        QCOMPARE(router.current()->path, QString("/dashboard"));
        router.go("/members");
        // Created after the move to /members, so that the count of 1 stands for the gate's
        // redirect alone.
        QSignalSpy moved(&router, &AppRouter::locationChanged);
        raised = true;
        router.refresh();
        QCOMPARE(router.current()->path, QString("/update"));
        QCOMPARE(moved.count(), 1);
        router.go("/documents");
        QCOMPARE(router.current()->path, QString("/update"));
    }

    void branchesKeepTheirOwnLocations() {
        AppRouter router(appRoutes(), signedIn(), [] { return false; });
        router.go("/members/42");
        router.go("/documents/7/pdf");
        // The documents branch was visited in between, yet members comes back at /members/42 and
        // not at its first page.
        router.goBranch(int(AppBranch::members));
        QCOMPARE(router.current()->location, QString("/members/42"));
        QCOMPARE(router.currentBranch(), int(AppBranch::members));
        router.goBranch(int(AppBranch::documents));
        QCOMPARE(router.current()->params.value("ext"), QString("pdf"));
        router.goBranch(int(AppBranch::events)); // never visited: its first page
        QCOMPARE(router.current()->location, QString("/events"));
    }

    void parametersAreDecodedAndCannotChangeTheRoute() {
        AppRouter router(appRoutes(), signedIn(), [] { return false; });
        router.go("/members/12?tenantId=7");
        QCOMPARE(router.current()->route.name, QString("member_detail"));
        QCOMPARE(router.current()->params.value("id"), QString("12"));
        QCOMPARE(router.current()->query.value("tenantId"), QString("7"));

        // The values carry the characters that structure a location. Put in raw, "a/b?c=d" would
        // add a path segment and start a query, and "3&x=1" would add a second key x; the query
        // size of 1 below rules that out.
        QVERIFY(router.goNamed("member_detail", {{"id", "a/b?c=d"}}, {{"tenantId", "3&x=1"}}));
        QCOMPARE(router.current()->route.name, QString("member_detail"));
        QCOMPARE(router.current()->params.value("id"), QString("a/b?c=d"));
        QCOMPARE(router.current()->query.value("tenantId"), QString("3&x=1"));
        QCOMPARE(router.current()->query.size(), 1);

        const QString before = router.current()->location;
        router.go("/no/such/page");
        QCOMPARE(router.current()->location, before); // unknown: nothing changes
    }
};

QTEST_MAIN(TestAppRouter)
#include "tst_app_router.moc"
