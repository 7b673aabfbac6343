/*
 * Tests AppRouter on its own, with routes whose page builders are empty, so only matching,
 * guarding and the stack of pushed pages are exercised. A router is built from a route table, an
 * auth state and a function that tells whether the update gate is raised; the outcome is read from
 * current(), depth(), the branch calls and the locationChanged signal. The gate function is asked
 * again later on, so a test raises the gate by changing a captured bool. Answers of pushed pages
 * arrive through the event loop, which is why they are waited for after a pop or a navigation.
 */
#include <QSignalSpy>
#include <QtTest>

#include "app/router/app_router.h"
#include "core/navigation/module_registry.h"
#include "support/posted_events.h"
#include "support/test_main.h"

using namespace orv;

// AuthState is a column of the redirect table and AppTabId one of the table of refused route
// names, so both must be known as meta-types.
Q_DECLARE_METATYPE(orv::AuthState)
Q_DECLARE_METATYPE(orv::AppTabId)

// Its own namespace: the tests of an area are compiled together.
namespace tst_app_router {

namespace {

// The starting state for the tests that are not about the guards. With AuthUnauthenticated
// instead, a location such as "/members" would end at "/" before any route could be examined.
AuthState signedIn() {
    return AuthAuthenticated{QStringLiteral("t")};
}

// Looks the index up in the tab's own description, so that the tests hold no branch numbers that a
// new order of tabs would make wrong.
int branchOf(AppTabId tab) {
    return tabById(tab).branchIndex;
}

// What two modules give: members a list and a person page, documents only
// a page with two parameters (its branch start stays a placeholder).
ModuleRegistry twoModules() {
    ModuleRegistry modules;
    // module() gives access to the entry inside the registry, so what is added through this
    // reference is part of the registry returned below.
    ModuleRoutes& members = modules.module(AppTabId::members);
    members.add("/members", "members_result", {});
    members.add("/members/:id", "member_detail", {});
    // The only documents route has two parameters. "/documents" does not match it, and that leaves
    // the start of the branch to the placeholder.
    modules.module(AppTabId::documents).add("/documents/:id/:ext", "documents_detail", {});
    return modules;
}

QList<RouteDef> routes() {
    return appRoutes(twoModules());
}

// A caller of push that counts the answers it hears.
struct Caller : QObject {
    QList<QVariant> answers;
    // The callback holds a plain this, so the same Caller has to be passed to push as the
    // receiver. The router drops an answer whose receiver is gone, and thereby the lambda does not
    // run on a destroyed object.
    Callback<QVariant> done() {
        return [this](QVariant v) { answers.append(v); };
    }
};

} // namespace

// A signed-in router with the gate down stands on "/dashboard" right after construction. Some
// tests rely on that and compare with it without a go() of their own.
class TestAppRouter : public QObject {
    Q_OBJECT

private slots:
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
        // Six locations, five auth states and two gate positions make 60 rows. The list mixes
        // pages from before the sign-in, a module's page, the update page and a help page.
        const QStringList locations = {
            "/", "/update", "/members", "/forgot-password", "/login-confirmation", "/help/licenses"};
        for (const auto& [name, auth] : states) {
            // Loading sets none of the three flags. Its locations therefore stay as asked, apart
            // from "/update", which is left for "/" when the gate is down.
            const bool in = std::holds_alternative<AuthAuthenticated>(auth);
            const bool out = std::holds_alternative<AuthUnauthenticated>(auth) ||
                             std::holds_alternative<AuthFailure>(auth);
            const bool code = std::holds_alternative<AuthAwaitingConfirmation>(auth);
            for (const QString& loc : locations) {
                // Gate raised: only the update page.
                QTest::addRow("%s %s gate", name, qPrintable(loc)) << loc << true << auth << "/update";
                QString expected = loc;
                // With the gate down nobody stays on the update page. This is only the first
                // answer: for signed-out, failed and code-awaiting states the lines below replace
                // it.
                if (loc == "/update")
                    expected = in ? "/dashboard" : "/";
                // A failed sign-in counts as signed out, and both send all six locations to "/",
                // "/forgot-password" included. Awaiting a code leads to the confirmation page in
                // the same way.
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
        AppRouter router(routes(), auth, [&] { return raised; });
        router.go(location);
        // current() is a pointer, so it is checked before the next line dereferences it.
        QVERIFY(router.current());
        QCOMPARE(router.current()->path, expected);
    }

    void theGateRisingMovesToTheUpdatePage() {
        bool raised = false;
        AppRouter router(routes(), signedIn(), [&] { return raised; });
        QCOMPARE(router.current()->path, QString("/dashboard"));
        router.go("/members");
        // Created after the go(), so that the count covers only the move caused by the gate.
        QSignalSpy moved(&router, &AppRouter::locationChanged);
        // Changing the flag moves nothing by itself; the router asks the gate again when refresh()
        // is called or a navigation starts. That the later go() ends on the same page shows that
        // the gate holds.
        raised = true;
        router.refresh();
        QCOMPARE(router.current()->path, QString("/update"));
        QCOMPARE(moved.count(), 1);
        router.go("/documents");
        QCOMPARE(router.current()->path, QString("/update"));
    }

    void branchesKeepTheirOwnLocations() {
        AppRouter router(routes(), signedIn(), [] { return false; });
        router.go("/members/42");
        router.go("/documents/7/pdf");
        // Returning to a branch restores the full location with its parameters and not the start
        // of the branch. Here that is "/members/42", although the documents were visited in
        // between.
        router.goBranch(branchOf(AppTabId::members));
        QCOMPARE(router.current()->location, QString("/members/42"));
        QCOMPARE(router.currentBranch(), branchOf(AppTabId::members));
        router.goBranch(branchOf(AppTabId::documents));
        QCOMPARE(router.current()->params.value("ext"), QString("pdf"));
        router.goBranch(branchOf(AppTabId::events)); // never visited: its first page
        QCOMPARE(router.current()->location, QString("/events"));
    }

    void parametersAreDecodedAndCannotChangeTheRoute() {
        AppRouter router(routes(), signedIn(), [] { return false; });
        router.go("/members/12?tenantId=7");
        QCOMPARE(router.current()->route.name, QString("member_detail"));
        QCOMPARE(router.current()->params.value("id"), QString("12"));
        QCOMPARE(router.current()->query.value("tenantId"), QString("7"));

        // Put into the path unencoded, "a/b?c=d" would add a segment and start a query, and
        // "3&x=1" would become two parameters. The single entry in the query proves that x did not
        // turn into a parameter of its own.
        QVERIFY(router.goNamed("member_detail", {{"id", "a/b?c=d"}}, {{"tenantId", "3&x=1"}}));
        QCOMPARE(router.current()->route.name, QString("member_detail"));
        QCOMPARE(router.current()->params.value("id"), QString("a/b?c=d"));
        QCOMPARE(router.current()->query.value("tenantId"), QString("3&x=1"));
        QCOMPARE(router.current()->query.size(), 1);

        // Taken as the full location, so a change in the query alone would be noticed as well.
        const QString before = router.current()->location;
        router.go("/no/such/page");
        QCOMPARE(router.current()->location, before); // unknown: nothing changes
    }

    // An empty name is expected where no module gives a named route: at a placeholder and at the
    // frame's own pages in this table. The branch must be right even then.
    void eachBranchStartLeadsSomewhere_data() {
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("name");
        QTest::addColumn<int>("branch");
        QTest::newRow("a module's own route") << "/members"
                                              << "members_result" << branchOf(AppTabId::members);
        QTest::newRow("a module without routes") << "/events"
                                                 << "" << branchOf(AppTabId::events);
        QTest::newRow("a module without a route at its start") << "/documents"
                                                               << "" << branchOf(AppTabId::documents);
        // This page belongs to the documents branch although the start of that branch is a
        // placeholder; the two do not exclude each other.
        QTest::newRow("its route beside the placeholder")
            << "/documents/9/pdf"
            << "documents_detail" << branchOf(AppTabId::documents);
        QTest::newRow("the dashboard") << "/dashboard"
                                       << "" << branchOf(AppTabId::dashboard);
        QTest::newRow("key management") << "/key-management"
                                        << "" << branchOf(AppTabId::keyManagement);
        // The branch comes from a constant because it is not looked up through a tab. The query
        // has to survive, since the test compares the whole location.
        QTest::newRow("the full search") << "/fullsearch?tenantId=3"
                                         << "" << kSearchBranchIndex;
    }
    void eachBranchStartLeadsSomewhere() {
        QFETCH(QString, location);
        QFETCH(QString, name);
        QFETCH(int, branch);
        AppRouter router(routes(), signedIn(), [] { return false; });
        router.go(location);
        QCOMPARE(router.current()->location, location);
        QCOMPARE(router.current()->route.name, name);
        QCOMPARE(router.currentBranch(), branch);
    }

    void withoutItsModuleARouteNameIsGone() {
        // An empty registry, so no route comes from a module. "/members/4" then matches nothing,
        // and the router stays on the dashboard where it started.
        AppRouter router(appRoutes(ModuleRegistry()), signedIn(), [] { return false; });
        QVERIFY(!router.goNamed("member_detail", {{"id", "4"}}));
        router.go("/members/4");
        QCOMPARE(router.current()->location, QString("/dashboard"));
        // The tab still leads to its placeholder; no route has a name there.
        router.goBranch(branchOf(AppTabId::members), true);
        QCOMPARE(router.current()->location, QString("/members"));
        QVERIFY(router.current()->route.name.isEmpty());
        // Several routes have an empty name, so looking one up by it must be refused; otherwise it
        // would lead to whichever nameless route came first.
        QVERIFY(!router.goNamed(""));
    }

    // twoModules() already gives member_detail for the members, and each row adds one more route
    // through the module in the second column. "login" is taken by the frame's own routes, and an
    // empty name is refused even though no module used it before.
    void aRouteNameGivenTwiceOrNoneFailsAtStart_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<AppTabId>("second");
        QTest::newRow("by two modules") << "member_detail" << AppTabId::keyManagement;
        QTest::newRow("twice by one module") << "member_detail" << AppTabId::members;
        QTest::newRow("a name of the frame") << "login" << AppTabId::events;
        QTest::newRow("no name at all") << "" << AppTabId::events;
    }
    void aRouteNameGivenTwiceOrNoneFailsAtStart() {
        QFETCH(QString, name);
        QFETCH(AppTabId, second);
        ModuleRegistry modules = twoModules();
        // The added path is a new one, such as "/events/other/:id", so the name is the only thing
        // that can cause the error.
        modules.module(second).add(tabById(second).path + "/other/:id", name, {});
        try {
            // Building the table and building the router both stand inside the try, so the error
            // may come from either step.
            AppRouter router(appRoutes(modules), signedIn(), [] { return false; });
            QFAIL("a table with a name given twice was accepted");
        } catch (const RouteTableError& e) {
            // A route without a name can only be reported by its path. Searching for the empty
            // name would prove nothing, as any text contains an empty string.
            const QString text = QString::fromUtf8(e.what());
            QVERIFY2(name.isEmpty() ? text.contains("/other/:id") : text.contains(name), e.what());
        }
    }

