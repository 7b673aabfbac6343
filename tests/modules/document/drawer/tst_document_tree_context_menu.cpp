/*
 * Checks which entries the document tree's context menu shows for a node, which of them are
 * greyed, how the release entries look, and what reaches the callback when an entry is chosen.
 * Folder nodes are made from a DocumentFolder by DocumentTreeviewMapper, so the tests cover the
 * path from folder fields to menu as well as the menu itself. The table test flattens a whole plan
 * into strings, so order, presence and enabled state are compared in one step. Icons and colours
 * are missing from those strings and are read from the entries directly.
 */
#include <QtTest>

#include "core/l10n/app_localizations.h"
#include "modules/document/services/drawer/document_tree_context_menu_data_source.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_tree_context_menu {

namespace {

using A = DocumentTreeContextMenuAction;
using Source = DocumentTreeContextMenuDataSource;
// The tenant the data source is built for. A folder carrying another tenant id counts as shared
// in, which greys "Freigaben" on a root folder.
constexpr int kTenant = 1;

// A folder of the tree as the server sent it.
struct FolderSpec {
    std::optional<int> parent{}; // none (or 0): a root folder
    int tenant = kTenant;
    // The rows below use 0 for reading, 1 for writing and 2 for administering the folder. The
    // default is writing, so a row names the right only when it differs or matters to the case.
    int right = 1;
    bool deleted = false;
    std::optional<bool> intern{};
    std::optional<bool> publicRelease{};
};

// Id and name are fixed, so a difference between two rows can come only from the spec. The id 7 is
// also what choosingHandsTheNodeToTheDrawer expects back from the callback.
DocumentTreeNode folderNode(const FolderSpec& spec) {
    DocumentFolder folder;
    folder.folderId = 7;
    folder.name = QStringLiteral("Protokolle");
    folder.tenantId = spec.tenant;
    folder.parentId = spec.parent;
    folder.right = spec.right;
    folder.deleted = spec.deleted;
    folder.releaseWebIntern = spec.intern;
    folder.releaseWebPublic = spec.publicRelease;
    return DocumentTreeviewMapper::mapDocumentFolderToTreeNode(folder);
}

// Built directly and not through the folder mapper, so no folder right or release state enters it.
DocumentTreeNode tenantNode() {
    return DocumentTreeNode(
        {.id = kTenant, .title = QStringLiteral("Pfarrei 1"), .type = DocumentTreeNodeType::tenant});
}

// What the menu shows on the node: each label, "-" appended when greyed.
QStringList shown(const Source& source, const DocumentTreeNode& node) {
    // Width is counted as 7 units per character, so planning needs no font: "Löschen" measures 49.
    // The result holds labels and enabled state only, and widths don't show in it.
    const SuperContextMenuPlan<A> plan =
        planContextMenu(source, std::optional(node), [](const QString& label) { return label.size() * 7.0; });
    QStringList out;
    for (const auto& entry : plan.entries)
        out.append(entry.isEnabled ? entry.label : entry.label + QLatin1Char('-'));
    return out;
}

} // namespace

} // namespace tst_document_tree_context_menu

// The macro specialises a Qt template and has to stand at global scope, after the type is complete
// and before its first use as a column. That is why the namespace is closed above and opened again
// below.
Q_DECLARE_METATYPE(tst_document_tree_context_menu::FolderSpec)

namespace tst_document_tree_context_menu {

class DocumentTreeContextMenuTest : public QObject {
    Q_OBJECT

private slots:
    void entriesByNode_data() {
        QTest::addColumn<bool>("onTenant");
        QTest::addColumn<FolderSpec>("folder");
        QTest::addColumn<bool>("desktop");
        QTest::addColumn<QStringList>("expected");

        // A folder row is put together as head, then the entries for sharing and permissions if
        // they apply, then tail. An entry that moves to another place therefore fails the
        // comparison too.
        const QStringList head{u"Neuer Ordner"_qs, u"Umbenennen"_qs, u"Importieren"_qs, u"Exportieren"_qs,
                               u"Löschen"_qs};
        const QStringList tail{u"Vorlagen verwalten"_qs, u"Intern freigeben"_qs, u"Öffentlich freigeben"_qs};
        const QStringList webOnly{u"Intern freigeben"_qs, u"Öffentlich freigeben"_qs};

        // The folder column has to be filled in each row, but entriesByNode passes it over when
        // onTenant is true.
        QTest::newRow("tenant node") << true << FolderSpec{} << true << QStringList{u"Neuer Ordner"_qs};
        QTest::newRow("tenant node, narrow layout")
            << true << FolderSpec{} << false << QStringList{u"Neuer Ordner"_qs};
        QTest::newRow("subfolder with write") << false << FolderSpec{.parent = 3} << true << head + tail;
        // Admin on a subfolder adds the permissions but no "Freigaben", not even greyed: that
        // entry belongs to root folders.
        QTest::newRow("subfolder with admin") << false << FolderSpec{.parent = 3, .right = 2} << true
                                              << head + QStringList{u"Berechtigungen"_qs} + tail;
        QTest::newRow("own root folder with admin")
            << false << FolderSpec{.right = 2} << true
            << head + QStringList{u"Freigaben"_qs, u"Berechtigungen"_qs} + tail;
        // A parent id of 0 is no parent.
        QTest::newRow("own root folder under parent 0")
            << false << FolderSpec{.parent = 0, .right = 2} << true
            << head + QStringList{u"Freigaben"_qs, u"Berechtigungen"_qs} + tail;
        // The folder belongs to tenant 2 while the source is built for tenant 1, so sharing is
        // greyed even with right 2. The permissions stay enabled.
        QTest::newRow("root folder shared in by another tenant")
            << false << FolderSpec{.tenant = 2, .right = 2} << true
            << head + QStringList{u"Freigaben-"_qs, u"Berechtigungen"_qs} + tail;
        // Shares need admin, like the permissions.
        QTest::newRow("own root folder with write only")
            << false << FolderSpec{.right = 1} << true << head + QStringList{u"Freigaben-"_qs} + tail;
        QTest::newRow("deleted folder") << false << FolderSpec{.parent = 3, .deleted = true} << true
                                        << QStringList{u"Neuer Ordner"_qs, u"Umbenennen"_qs,
                                                       u"Importieren"_qs, u"Exportieren"_qs, u"Löschen-"_qs} +
                                               tail;
        // Reading only: what changes the folder is greyed, the export stays.
        QTest::newRow("read-only subfolder")
            << false << FolderSpec{.parent = 3, .right = 0} << true
            << QStringList{u"Neuer Ordner-"_qs,     u"Umbenennen-"_qs,
                           u"Importieren-"_qs,      u"Exportieren"_qs,
                           u"Löschen-"_qs,          u"Vorlagen verwalten-"_qs,
                           u"Intern freigeben-"_qs, u"Öffentlich freigeben-"_qs};
        // In the narrow layout sharing, permissions and the template entry are absent, not greyed,
        // although right 2 on an own root folder would enable them on the desktop.
        QTest::newRow("admin root folder, narrow layout")
            << false << FolderSpec{.right = 2} << false << head + webOnly;
    }
    void entriesByNode() {
        QFETCH(bool, onTenant);
        QFETCH(FolderSpec, folder);
        QFETCH(bool, desktop);
        QFETCH(QStringList, expected);
        const Source source(kTenant, desktop, AppLocalizations::of(AppLanguage::de), {});
        QCOMPARE(shown(source, onTenant ? tenantNode() : folderNode(folder)), expected);
    }

