/*
 * Checks that the real documents start-up loads folders for a tenant with the documents module and
 * leaves a tenant without it alone. The one test signs a user in with tenants 3 and 12, switches
 * from 3 to 12 and back, and counts the folder queries the test gateway has recorded for each.
 * Because loading and restoring are asynchronous, it waits for the shell to settle after a switch
 * before it checks that something did not happen.
 */
#include <QtTest>

#include "core/permissions/module_keys.h"
#include "modules/document/document_app.h"
#include "modules/document/state/folders_by_tenant.h"
#include "modules/document/state/tree/document_tree_ui.h"
#include "support/app_life.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_startup {

namespace {

int folderQueries(const TestGateway& gateway, int tenantId) {
    int n = 0;
    for (const RecordedRequest& r : gateway.requests())
        if (r.action() == communicator::DOC_QUERY_STREAM_FOLDERS_BY_TENANT &&
            r.header("tenant-id") == std::to_string(tenantId))
            ++n;
    return n;
}

} // namespace

class TestDocumentStartup : public QObject {
    Q_OBJECT

private slots:
    // Anna has the documents in tenant 3, only the members in tenant 12.
    void aTenantWithTheDocumentsLoadsItsFoldersOnceWhenItBecomesActive() {
        // The real documents start-up in place of the one the life records.
        AppLife app([](AppScope& scope) {
            scope.read(moduleBootstrapsProvider).set(ModuleKeys::documents, &DocumentApp::bootstrap);
        });
        app.addUser("anna", 21, {{3, {ModuleKeys::documents}}, {12, {ModuleKeys::members}}},
                    {{3, "St. Peter"}, {12, "Bern"}});
        app.show();
        app.life.seedTokensFor("anna");
        app.life.root.reset();
        MainShell* shell = app.shellWithLayout();
        QVERIFY(shell);

        // The first count is polled because the query follows the shell's start; the test relies
        // on tenant 3 being active first.
        QTRY_COMPARE(folderQueries(app.life.gateway, 3), 1);
        QVERIFY(app.scope().existing(documentTreeUiProvider, 3));
        QTRY_VERIFY(app.scope().existing(foldersByTenantProvider, 3)->state().hasValue());

        app.scope().read(sessionManagerProvider).setActiveTenant(12);
        QTRY_COMPARE(app.startupCount(ModuleKeys::members, 12), 1);
        // Switching back while the shell still restores tenant 12 would cut short the very
        // start-up whose absence of queries is checked below.
        QTRY_VERIFY(!shell->isRestoring());
        app.scope().read(sessionManagerProvider).setActiveTenant(3);
        QTRY_VERIFY(!shell->isRestoring());

        QCOMPARE(folderQueries(app.life.gateway, 12), 0);
        QCOMPARE(app.scope().existing(documentTreeUiProvider, 12), nullptr);
        QCOMPARE(app.scope().existing(foldersByTenantProvider, 12), nullptr);
        // Still 1 after the return to tenant 3: the folders already loaded are kept, and a second
        // query would make this 2.
        QCOMPARE(folderQueries(app.life.gateway, 3), 1);
    }
};

ORV_TEST_MAIN(TestDocumentStartup)

} // namespace tst_document_startup

#include "tst_document_startup.moc"