    void aPushedPageHandsItsAnswerBackOnce() {
        AppRouter router(routes(), signedIn(), [] { return false; });
        router.go("/members");
        Caller caller;
        QSignalSpy moved(&router, &AppRouter::locationChanged);
        // The answer goes to the caller through the callback, while the 42 travels the other way:
        // it is handed to the pushed page as its extra value.
        QVERIFY(router.pushNamed("member_detail", {{"id", "7"}}, {}, &caller, caller.done(), 42));
        QCOMPARE(router.depth(), 1);
        QCOMPARE(router.current()->route.name, QString("member_detail"));
        QCOMPARE(router.current()->extra, QVariant(42));
        // The page underneath is still the branch's place.
        QCOMPARE(router.branchLocation(branchOf(AppTabId::members)), QString("/members"));

        QVERIFY(router.pop(QString("Anna")));
        QCOMPARE(router.depth(), 0);
        QCOMPARE(router.current()->location, QString("/members"));
        // One signal for the push and one for the pop; the spy was created after the go() that
        // came before them.
        QCOMPARE(moved.count(), 2);
        QVERIFY(caller.answers.isEmpty()); // never inside the call
        QTRY_COMPARE(caller.answers, QList<QVariant>({QString("Anna")}));
        QVERIFY(!router.pop());
        // A second answer would come through the event loop, so the posted events have to run
        // before the count of one means anything.
        QVERIFY(postedEventsRan());
        QCOMPARE(caller.answers.size(), 1);
    }

