/*
 * Checks how members and their groups are sorted, how flat lists of folders and group headers
 * become a tree under two fixed roots, and which title a group gets in each language. Small
 * builders make models and nodes, and the tree cases run them through
 * MembersTreeviewMapper::buildNodeList and a MembersTreeController, then flatten the result to one
 * line of text that a data row can state in full. The sorting cases call MemberSorting directly
 * and compare its keys, its signs or whole sorted lists. The cases share no state, so they can run
 * alone or in any order.
 */
#include <algorithm>
#include <random>

#include <QDateTime>
#include <QtTest>

#include "core/l10n/app_localizations.h"
#include "modules/member/mappers/members_treeview_mapper.h"
#include "modules/member/models/member_sorting.h"
#include "modules/member/state/members_drawer_state.h"
#include "support/test_main.h"

using namespace orv;

// The macro specializes a Qt template, so it has to stand outside the namespaces, name the type in
// full and come before the first column or QFETCH that uses the type.
Q_DECLARE_METATYPE(orv::GroupHeaderModel)

// Its own namespace: the tests of an area are compiled together.
namespace tst_member_tree {

namespace {

using Node = SuperTreeNode<MembersTreeNodeTypes>;
using Key = SuperNodeKey<MembersTreeNodeTypes>;
using T = MembersTreeNodeTypes;

// No parent is set, which is enough for comparisons that look at type, title and id.
Node node(qint64 id, T type, const QString& title) {
    return Node({.id = id, .title = title, .type = type});
}

// Without a parent the hh flag picks the root, as with Kreise below. With a parent the folder goes
// under that parent whatever its own flag says.
GroupFolderModel folder(int id, const QString& name, std::optional<int> parent = {}, bool hh = false) {
    return {.id = id, .name = name, .isHh = hh, .parentId = parent};
}

GroupHeaderModel group(int id, const QString& name, std::optional<int> folderId = {}, bool hh = false) {
    return {.id = id, .name = name, .isHousehold = hh, .groupFolderId = folderId};
}

// The tree as "title(child, child)" lines from the roots down.
QString shape(const MembersTreeController& c, const Key& key) {
    // The key has to name a node the controller holds, because the optional is read without a
    // check. Recursion keeps to this by following only keys the controller lists as children.
    const std::optional<Node> n = c.getNode(key);
    QString out = n->title();
    const QList<Key> children = n->children();
    // A leaf is its bare title without "()", so an empty root reads simply "Personengruppen".
    if (children.isEmpty())
        return out;
    QStringList parts;
    for (const Key& k : children)
        parts.append(shape(c, k));
    return out + "(" + parts.join(", ") + ")";
}

// Builds the tree with German texts, so the roots read Haushaltsgruppen (id 1) and Personengruppen
// (id 2). Both are always printed, which means a node placed under the wrong root shows up on both
// sides of the bar. Keys the controller cannot place are appended to orphans in the order they are
// reported; a null orphans ignores them.
QString shapeOf(const QList<GroupHeaderModel>& headers, const QList<GroupFolderModel>& folders,
                QStringList* orphans = nullptr) {
    MembersTreeController c;
    c.initializeNodes(MembersTreeviewMapper::buildNodeList(headers, folders, AppLocalizations::german()),
                      [&](const QList<Key>& keys) {
                          for (const Key& k : keys) {
                              if (orphans)
                                  orphans->append(k.toString());
                          }
                      });
    return shape(c, {1, T::groupFolderRoot}) + " | " + shape(c, {2, T::groupFolderRoot});
}

} // namespace

// Qt Test runs each private slot as a test and feeds it the rows of the slot with the same name
// plus "_data", so the two names must change together. Q_OBJECT in a .cpp file also needs the moc
// include at the end.
class TestMemberTree : public QObject {
    Q_OBJECT

private slots:
    void sortKeysFoldAccentsAndCase_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("key");
        QTest::newRow("umlaut capital") << "Äpfel"
                                        << "apfel";
        QTest::newRow("blanks") << " apfel "
                                << "apfel";
        QTest::newRow("capital") << "Apfel"
                                 << "apfel";
        QTest::newRow("sharp s") << "Straße"
                                 << "strasse";
        QTest::newRow("oe ligature") << "Œuvre"
                                     << "oeuvre";
        QTest::newRow("ae ligature") << "Æsop"
                                     << "aesop";
        // The accent is a code point of its own here, so folding has to drop the mark itself and
        // not just replace ready-made letters like é.
        QTest::newRow("combining acute") << QString("e") + QChar(0x0301) << "e";
        // Unicode has no decomposition for ł, and the key keeps it. Ø has none either, yet the
        // next row expects "o", so stripping accents alone would not satisfy both.
        QTest::newRow("l with stroke") << "ł"
                                       << "ł";
        QTest::newRow("table letters") << "ÇĆČ ÑŃ ŚŠ ÝŸ ŹŻŽ ØÅ"
                                       << "ccc nn ss yy zzz oa";
        // Blanks are cut at the ends only: the two between the words stay two.
        QTest::newRow("inner blanks kept") << "  Zürich  Nord "
                                           << "zurich  nord";
    }
    void sortKeysFoldAccentsAndCase() {
        QFETCH(QString, text);
        QFETCH(QString, key);
        QCOMPARE(MemberSorting::key(text), key);
    }

