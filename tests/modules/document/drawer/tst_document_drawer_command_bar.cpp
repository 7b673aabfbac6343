#include <QtTest>

#include "core/l10n/app_locale.h"
#include "core/session/session_manager.h"
#include "modules/document/presentation/drawer/document_drawer_command_bar.h"
#include "modules/document/views/views_fixture.h"
#include "shared/controls/command_bar/widgets/super_commandbar.h"
#include "shared/controls/command_bar/widgets/super_commandbar_item.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_drawer_command_bar {

namespace {

using K = DocumentDrawerCommandKey;
constexpr int kOtherTenant = 2;

struct SetTenant : ActiveTenantIdNotifier {
    SetTenant() : ActiveTenantIdNotifier(std::optional<int>(kTenant)) {}
    void put(std::optional<int> tenant) { setState(tenant); }
};

// The drawer bar of tenant 1 over a scripted folder list.
struct BarFixture : ViewsFixture {
    UiTestContext ui;
    SetTenant* tenant = nullptr;

    BarFixture() {
        scope.overrideWith(activeTenantIdProvider, [this](AppScope&) {
            auto t = std::make_unique<SetTenant>();
            tenant = t.get();
            return t;
        });
        scope.overrideWith(systemLocaleProvider,
                           [](AppScope&) { return std::make_unique<QLocale>(QLocale::German); });
    }

    const SuperCommandbarAction& addAction(const DocumentDrawerCommandBarHolder& holder) {
        for (const SuperCommandbarAction& a : holder.controller()->actions())
            if (a.key == CommandBarKey(K::addFolder))
                return a;
        qFatal("no addFolder");
    }
};

} // namespace

class DocumentDrawerCommandBarTest : public QObject {
    Q_OBJECT

private slots:
    // One button, "Neuer Ordner", enabled only while a node is selected.
    void newFolderFollowsTheSelection() {
        BarFixture f;
        // Only another tenant's folders: nothing is selected at first.
        DocumentTreeUi& tree = f.loadTree({{5, 0, kOtherTenant}});
        const Watch<DocumentDrawerCommandBarHolder> holder =
            f.scope.watch(documentDrawerCommandBarControllerProvider, kTenant);
        QCOMPARE(holder->controller()->actions().size(), 1);
        const SuperCommandbarAction& add = f.addAction(*holder);
        QCOMPARE(add.label, u"Neuer Ordner"_qs);
        QCOMPARE(add.priority, CommandBarPriority::neverOverflow);
        QVERIFY(add.isPrimary);
        QVERIFY(!add.isEnabled);

        f.selectNode(tree, tenantKey(kOtherTenant));
        QVERIFY(f.addAction(*holder).isEnabled);
        // A read-only folder takes no new folder.
        f.reloadFolders({{5, 0, kOtherTenant}, {6, 5, kOtherTenant, 0}});
        f.selectNode(tree, folderKey(6));
        QVERIFY(!f.addAction(*holder).isEnabled);
        f.selectNode(tree, folderKey(5));
        QVERIFY(f.addAction(*holder).isEnabled);
    }

    // Before the tree has loaded the button is disabled; the first load
    // selects the first root folder and enables it.
    void disabledUntilTheTreeLoads() {
        BarFixture f;
        f.serveFolders({{3}}, true);
        const Watch<DocumentDrawerCommandBarHolder> holder =
            f.scope.watch(documentDrawerCommandBarControllerProvider, kTenant);
        QVERIFY(!f.addAction(*holder).isEnabled);
        QTRY_COMPARE(f.gateway.heldCount(), 1);
        QVERIFY(!f.addAction(*holder).isEnabled);
        f.gateway.releaseHeld();
        QTRY_VERIFY(f.addAction(*holder).isEnabled);
    }

    // A change of language gives a fresh controller with the new label; the
    // bar on screen takes it, and drops its bar without a tenant.
    void languageChangeRenewsTheController() {
        BarFixture f;
        DocumentTreeUi& tree = f.loadTree({{3}});
        QVERIFY(tree.tree()->selectedKey());
        DocumentDrawerCommandBar bar(f.scope);
        bar.resize(400, 60);
        bar.show();
        QVERIFY(bar.bar());
        DocumentDrawerCommandBarController* before = bar.holder()->controller();
        QCOMPARE(bar.bar()->controller(), before);
        QSignalSpy renewed(bar.holder(), &StateHolder::changed);

        f.scope.read(appLocaleProvider).set(AppLanguage::en);
        QCOMPARE(renewed.size(), 1);
        DocumentDrawerCommandBarController* after = bar.holder()->controller();
        QVERIFY(after != before);
        QCOMPARE(bar.bar()->controller(), after);
        QCOMPARE(f.addAction(*bar.holder()).label, u"New folder"_qs);
        QVERIFY(f.addAction(*bar.holder()).isEnabled);
        QVERIFY(bar.bar()->item(K::addFolder));

        f.tenant->put(std::nullopt);
        QVERIFY(!bar.bar());
        QVERIFY(!bar.holder());
        QCOMPARE(bar.height(), 0);
    }
};

ORV_TEST_MAIN(DocumentDrawerCommandBarTest)

} // namespace tst_document_drawer_command_bar

#include "tst_document_drawer_command_bar.moc"
