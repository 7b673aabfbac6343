/*
 * Opens the member page in a compact and in a desktop form and compares what each one builds.
 * Every test makes a PageFixture of its own, opens the page for a person id through it and waits
 * for loaded() before it looks at entries or fields, because those depend on the data. The compact
 * tests pass DeviceType::mobile and a size of 400 by 760; the desktop test leaves both at their
 * defaults and checks that the compact parts are absent.
 */
#include <QtTest>

#include <QToolButton>

#include "core/l10n/app_locale.h"
#include "core/theme/ui/build_context.h"
#include "member_page_fixture.h"
#include "modules/member/presentation/fields/field_section_builder.h"
#include "support/meta_types.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_member_page_compact {

// Qt Test runs each private slot as a test and takes its rows from the slot of the same name with
// the ending _data.
class TestMemberPageCompact : public QObject {
    Q_OBJECT

private slots:
    // With an empty name the title is made from the id in the user's language. The last row has a
    // name with markup in it: it must come out unchanged, without any wording of the language.
    void theTitleNamesThePersonInTheUsersLanguage_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<AppLanguage>("language");
        QTest::addColumn<QString>("title");
        QTest::newRow("de") << QString() << AppLanguage::de << "Person #42";
        QTest::newRow("en") << QString() << AppLanguage::en << "Person #42";
        QTest::newRow("fr") << QString() << AppLanguage::fr << "Personne n° 42";
        QTest::newRow("it") << QString() << AppLanguage::it << "Persona n. 42";
        QTest::newRow("a name as given")
            << "Anna & <b>Söhne</b>?" << AppLanguage::fr << "Anna & <b>Söhne</b>?";
    }
    void theTitleNamesThePersonInTheUsersLanguage() {
        QFETCH(QString, name);
        QFETCH(AppLanguage, language);
        QFETCH(QString, title);
        PageFixture f(false, DeviceType::mobile);
        // Set before the page is opened, so the page is built in this language from the start.
        f.life.scope().read(appLocaleProvider).set(language);
        // 42 is no member of the household: its first member is shown.
        auto page = f.open(42, kTenant, name, {400, 760});
        // Checked without waiting for the data: id, name and language are enough for the title and
        // the back button.
        QVERIFY(page->isCompact());
        QCOMPARE(page->titleLabel()->text(), title);
        // As plain text the bold tags of the last row appear as characters. QLabel's default,
        // AutoText, could take them for formatting.
        QCOMPARE(page->titleLabel()->textFormat(), Qt::PlainText);
        QVERIFY(page->backButton()->isVisible());
        QTRY_VERIFY(loaded(*page));
        QVERIFY(page->personTab()->list()->entryViews().at(0)->entry().selected);
    }

    void theFirstTabHoldsTheStripAndTheHouseholdFieldsTapsOnlyMoveTheHighlight() {
        PageFixture f(false, DeviceType::mobile);
        auto page = f.open(501, kTenant, QStringLiteral("Beat Muster"), {400, 760});
        QTRY_VERIFY(loaded(*page));

        // Icons only, 20 px.
        QTabWidget* tabs = page->tabs();
        QCOMPARE(tabs->count(), 6);
        QCOMPARE(tabs->iconSize(), QSize(20, 20));
        for (int i = 0; i < tabs->count(); ++i) {
            QVERIFY(tabs->tabText(i).isEmpty());
            QVERIFY(!tabs->tabIcon(i).isNull());
        }
        QCOMPARE(tabs->tabToolTip(0), QStringLiteral("Personen"));

        // No person fields; the household's in sections inside the tab,
        // under the strip.
        PersonDataTab* tab = page->personTab();
        QCOMPARE(tab->wrapper(), nullptr);
        QVERIFY(!page->findChild<PersonFieldsWidget*>());
        QVERIFY(tab->isAncestorOf(page->familyFields()));
        FieldSectionBuilder* sections = page->familyFields()->sections();
        QVERIFY(sections && sections->isVisible());
        QCOMPARE(page->familyFields()->grid(), nullptr);
        QCOMPARE(sections->fields().size(), 1);
        QCOMPARE(sections->fields().at(0)->lineEdit()->text(), QStringLiteral("Haushaltswert"));

        PersonsListWidget* list = tab->list();
        QCOMPARE(list->orientation(), PersonsListOrientation::horizontal);
        QWidget* strip = tab->findChild<QWidget*>(QStringLiteral("personsStrip"));
        QCOMPARE(strip->height(), PersonDataTab::stripHeight);
        // mapTo gives the top of the sections in the tab's coordinates, however deeply they are
        // nested.
        QVERIFY(strip->geometry().bottom() < sections->mapTo(tab, QPoint(0, 0)).y());
        const QList<PersonListEntryView*> views = list->entryViews();
        QCOMPARE(views.size(), 3);
        // Side by side, 112 px each, the name parts as given.
        QCOMPARE(views.at(0)->width(), PersonListEntryView::stripWidth);
        // QRect::right() is x + width - 1: a first entry at x = 0 with 112 px ends at 111, and a
        // neighbour at 112 passes.
        QVERIFY(views.at(1)->x() >= views.at(0)->geometry().right());
        QCOMPARE(views.at(1)->y(), views.at(0)->y());
        QCOMPARE(views.at(1)->entry().firstPart, QStringLiteral("Beat"));
        QCOMPARE(views.at(1)->avatarRect().size(), QSize(50, 50));
        QTRY_COMPARE(views.at(1)->background(), views.at(1)->selectedBackground());
        // rgb() ignores the alpha, so this compares the colour alone. The unselected entry is
        // judged by its alpha: 0 means that its border cannot be seen.
        QCOMPARE(views.at(1)->border().rgb(), toQColor(BuildContextX::colors(views.at(1)).primary).rgb());
        QCOMPARE(views.at(0)->border().alpha(), 0);
        keepScreenshot(page->grab().toImage(), QStringLiteral("member_page_compact.png"));

        // Drops what opening the page has recorded, so that the count at the end covers only the
        // click.
        f.life.gateway.takeRecords();
        QTest::mouseClick(views.at(2), Qt::LeftButton);
        QTRY_VERIFY(views.at(2)->entry().selected);
        QVERIFY(!views.at(1)->entry().selected);
        QTRY_COMPARE(views.at(2)->background(), views.at(2)->selectedBackground());
        QTRY_COMPARE(views.at(1)->background().alpha(), 0);
        // The same household fields, nothing asked of the server.
        QCOMPARE(sections->fields().at(0)->lineEdit()->text(), QStringLiteral("Haushaltswert"));
        // The same pointers in the same order: the tap changed the existing entry views and did
        // not rebuild them, so views could be used up to here.
        QCOMPARE(page->personTab()->list()->entryViews(), views);
        QCOMPARE(f.life.gateway.takeRecords().size(), size_t(0));
    }

    void theDesktopPageHasNoneOfIt() {
        PageFixture f(false);
        auto page = f.open(501);
        QTRY_VERIFY(loaded(*page));
        QVERIFY(!page->isCompact());
        QCOMPARE(page->titleLabel(), nullptr);
        QCOMPARE(page->backButton(), nullptr);
        QCOMPARE(page->personTab()->list()->orientation(), PersonsListOrientation::vertical);
        QVERIFY(!page->findChild<FieldSectionBuilder*>());
        QCOMPARE(page->tabs()->tabText(0), QStringLiteral("Personen"));
    }
};

ORV_TEST_MAIN(TestMemberPageCompact)

} // namespace tst_member_page_compact

#include "tst_member_page_compact.moc"