    void groupNodesSortByKindThenTitleThenId_data() {
        QTest::addColumn<int>("idA");
        QTest::addColumn<int>("typeA");
        QTest::addColumn<QString>("titleA");
        QTest::addColumn<int>("idB");
        QTest::addColumn<int>("typeB");
        QTest::addColumn<QString>("titleB");
        QTest::addColumn<int>("sign");
        // Types travel through the columns as int and are cast back to T in the test.
        const int header = int(T::groupHeader), folder = int(T::groupFolder), root = int(T::groupFolderRoot);
        QTest::newRow("folder before group of the same title")
            << 9 << folder << "Chor" << 1 << header << "Chor" << -1;
        // "Chor" and "chör" share the key "chor", so the ids decide: 3 before 8 gives -1.
        QTest::newRow("equal titles by id") << 3 << header << "Chor" << 8 << header << "chör" << -1;
        // The keys are "zug" and "abte", so the first node comes later although its id is lower.
        // Comparing raw text would put Ä after Z and turn the sign round.
        QTest::newRow("title before id") << 1 << header << "Zug" << 2 << header << "Äbte" << 1;
        QTest::newRow("roots by id, titles ignored") << 1 << root << "Z" << 2 << root << "A" << -1;
        QTest::newRow("root before folder") << 5 << root << "Z" << 1 << folder << "A" << -1;
        QTest::newRow("same node") << 4 << header << "Chor" << 4 << header << "Chor" << 0;
    }
    void groupNodesSortByKindThenTitleThenId() {
        QFETCH(int, idA);
        QFETCH(int, typeA);
        QFETCH(QString, titleA);
        QFETCH(int, idB);
        QFETCH(int, typeB);
        QFETCH(QString, titleB);
        QFETCH(int, sign);
        const Node a = node(idA, T(typeA), titleA);
        const Node b = node(idB, T(typeB), titleB);
        // Only the sign counts, so the comparison may return a number of any size.
        auto signOf = [](int v) { return v < 0 ? -1 : (v > 0 ? 1 : 0); };
        QCOMPARE(signOf(MemberSorting::compareGroupNodes(a, b)), sign);
        // Swapping the arguments must flip the sign, which a sort relies on; for the same node
        // both ways give 0.
        QCOMPARE(signOf(MemberSorting::compareGroupNodes(b, a)), -sign);
    }

