/*
 * Checks two rules of the folder tree on folders made by hand, without a server or widgets: which
 * folders of a flat list can be reached from a root, and in which order, and how a single folder
 * becomes a tree node. The tables write folders as short F literals, and folder() fills these up
 * to complete DocumentFolder values. QtTest runs a test function once for each row of its _data
 * table, so a further case needs only a further row.
 */
#include <QtTest>

#include "modules/document/data/reachable_document_folders.h"
#include "modules/document/state/tree/document_treeview_mapper.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_document_folder_rules {

namespace {

// The rows fill the fields by position: {3, 1} is folder 3 below folder 1, and {1, {}, 1, -1}
// needs the {} for "no parent" to get as far as the right. Another order of the fields would
// change what the rows mean, often without a compile error.
struct F {
    int id;
    std::optional<int> parent = {};
    int tenant = 1;
    int right = 1;
    bool deleted = false;
    QString name = {};
};

DocumentFolder folder(const F& f) {
    DocumentFolder d;
    d.folderId = f.id;
    d.parentId = f.parent;
    d.tenantId = f.tenant;
    d.right = f.right;
    d.deleted = f.deleted;
    // Without a name the id makes one: folder 2 becomes "Ordner 2", which the names column counts
    // on.
    d.name = f.name.isEmpty() ? QStringLiteral("Ordner %1").arg(f.id) : f.name;
    return d;
}

QList<DocumentFolder> folders(std::initializer_list<F> list) {
    QList<DocumentFolder> out;
    for (const F& f : list)
        out.append(folder(f));
    return out;
}

} // namespace

class TestDocumentFolderRules : public QObject {
    Q_OBJECT

private slots:
    void reachableFolders_data() {
        QTest::addColumn<QList<DocumentFolder>>("list");
        QTest::addColumn<QList<int>>("ids");    // in the map's order
        QTest::addColumn<QStringList>("names"); // of those ids, empty: not checked

        // The roots 1 and 2 come first, then 3 and 6 below 1, then 4 below 2, and at last 5 below
        // 3, although 5 leads the list.
        QTest::newRow("breadth first, children in list order")
            << folders({{5, 3}, {3, 1}, {1}, {4, 2}, {2}, {6, 1}}) << QList<int>{1, 2, 3, 6, 4, 5}
            << QStringList{};
        // Folders 2 and 3 have an ordinary right themselves, but the only way to them leads
        // through 1.
        QTest::newRow("a root with right -1 drops its subtree")
            << folders({{1, {}, 1, -1}, {2, 1}, {3, 2}, {4}}) << QList<int>{4} << QStringList{};
        // Folder 2 belongs to tenant 2 and its parent to tenant 1. Folder 3 has the same tenant as
        // its own parent and is still lost, because 2 is.
        QTest::newRow("a child of another tenant goes with its subtree")
            << folders({{1}, {2, 1, 2}, {3, 2, 2}, {4, 1}}) << QList<int>{1, 4} << QStringList{};
        // Folder 2 is not made a root when 99 cannot be found.
        QTest::newRow("a folder whose parent is missing")
            << folders({{1}, {2, 99}, {3, 2}}) << QList<int>{1} << QStringList{};
        QTest::newRow("parent 0 is a root") << folders({{1, 0}, {2, 1}}) << QList<int>{1, 2} << QStringList{};
        // 2 is deleted and takes 3 along. The folder with id 0 is left out as well, but 4, which
        // names 0 as its parent, stays, because parent 0 means a root.
        QTest::newRow("deleted or uncreated folders cut their subtrees")
            << folders({{1}, {2, 1, 1, 1, true}, {3, 2}, {0}, {4, 0}, {5, 1}}) << QList<int>{1, 4, 5}
            << QStringList{};
        QTest::newRow("two roots with one id keep the first")
            << folders({{1, {}, 1, 1, false, "Erster"}, {1, {}, 1, 1, false, "Zweiter"}, {2, 1}})
            << QList<int>{1, 2} << QStringList{"Erster", "Ordner 2"};
        // Listed first but reached later: the root wins.
        QTest::newRow("one id as a root and deeper keeps the root")
            << folders({{5, 3, 1, 1, false, "Tief"}, {3}, {5, {}, 1, 1, false, "Wurzel"}}) << QList<int>{3, 5}
            << QStringList{"Ordner 3", "Wurzel"};
        // 1 and 2 have only each other as parents, so a walk that starts at the roots never enters
        // the circle and cannot run round in it.
        QTest::newRow("a cycle without a root is unreachable")
            << folders({{1, 2}, {2, 1}, {3}}) << QList<int>{3} << QStringList{};
        QTest::newRow("only deleted folders")
            << folders({{1, {}, 1, 1, true}, {2, 1, 1, 1, true}}) << QList<int>{} << QStringList{};
        QTest::newRow("an empty list") << QList<DocumentFolder>{} << QList<int>{} << QStringList{};
    }
    void reachableFolders() {
        QFETCH(QList<DocumentFolder>, list);
        QFETCH(QList<int>, ids);
        QFETCH(QStringList, names);

        const DocumentFolderMap reached = reachableDocumentFolders(list);
        QList<int> gotIds;
        QStringList gotNames;
        for (const DocumentFolder& f : reached.folders()) {
            gotIds.append(f.folderId);
            gotNames.append(f.name);
        }
        QCOMPARE(gotIds, ids);
        if (!names.isEmpty())
            QCOMPARE(gotNames, names);
        // The lookup is checked beside the order: every listed folder must also be found by its
        // id, and no more may be counted.
        QCOMPARE(reached.size(), ids.size());
        for (int id : ids) {
            QVERIFY(reached.contains(id));
            QCOMPARE(reached.find(id)->folderId, id);
        }
        // One row names 99 as a parent. Being named must not put a folder into the map.
        QVERIFY(!reached.find(99));
    }