    void aCallerGoneBeforeTheAnswerHearsNothing() {
        AppRouter router(routes(), signedIn(), [] { return false; });
        bool heard = false;
        // Created on the heap so that it can be destroyed between the push and the pop, while
        // heard outlives both.
        auto* caller = new QObject;
        QVERIFY(router.push("/members/3", caller, [&heard](QVariant) { heard = true; }));
        delete caller;
        // The page is still taken off and the pop succeeds; only the answer is lost with its
        // receiver.
        QVERIFY(router.pop(1));
        QVERIFY(postedEventsRan());
        QVERIFY(!heard);
        QCOMPARE(router.current()->location, QString("/dashboard"));
    }

    void popWithoutAPushedPageIsRefused() {
        AppRouter router(routes(), signedIn(), [] { return false; });
        // Reached by go() and not by a push, so there is no page to take off, although the
        // location is that of a person page.
        router.go("/members/5");
        QSignalSpy moved(&router, &AppRouter::locationChanged);
        QVERIFY(!router.pop(QString("x")));
        QCOMPARE(router.current()->location, QString("/members/5"));
        QCOMPARE(moved.count(), 0);
    }

    void pagesLeftByANavigationAnswerNothing() {
        AppRouter router(routes(), signedIn(), [] { return false; });
        Caller first, second;
        QVERIFY(router.push("/members/1", &first, first.done()));
        QVERIFY(router.push("/documents/2/pdf", &second, second.done()));
        QCOMPARE(router.depth(), 2);
        // The inner answer is not waited for here. It is still on its way when the navigation
        // below follows, and it must arrive unchanged all the same.
        QVERIFY(router.pop(QString("inner")));
        QCOMPARE(router.current()->location, QString("/members/1"));
        // go() drops the page that is still pushed. Its caller is not left waiting but gets an
        // invalid QVariant, which sets it apart from a page that answered with a value.
        router.go("/events");
        QCOMPARE(router.depth(), 0);
        QVERIFY(!router.pop());
        QTRY_COMPARE(first.answers.size(), 1);
        QVERIFY(!first.answers.first().isValid());
        QCOMPARE(second.answers, QList<QVariant>({QString("inner")}));

        // An unknown location pushes nothing and says so.
        Caller third;
        // The caller hears of a refused push twice: by the false returned at once and by an
        // invalid answer later. Code that continues in the callback therefore goes on in this case
        // too.
        QVERIFY(!router.push("/no/such/page", &third, third.done()));
        QCOMPARE(router.depth(), 0);
        QTRY_COMPARE(third.answers.size(), 1);
        QVERIFY(!third.answers.first().isValid());
    }