    // Sorting with keys made once gives the order of the comparison.
    void personSortAgreesWithTheComparison() {
        // ü folds to plain u, not ue: Müller, Muller and muller all become "muller", while Mueller
        // stays "mueller" and sorts ahead of them, e coming before l. The blank before Æbi is cut,
        // which leaves "aebi".
        QList<PersonSummaryModel> persons{
            {5, "Zoe", "Müller", {}},  {2, "anna", "Mueller", {}}, {3, "Anna", "Muller", {}},
            {1, "Ánna", "muller", {}}, {4, "Bea", " Æbi", {}},     {6, "", "", {}},
        };
        QList<PersonSummaryModel> byComparison = persons;
        // A stable sort is the yardstick, so sortPersons must also leave persons that compare
        // equal in their incoming order.
        std::stable_sort(byComparison.begin(), byComparison.end(), [](const auto& a, const auto& b) {
            return MemberSorting::comparePersons(a, b) < 0;
        });
        MemberSorting::sortPersons(persons);
        QCOMPARE(persons, byComparison);
        QList<int> ids;
        for (const PersonSummaryModel& p : persons)
            ids.append(p.id);
        // "" first; Æbi as aebi; Mueller before muller; then the three
        // "muller anna" by id; Zoe last.
        QCOMPARE(ids, (QList<int>{6, 4, 2, 1, 3, 5}));

        // Many persons, nearly all sharing their names with others, names
        // alike beyond their first eight letters, "Anna" as first and as
        // last name, ids met more than once: still the comparison's order,
        // persons alike in everything in the order they came.
        const QStringList last{"Schneiderhan", "Schneiderhahn", "Müller", "Mueller",
                               "muller",       "Zürcher-Égli",  "Anna",   ""};
        const QStringList first{"Anna", "anna", "Ánna", "Beat", ""};
        // The fixed seed gives the same persons on every run, so a failure can be repeated. Adding
        // or reordering draws changes all the data after them.
        std::mt19937 random(7);
        QList<PersonSummaryModel> many;
        for (int i = 0; i < 3000; ++i) {
            const int id = int(random() % 400);
            const QString firstName = first[qsizetype(random() % first.size())];
            many.append({id, firstName, last[qsizetype(random() % last.size())], {}});
            many.last().birthDate = QDateTime::fromSecsSinceEpoch(i); // tells the alike apart
        }
        // And thousands of different names, so that names meet where the
        // sort looks for a name it has seen.
        for (int i = 0; i < 8000; ++i)
            many.append({int(random() % 400),
                         QStringLiteral("Vorname %1").arg(random() % 200),
                         QStringLiteral("Name %1").arg(random() % 40),
                         {}});
        QList<PersonSummaryModel> manyByComparison = many;
        std::stable_sort(manyByComparison.begin(), manyByComparison.end(), [](const auto& a, const auto& b) {
            return MemberSorting::comparePersons(a, b) < 0;
        });
        MemberSorting::sortPersons(many);
        QCOMPARE(many, manyByComparison);
    }

    void nodeListPlacesFoldersAndGroups_data() {
        QTest::addColumn<QList<GroupHeaderModel>>("headers");
        QTest::addColumn<QList<GroupFolderModel>>("folders");
        QTest::addColumn<QString>("shape");
        QTest::addColumn<QStringList>("orphans");
        // Folder 1 and the household root share the id 1 and differ only in type, so a parent has
        // to be looked up by the full key. Unterkreise and Senioren are not flagged as household,
        // yet they land there through Kreise.
        QTest::newRow("parent id names a folder, not the root")
            << QList<GroupHeaderModel>{group(3, "Senioren", 1)}
            << QList<GroupFolderModel>{folder(1, "Kreise", {}, true), folder(7, "Unterkreise", 1)}
            << "Haushaltsgruppen(Kreise(Unterkreise, Senioren)) | Personengruppen" << QStringList{};
        QTest::newRow("header without folder under the person root")
            << QList<GroupHeaderModel>{group(2, "Chor"), group(1, "Blaukreuz", {}, true)}
            << QList<GroupFolderModel>{} << "Haushaltsgruppen(Blaukreuz) | Personengruppen(Chor)"
            << QStringList{};
        // Both rule-based groups vanish, with a folder or without, and are not reported as
        // orphans. The folder Auto stays, though nothing is left in it.
        QTest::newRow("rule-based groups are left out")
            << QList<GroupHeaderModel>{{.id = 4, .name = "Alle", .isRuleBased = true, .groupFolderId = 9},
                                       {.id = 5, .name = "Regel", .isRuleBased = true}}
            << QList<GroupFolderModel>{folder(9, "Auto")} << "Haushaltsgruppen | Personengruppen(Auto)"
            << QStringList{};
        // Zither comes first because folders precede groups. The groups follow by folded title,
        // Ältere as "altere" ahead of Band and Chor.
        QTest::newRow("same id, folder and group apart, sorted")
            << QList<GroupHeaderModel>{group(5, "Chor", 5), group(6, "Ältere", 5), group(2, "Band", 5)}
            << QList<GroupFolderModel>{folder(5, "Musik"), folder(8, "Zither", 5)}
            << "Haushaltsgruppen | Personengruppen(Musik(Zither, Ältere, Band, Chor))" << QStringList{};
        // Folder 8 names the absent parent 77, so it drops out and takes group 4 with it, although
        // group 4's own folder is in the list. The orphans are expected in sorted order, not input
        // order: the folder first, then Below before Lost.
        QTest::newRow("missing folder and parent drop their subtrees")
            << QList<GroupHeaderModel>{group(3, "Lost", 42), group(4, "Below", 8), group(5, "Kept", 1)}
            << QList<GroupFolderModel>{folder(8, "Waise", 77), folder(1, "Da")}
            << "Haushaltsgruppen | Personengruppen(Da(Kept))"
            << QStringList{"NodeKey(id: 8, type: MembersTreeNodeTypes.groupFolder)",
                           "NodeKey(id: 4, type: MembersTreeNodeTypes.groupHeader)",
                           "NodeKey(id: 3, type: MembersTreeNodeTypes.groupHeader)"};
    }
    void nodeListPlacesFoldersAndGroups() {
        QFETCH(QList<GroupHeaderModel>, headers);
        QFETCH(QList<GroupFolderModel>, folders);
        // QFETCH names the variable after the column, so in this test shape is the expected text
        // and hides the helper function of that name.
        QFETCH(QString, shape);
        QFETCH(QStringList, orphans);
        QStringList reported;
        QCOMPARE(shapeOf(headers, folders, &reported), shape);
        QCOMPARE(reported, orphans);
    }

