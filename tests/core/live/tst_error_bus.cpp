/*
 * Checks how errors are published and logged, and how a module's start-up routine runs once per
 * tenant within a scope. The error tests drive their objects directly and read the state back. The
 * start-up test registers a counting routine in a scope, then triggers it just by reading a
 * provider keyed by module and tenant. Its counters live outside both scopes it builds, so they
 * add up across them.
 */
#include <QSignalSpy>
#include <QtTest>

#include "core/errors/error_bus.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/startup/module_bootstrap.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_error_bus {

class TestErrorBus : public QObject {
    Q_OBJECT

private slots:
    void sameTextTwiceIsTwoEvents() {
        ErrorBus bus;
        QSignalSpy changed(&bus, &StateHolder::changed);
        bus.show("Fehler");
        const ErrorEvent first = *bus.state();
        bus.show("Fehler");
        QCOMPARE(changed.count(), 2);
        QCOMPARE(first.id, 0);
        QCOMPARE(bus.state()->id, 1);
        // Equality takes in more than the text: ids 0 and 1 keep two "Fehler" events apart.
        QVERIFY(!(first == *bus.state()));
        bus.clear();
        QVERIFY(!bus.state());
    }

    void errorLogKeepsTheLast200InOrder() {
        ErrorLogNotifier log;
        // One entry more than the log holds: adding 201 pushes out 1, so the list runs from 2 to
        // 201.
        for (int i = 1; i <= 201; ++i)
            log.add(ErrorEvent{QString::number(i), i});
        QCOMPARE(log.state().size(), 200);
        QCOMPARE(log.state().first().message, QString("2"));
        QCOMPARE(log.state().last().message, QString("201"));
    }

    void startUpsRunOncePerTenantAndScope() {
        int runs = 0;
        QList<int> tenants;
        auto configure = [&](AppScope& scope) {
            scope.read(moduleBootstrapsProvider)
                .set(ModuleKeys::members,
                     [&](AppScope&, int tenant, QObject* context, Callback<Status> done) {
                         ++runs;
                         tenants.append(tenant);
                         // Tenant 9 is the failing case; the others succeed.
                         deliver<Status>(context, std::move(done),
                                         tenant == 9 ? Status::fail("kaputt") : Status::ok({}));
                     });
        };
        {
            AppScope scope;
            configure(scope);
            auto& a = scope.read(moduleBootstrapProvider, {ModuleKeys::members, 1});
            scope.read(moduleBootstrapProvider, {ModuleKeys::members, 2});
            scope.read(moduleBootstrapProvider, {ModuleKeys::members, 1}); // back to A
            // Three reads but two runs: the second read of tenant 1 finds the entry made by the
            // first.
            QCOMPARE(runs, 2);
            QVERIFY(a.state().isLoading());
            QTRY_VERIFY(a.state().hasValue());
            auto& failed = scope.read(moduleBootstrapProvider, {ModuleKeys::members, 9});
            QTRY_VERIFY(failed.state().hasError());
            QCOMPARE(failed.state().errorMessage(), QString("kaputt"));
            // A module without a routine is started at once.
            QVERIFY(scope.read(moduleBootstrapProvider, {ModuleKeys::events, 1}).state().hasValue());
        }
        AppScope fresh;
        configure(fresh);
        fresh.read(moduleBootstrapProvider, {ModuleKeys::members, 1});
        // Three runs in the first scope (1, 2, 9) and one here: a new scope remembers no earlier
        // start, so tenant 1 runs again.
        QCOMPARE(runs, 4);
        QCOMPARE(tenants, QList<int>({1, 2, 9, 1}));
    }
};

ORV_TEST_MAIN(TestErrorBus)

} // namespace tst_error_bus

#include "tst_error_bus.moc"