    void theGuardsDecideWherePushesGo() {
        AppRouter router(routes(), AuthUnauthenticated{}, [] { return false; });
        Caller caller;
        // The guard turns the push away, so no page is put on the stack and the router stays on
        // "/". The caller still gets its one answer.
        QVERIFY(!router.push("/members/1", &caller, caller.done()));
        QCOMPARE(router.depth(), 0);
        QCOMPARE(router.current()->location, QString("/"));
        QTRY_COMPARE(caller.answers.size(), 1);
    }

    void anExtraValueReachesTheMatchAndShowsTheSamePlaceAgain() {
        AppRouter router(routes(), signedIn(), [] { return false; });
        QSignalSpy moved(&router, &AppRouter::locationChanged);
        QVERIFY(router.goNamed("member_detail", {{"id", "8"}}, {}, QString("preselected")));
        QCOMPARE(router.current()->extra, QVariant(QString("preselected")));
        // The same place with a value is a navigation; without one it is not.
        router.goNamed("member_detail", {{"id", "8"}}, {}, QString("again"));
        router.go("/members/8");
        // The first goNamed() and the one with "again" each count as a move, the plain go() to the
        // same place does not: two signals. The last one still carries "again", so the go()
        // without a value did not replace it.
        QCOMPARE(moved.count(), 2);
        QCOMPARE(moved.last().first().value<RouteMatch>().extra, QVariant(QString("again")));
        // A value meant for a page the guards turned away reaches no other.
        bool gate = false;
        AppRouter gated(routes(), signedIn(), [&gate] { return gate; });
        // Raised only after construction, so the router starts normally and meets the gate at the
        // next navigation. The 5 was meant for the person page and must not turn up as the extra
        // value of the update page.
        gate = true;
        gated.go("/members/8", 5);
        QCOMPARE(gated.current()->path, QString("/update"));
        QVERIFY(!gated.current()->extra.isValid());
    }
};

ORV_TEST_MAIN(TestAppRouter)

} // namespace tst_app_router

#include "tst_app_router.moc"