    void nodesCarryTheirKindsLooks() {
        const QList<Node> nodes = MembersTreeviewMapper::buildNodeList(
            {group(3, "Chor", 9)}, {folder(9, "Musik", {}, true)}, AppLocalizations::of(AppLanguage::en));
        // QCOMPARE leaves the test when it fails, so the indexing below is reached only with four
        // nodes. The expected order is both roots, then the folder, then the group inside it.
        QCOMPARE(nodes.size(), 4);
        QCOMPARE(nodes[0].title(), "Household groups");
        QCOMPARE(nodes[1].title(), "Person groups");
        QVERIFY(!nodes[0].isSelectable() && !nodes[0].parentId());
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(nodes[2].parentKey(), (std::optional<Key>(Key{1, T::groupFolderRoot})));
        QCOMPARE(nodes[3].parentKey(), (std::optional<Key>(Key{9, T::groupFolder})));
        QVERIFY(nodes[2].icon() != nodes[3].icon() && nodes[2].iconColor() != nodes[3].iconColor());
    }

    void groupTitlesFollowTheLanguage_data() {
        QTest::addColumn<QString>("locale");
        QTest::addColumn<GroupHeaderModel>("header");
        QTest::addColumn<QString>("title");
        // The blanks around each name show which path was taken: a trimmed result and a fallback
        // to the raw name differ in the text.
        const GroupHeaderModel choir{
            .id = 1, .name = " Chor ", .nameFr = "  Chorale ", .nameIt = "   ", .nameEn = {}};
        QTest::newRow("french trimmed") << "fr" << choir << "Chorale";
        QTest::newRow("french with region") << "fr_CH" << choir << "Chorale";
        // The Italian name is blank once trimmed, so the plain name is used exactly as stored,
        // with its blanks. German and languages without a name of their own get the same name
        // trimmed. The region may follow a hyphen, as here, or an underscore, as in fr_CH.
        QTest::newRow("blank italian falls back untrimmed") << "it-CH" << choir << " Chor ";
        QTest::newRow("absent english falls back") << "en" << choir << " Chor ";
        QTest::newRow("german trimmed") << "de" << choir << "Chor";
        QTest::newRow("other language") << "es" << choir << "Chor";
    }
    void groupTitlesFollowTheLanguage() {
        QFETCH(QString, locale);
        QFETCH(GroupHeaderModel, header);
        QFETCH(QString, title);
        QCOMPARE(MembersTreeviewMapper::localizedGroupHeaderName(header, locale), title);
    }
};

ORV_TEST_GUILESS_MAIN(TestMemberTree)

} // namespace tst_member_tree

#include "tst_member_tree.moc"