    void folderNodes_data() {
        QTest::addColumn<DocumentFolder>("source");
        QTest::addColumn<qint64>("parentId");
        QTest::addColumn<DocumentTreeNodeType>("parentType");
        QTest::addColumn<quint32>("iconColor");

        // A root hangs below its tenant, here 7. Folder, tenant and parent have different numbers,
        // so a mix-up of the ids would show.
        QTest::newRow("root folder") << folder({12, {}, 7, 2, false, "Protokolle"}) << qint64(7)
                                     << DocumentTreeNodeType::tenant << quint32(0xff607d8b);
        // Parent 0 must give the same node as no parent at all.
        QTest::newRow("parent 0") << folder({12, 0, 7, 2, false, "Protokolle"}) << qint64(7)
                                  << DocumentTreeNodeType::tenant << quint32(0xff607d8b);
        QTest::newRow("sub-folder") << folder({12, 3, 7, 2, false, "Protokolle"}) << qint64(3)
                                    << DocumentTreeNodeType::folder << quint32(0xffffc107);
    }
    void folderNodes() {
        QFETCH(DocumentFolder, source);
        QFETCH(qint64, parentId);
        QFETCH(DocumentTreeNodeType, parentType);
        QFETCH(quint32, iconColor);
        // F has no such field, so the value is set here; the payload must carry it unchanged.
        source.timestamp = QByteArray("\x01\x02", 2);

        const DocumentTreeNode node = DocumentTreeviewMapper::mapDocumentFolderToTreeNode(source);
        QCOMPARE(node.id(), qint64(12));
        QCOMPARE(node.type(), DocumentTreeNodeType::folder);
        QCOMPARE(node.parentId(), std::optional<qint64>(parentId));
        QCOMPARE(node.parentType(), std::optional<DocumentTreeNodeType>(parentType));
        QCOMPARE(node.title(), QStringLiteral("Protokolle"));
        QCOMPARE(node.icon(), DocumentTreeviewMapper::folderIcon);
        QCOMPARE(node.iconColor(), iconColor);
        QVERIFY(node.isSelectable());
        QVERIFY(!node.isSelected() && !node.isChecked() && !node.isExpanded());
        // A single folder says nothing about its children, its path or its root, so these stay
        // empty.
        QVERIFY(node.children().isEmpty());
        QVERIFY(node.pathSegments().isEmpty());
        QVERIFY(!node.rootId() && !node.sectionRootId() && !node.sectionRootTitle());

        // Asked first, because value() of another type would return a default-built folder and not
        // fail.
        QVERIFY(node.payload().canConvert<DocumentFolder>());
        const DocumentFolder payload = node.payload().value<DocumentFolder>();
        QCOMPARE(payload.folderId, 12);
        QCOMPARE(payload.tenantId, 7);
        // The payload keeps the parent as the folder had it, empty or 0, while the node's own
        // parent has become tenant 7 in those rows.
        QCOMPARE(payload.parentId, source.parentId);
        QCOMPARE(payload.timestamp, source.timestamp);

        QCOMPARE(node.key().toString(), QStringLiteral("NodeKey(id: 12, type: DocumentTreeNodeType.folder)"));
        QCOMPARE(toString(DocumentTreeNodeType::tenant), QStringLiteral("DocumentTreeNodeType.tenant"));
    }
};

ORV_TEST_GUILESS_MAIN(TestDocumentFolderRules)

} // namespace tst_document_folder_rules

#include "tst_document_folder_rules.moc"