    // The globe's colour shows the release; outlined for internal, filled
    // for public. An unset release counts as off.
    void releaseGlobes_data() {
        QTest::addColumn<std::optional<bool>>("intern");
        QTest::addColumn<std::optional<bool>>("publicRelease");
        QTest::addColumn<quint32>("internColor");
        QTest::addColumn<quint32>("publicColor");
        // Both rows pair one release that is on with one that is off, so mixing up the two colours
        // fails either way.
        QTest::newRow("public on, internal off") << std::optional<bool>(false) << std::optional<bool>(true)
                                                 << Source::kReleaseOff << Source::kReleaseOn;
        QTest::newRow("internal on, public unset") << std::optional<bool>(true) << std::optional<bool>()
                                                   << Source::kReleaseOn << Source::kReleaseOff;
    }
    void releaseGlobes() {
        QFETCH(std::optional<bool>, intern);
        QFETCH(std::optional<bool>, publicRelease);
        QFETCH(quint32, internColor);
        QFETCH(quint32, publicColor);
        const Source source(kTenant, true, AppLocalizations::of(AppLanguage::de), {});
        const auto entries = source.actionsForContext(
            folderNode({.parent = 3, .intern = intern, .publicRelease = publicRelease}));
        // qFatal ends the process, so a missing entry can't pass as a default one, and the lambda
        // needs no return after the loop.
        const auto find = [&](A action) {
            for (const auto& e : entries)
                if (e.value == action)
                    return e;
            qFatal("entry missing");
        };
        QCOMPARE(find(A::toggleWebInternal).icon, Source::kGlobeOutlined);
        QCOMPARE(find(A::toggleWebPublic).icon, Source::kGlobeFilled);
        // Gives the two icon checks above their worth: with equal constants they would pass even
        // if the icons were swapped.
        QVERIFY(Source::kGlobeOutlined != Source::kGlobeFilled);
        QCOMPARE(find(A::toggleWebInternal).color, std::optional<quint32>(internColor));
        QCOMPARE(find(A::toggleWebPublic).color, std::optional<quint32>(publicColor));
        QCOMPARE(find(A::toggleWebPublic).label, u"Öffentlich freigeben"_qs);
    }

    // A chosen entry reaches the drawer with its node; a greyed one cannot
    // be chosen. Labels follow the language.
    void choosingHandsTheNodeToTheDrawer() {
        QList<QPair<qint64, A>> chosen;
        // The callback holds a reference to chosen, so chosen has to be declared before the source
        // and outlive it.
        Source source(kTenant, true, AppLocalizations::of(AppLanguage::fr),
                      [&](const DocumentTreeNode& node, A action) {
                          chosen.append({node.id(), action});
                      });
        const DocumentTreeNode readOnly = folderNode({.parent = 3, .right = 0});
        const auto entries = source.actionsForContext(readOnly);
        QCOMPARE(entries.first().label, u"Nouveau dossier"_qs);
        // Entry 0 is "Nouveau dossier", greyed by right 0; entry 3 is the export, still enabled.
        // One menu thus gives both a refused and an accepted choice.
        QVERIFY(!chooseContextMenuAction(source, std::optional(readOnly), entries.at(0)));
        QVERIFY(chooseContextMenuAction(source, std::optional(readOnly), entries.at(3)));
        QCOMPARE(entries.at(3).label, u"Exporter"_qs);
        // A single pair proves that the refused choice never reached the callback. The extra
        // parentheses keep the commas in the braces from splitting the macro's arguments.
        QCOMPARE(chosen, (QList<QPair<qint64, A>>{{7, A::exportFolder}}));
    }
};

ORV_TEST_GUILESS_MAIN(DocumentTreeContextMenuTest)

} // namespace tst_document_tree_context_menu

#include "tst_document_tree_context_menu.moc"
