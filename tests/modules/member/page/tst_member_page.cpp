/*
 * Opens the person page on a served register, polls until it reaches the expected state and then
 * compares what its widgets show. PageFixture, with its few known values, serves the tests of
 * loading, failure and selection, where the number of family queries tells whether the page asked
 * again. SampleRegister serves those of colours, widths and heights, which need a fuller form.
 * Loading runs through the event loop, so results are awaited with the QTRY macros; a plain
 * compare marks what has to hold at once. The last test feeds the persons list directly, without a
 * gateway.
 */
#include <QPushButton>
#include <QtTest>

#include "core/components/widgets/failed_load_view.h"
#include "member_page_fixture.h"
#include "modules/member/state/members_main_notifier.h"
#include "support/posted_events.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::devserver;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_member_page {

namespace {

// The devserver's sample register: its tenants, fields and form layout.
struct SampleRegister {
    // No sign-in and so no active tenant: the page loads at once, with the fixed token for its
    // calls.
    SessionLife life{fixedTokens()};
    QTemporaryDir dir;
    RecordStore store;
    FileTransfers files{store, dir.path()};
    UiContext ui{life.root, UiContext::Options{true, Brightness::light}};
    int tenant = SampleData::tenants().first().id;

    SampleRegister() {
        // Both samples go in before the store is served, so the first request already finds the
        // whole register.
        installCoreSample(store, files, {});
        installMemberSample(store, files, {});
        store.serve(life.gateway);
    }
};

// Whether every cell of a form lies inside the width its view shows and the
// view has no way to scroll sideways.
bool fitsSideways(const FieldGridBuilder* grid) {
    // The viewport's width, since that is the part of the scroll area in which cells can be seen.
    const int shown = grid->scrollArea()->viewport()->width();
    if (grid->scrollArea()->horizontalScrollBar()->maximum() > 0 ||
        grid->scrollArea()->horizontalScrollBar()->isVisible() || grid->grid()->width() > shown)
        return false;
    // QRect::right() is left + width - 1: a cell from 0 that fills a width of 300 ends at 299 and
    // fits, and 300 is the first value outside.
    for (const QWidget* cell : grid->cellWidgets())
        if (cell->geometry().left() < 0 || cell->geometry().right() >= shown)
            return false;
    return true;
}

} // namespace

// The class has no members and no init slot; a test builds what it needs itself, so it can run
// alone or in another order. Slots ending in _data give the rows for the slot of the same name.
class TestMemberPage : public QObject {
    Q_OBJECT

private slots:
    void waitsForItsTenant() {
        PageFixture f(true);
        auto page = f.open(500);
        QCOMPARE(page->showing(), MembersMain::Showing::waiting);
        // Gives the event loop a turn, so that a load the page had only queued would show up in
        // the counter below.
        QTest::qWait(0);
        QCOMPARE(f.familyQueries.load(), 0);
        // Neither the household nor the tenant's lists, cells or fields.
        for (const RecordedRequest& r : f.life.gateway.takeRecords())
            QVERIFY2(r.action() != communicator::MEM_QUERY_FAMILY_BY_KEY &&
                         (r.action() < 800 || r.action() > 804),
                     qPrintable(QString::number(r.action())));

        // Nothing else is done to the page: the change of tenant alone has to start the load, and
        // only once.
        f.life.session().setActiveTenant(kTenant);
        QTRY_VERIFY(loaded(*page));
        QCOMPARE(f.familyQueries.load(), 1);
    }

    // The counterpart of waitsForItsTenant(): with no active tenant there is none to wait for, so
    // the load needs no further step from the test.
    void loadsAtOnceWithoutAnActiveTenant() {
        PageFixture f(false);
        auto page = f.open(500);
        QTRY_VERIFY(loaded(*page));
        QCOMPARE(f.familyQueries.load(), 1);
    }

    void showsHouseholdTabsListAndPerson() {
        PageFixture f(false);
        // The second person, so that the selection has to follow from the key; with 500 a page
        // that simply took the first entry would pass too.
        auto page = f.open(501);
        QTRY_VERIFY(loaded(*page));
        QTabWidget* tabs = page->tabs();
        QStringList labels;
        for (int i = 0; i < tabs->count(); ++i)
            labels.append(tabs->tabText(i));
        QCOMPARE(labels,
                 (QStringList{"Personen", "Gruppe", "Journal", "Dokumente", "Historie", "Mutationen"}));
        QCOMPARE(tabs->currentIndex(), 0);
        QVERIFY(!tabs->tabIcon(0).isNull());

        // Household value in the household grid, the selected person's in
        // the person grid; each only in its own.
        QCOMPARE(shownValues(page->familyFields()->grid()), QStringList{"Haushaltswert"});
        PersonFieldsWidget* person = page->personTab()->wrapper()->fields();
        QVERIFY(person);
        QCOMPARE(person->objectName(), "person_501");
        // 501 has no value for the shared field, hence the empty third text. State 11 appears by
        // its name.
        QCOMPARE(shownValues(person->grid()), (QStringList{"Beat", "Muster", "", "Andere Konfession"}));

        PersonsListWidget* list = page->personTab()->list();
        // The fixed width belongs to the widget two levels above the list, so it is measured
        // there.
        QCOMPARE(list->parentWidget()->parentWidget()->width(), PersonDataTab::listWidth);
        QCOMPARE(list->entryViews().size(), 3);
        // The name is put together from the values of fields 1 and 2 of person 500.
        QCOMPARE(list->entryViews()[0]->entry().name(), "Anna Muster");
        QVERIFY(list->entryViews()[1]->entry().selected);

        // Index 2 is "Journal" in the labels above. The tab has to be the current one, or its
        // label would not count as visible.
        tabs->setCurrentIndex(2);
        auto* notice = qobject_cast<QLabel*>(tabs->currentWidget());
        QVERIFY(notice);
        QCOMPARE(notice->text(), "Der Journalbereich ist noch nicht verfügbar.");
        QVERIFY(notice->isVisible());
    }

    void householdAndPersonValuesStayApart() {
        PageFixture f(false);
        auto page = f.open(kHousehold); // the person whose key equals the household's
        QTRY_VERIFY(loaded(*page));
        QCOMPARE(shownValues(page->familyFields()->grid()), QStringList{"Haushaltswert"});
        // Key 500 and field 20 lead to both texts. Each grid has to pick the one whose household
        // flag fits it.
        QCOMPARE(shownValues(page->personTab()->wrapper()->fields()->grid()),
                 (QStringList{"Anna", "Muster", "Personenwert", "Aktiv"}));
    }

    // A failed load says so; shown again the page asks nothing, and its
    // "Erneut versuchen" loads it.
    void failedLoadShowsItsTextAndLoadsOnRequest() {
        PageFixture f(false);
        // Set before the page opens, as the first load may start from then on.
        f.familyFails = true;
        auto page = f.open(500);
        QTRY_COMPARE(page->showing(), MembersMain::Showing::failure);
        // The page's sentence and the answer's why, on a line of its own.
        QCOMPARE(page->failureLabel()->text(), "Die Mitgliederverwaltung konnte nicht geladen werden.\n"
                                               "Die Familiendaten konnten nicht geladen werden.");
        QVERIFY(page->failureLabel()->isVisible());

        // The answer is made good before the page is shown again. A reload by showing alone would
        // then succeed and give itself away by the state and by a second query.
        f.familyFails = false;
        page->hide();
        page->show();
        // Lets queued events run first; without this a reload still waiting in the queue would
        // escape the two checks below.
        QVERIFY(postedEventsRan());
        QCOMPARE(page->showing(), MembersMain::Showing::failure);
        QCOMPARE(f.familyQueries.load(), 1);
        auto* retry =
            page->failureLabel()->parentWidget()->findChild<QPushButton*>(QStringLiteral("failedLoadRetry"));
        QVERIFY(retry && retry->isVisible());
        QTest::mouseClick(retry, Qt::LeftButton);
        QTRY_VERIFY(loaded(*page));
        // The failed query and the one of the retry; hiding and showing added none.
        QCOMPARE(f.familyQueries.load(), 2);
    }

    // A tenant list that brought no answer names why on the page, and
    // "Erneut versuchen" loads it and the page.
    void aListWithoutAnswerNamesItsCause_data() {
        // The action and the kind of a row have to belong together, since the test answers the
        // action with the list of that kind after the retry. The first line of the text is the
        // same in both rows, the second depends on the status code.
        QTest::addColumn<int>("action");
        QTest::addColumn<QString>("kind");
        QTest::addColumn<Reply>("answer");
        QTest::addColumn<QString>("text");
        QTest::newRow("view fields, server out of reach")
            << int(communicator::PROF_QUERY_STREAM_VIEW_FIELDS) << QStringLiteral("view_field")
            << Reply::failure(grpc::StatusCode::UNAVAILABLE, "Connection refused")
            << QStringLiteral("Die Mitgliederverwaltung konnte nicht geladen werden.\n"
                              "Der Server ist nicht erreichbar.");
        QTest::newRow("fields, no answer in time")
            << int(communicator::PROF_QUERY_STREAM_FIELDS) << QStringLiteral("field")
            << Reply::failure(grpc::StatusCode::DEADLINE_EXCEEDED, "Deadline Exceeded")
            << QStringLiteral("Die Mitgliederverwaltung konnte nicht geladen werden.\n"
                              "Der Server hat nicht rechtzeitig geantwortet.");
    }
    void aListWithoutAnswerNamesItsCause() {
        QFETCH(int, action);
        QFETCH(QString, kind);
        QFETCH(Reply, answer);
        QFETCH(QString, text);
        PageFixture f(false);
        // Shared with the handler in the store: fails is declared after f and so goes first, and
        // the handler must not be left with a dangling flag.
        auto fails = std::make_shared<std::atomic<bool>>(true);
        // While the flag is set the stream ends in the row's failure; afterwards the same handler
        // lists the seeded records. The flag is read on each call, so the handler need not be
        // registered again.
        f.store.onQueryStream(action, [fails, answer, list = RecordStore::listOf(kind.toStdString())](
                                          Records& r, const StoreCall& call) {
            return *fails ? StoreAnswer{answer, {}} : list(r, call);
        });
        auto page = f.open(500);
        QTRY_COMPARE(page->showing(), MembersMain::Showing::failure);
        QCOMPARE(page->failureLabel()->text(), text);
        auto* failure = qobject_cast<FailedLoadView*>(page->failureLabel()->parentWidget());
        QVERIFY(failure && failure->retryButton()->isVisible());

        *fails = false;
        QTest::mouseClick(failure->retryButton(), Qt::LeftButton);
        QTRY_VERIFY(loaded(*page));
        // The value can only appear in its cell once the cells and the fields have both arrived,
        // so this covers the list that failed before.
        QCOMPARE(shownValues(page->familyFields()->grid()), QStringList{"Haushaltswert"});
    }

    void selectingAnotherMemberShowsItInThePersonGridOnly() {
        PageFixture f(false);
        auto page = f.open(500);
        QTRY_VERIFY(loaded(*page));
        // Grid and cells are remembered before the click, to compare the pointers afterwards:
        // equal texts alone would not show that the household part was left as it was.
        FieldGridBuilder* household = page->familyFields()->grid();
        const QList<QWidget*> householdCells = household->cellWidgets();
        PersonFieldsWidget* person = page->personTab()->wrapper()->fields();
        QVERIFY(person);
        // Scrolled down in the first person, the next one starts at the
        // top (the low page leaves less than the grid's height).
        page->resize(450, 260);
        QScrollBar* aside = person->grid()->scrollArea()->verticalScrollBar();
        // The range is there only after the layout at the new size. Set earlier, the value would
        // be held at 0 and the check for a return to the top would pass without any scrolling.
        QTRY_VERIFY(aside->maximum() > 0);
        aside->setValue(aside->maximum());

        PersonListEntryView* beat = page->personTab()->list()->entryViews()[1];
        QTest::mouseClick(beat, Qt::LeftButton, {}, beat->rect().center());

        QTRY_VERIFY(beat->entry().selected);
        QVERIFY(!page->personTab()->list()->entryViews()[0]->entry().selected);
        QTRY_COMPARE(person->objectName(), "person_501");
        // The same widget under a new object name: the person's fields are filled anew, not
        // rebuilt. That is why the scroll position has to be set back at all.
        QCOMPARE(page->personTab()->wrapper()->fields(), person);
        QCOMPARE(shownValues(person->grid()).first(), "Beat");
        QCOMPARE(aside->value(), 0);
        QCOMPARE(page->familyFields()->grid(), household);
        QVERIFY(household->cellWidgets() == householdCells);
        // The other person comes from the family already loaded, with no second query.
        QCOMPARE(f.familyQueries.load(), 1);
    }

    void anotherPersonKeyReturnsToTheFirstTab() {
        PageFixture f(false);
        auto page = f.open(500);
        QTRY_VERIFY(loaded(*page));
        page->tabs()->setCurrentIndex(3);
        page->setPersonKey(502);
        // Compared without waiting: setPersonKey() has to change the tab before it returns.
        QCOMPARE(page->tabs()->currentIndex(), 0);
        QTRY_VERIFY(loaded(*page));
        // loaded() may still hold from the first person, so the new one is awaited by its object
        // name.
        QTRY_COMPARE(page->personTab()->wrapper()->fields()->objectName(), "person_502");
    }

    // The sample register as a new user sees it: the selected entry on the
    // primary-container colour, status dots in their colours.
    void sampleRegisterPaintsSelectionAndStatus() {
        SampleRegister sample;
        QVERIFY(sample.life.settled());
        MembersMain page(sample.life.scope(), 1, sample.tenant);
        page.resize(1200, 760);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(loaded(page));
        // The texts are joined because single fields may be empty; one filled field is enough.
        QVERIFY(!shownValues(page.familyFields()->grid()).join("").isEmpty());

        const QList<PersonListEntryView*> views = page.personTab()->list()->entryViews();
        QVERIFY(!views.isEmpty());
        PersonListEntryView* selected = views.first();
        QVERIFY(selected->entry().selected);
        QVERIFY(!selected->entry().firstPart.isEmpty());
        // Awaited before the picture is taken, as the shot is compared with the final colour and
        // cannot change later.
        QTRY_COMPARE(selected->background(), selected->selectedBackground());

        const QImage shot = page.grab().toImage();
        keepScreenshot(shot, "member_page_sample.png");
        const qreal dpr = shot.devicePixelRatio();
        // Maps a point of a widget to the page and then to the pixels of the shot, and returns the
        // 3 by 3 square around it. With a ratio of 2 the page point 100/50 becomes 200/100 and the
        // square starts at 199/99.
        auto at = [&](QWidget* w, QPointF p) {
            const QPoint g = w->mapTo(&page, p.toPoint());
            return QRect(int(g.x() * dpr) - 1, int(g.y() * dpr) - 1, 3, 3);
        };
        // Right of the name, inside the rounded background.
        QVERIFY(hasColorIn(shot, at(selected, QPointF(selected->width() - 12, selected->height() / 2)),
                           selected->selectedBackground(), 6));
        // The dot is compared with the colour of its own entry first. The second check then limits
        // that colour to the two the sample is expected to have.
        for (PersonListEntryView* v : views) {
            PersonStatusAvatar* avatar = v->avatar();
            QVERIFY(hasColorIn(shot, at(avatar, avatar->dotCentre()), toQColor(v->entry().statusColor), 30));
            QVERIFY(v->entry().statusColor == PersonStateHelper::active ||
                    v->entry().statusColor == PersonStateHelper::otherDenomination);
        }
    }

    // The page in the window at its usual and its least width: the forms
    // take as many columns as fit and never scroll sideways; every tab
    // shows its whole title.
    void narrowPagesKeepFormsAndTabsReadable_data() {
        // The page gets 300 less than the window in the first two rows: 1280 leaves 980 and 1050
        // leaves 750.
        QTest::addColumn<int>("width");
        QTest::newRow("1280 window") << 980;
        QTest::newRow("1050 window") << 750;
        QTest::newRow("narrower still") << 560;
    }

    void narrowPagesKeepFormsAndTabsReadable() {
        QFETCH(int, width);
        SampleRegister sample;
        QVERIFY(sample.life.settled());
        MembersMain page(sample.life.scope(), 1, sample.tenant);
        page.resize(width, 760);
        page.show();
        QVERIFY(QTest::qWaitForWindowExposed(&page));
        QTRY_VERIFY(loaded(page));
        PersonFieldsWidget* person = page.personTab()->wrapper()->fields();
        QVERIFY(person);
        // Polled, because the columns may be arranged again after the page has its width.
        QTRY_VERIFY(fitsSideways(page.familyFields()->grid()));
        QTRY_VERIFY(fitsSideways(person->grid()));
        // The household part is as high as its rows at this width.
        QTRY_COMPARE(page.familyFields()->height(), page.familyFields()->grid()->grid()->height());
        // The width is part of the name, so the rows do not overwrite each other's picture.
        keepScreenshot(page.grab().toImage(), QStringLiteral("member_page_%1.png").arg(width));

        const QTabBar* bar = page.tabs()->tabBar();
        for (int i = 0; i < bar->count(); ++i) {
            // A tab may drop its title when it has a tooltip instead.
            QVERIFY(!bar->tabText(i).isEmpty() || !bar->tabToolTip(i).isEmpty());
            // The least a tab needs, text and icon side by side without any margin. For a tab
            // without text the advance is 0 and only the icon counts.
            const int whole = bar->fontMetrics().horizontalAdvance(bar->tabText(i)) + bar->iconSize().width();
            QVERIFY2(bar->tabRect(i).width() >= whole, qPrintable(bar->tabText(i)));
        }
    }

    // A page opened on a loaded register: in the first frame the household
    // part is as high as its rows, or, when they need more than the window
    // holds, it scrolls them itself and the window keeps its size; nothing
    // is laid out again afterwards.
    void theHouseholdPartTakesItsHeightAtTheFirstShow_data() {
        QTest::addColumn<int>("extraCells");
        QTest::newRow("sample household") << 0;
        QTest::newRow("more rows than the window holds") << 60;
    }

    void theHouseholdPartTakesItsHeightAtTheFirstShow() {
        QFETCH(int, extraCells);
        SampleRegister sample;
        // The cells are added before anything is read, so the first load already brings them.
        // Field and cell share the id 9000 + i. With 60 cells, i / 3 runs from 0 to 19, which
        // fills rows 10 to 29 with three columns each.
        sample.store.withRecords([&](Records& r) {
            for (int i = 0; i < extraCells; ++i) {
                core::ProtoField f;
                f.set_id(9000 + i);
                f.set_field_sys("zusatz" + std::to_string(i));
                f.set_field_label("Zusatz " + std::to_string(i));
                f.set_field_type_name("text");
                r.insert(sample.tenant, "field", f);
                core::ProtoViewField v;
                v.set_id(9000 + i);
                v.set_field_id(9000 + i);
                v.set_row(10 + i / 3);
                v.set_column(i % 3);
                v.set_row_span(1);
                v.set_column_span(1);
                v.set_is_hh(true);
                r.insert(sample.tenant, "view_field", v);
            }
        });
        QVERIFY(sample.life.settled());
        // Reads the page's state under the same person and tenant before the page exists. The data
        // is then already loaded when the page is built, and its first frame has to show the form.
        MembersMainNotifier& state =
            sample.life.scope().read(membersMainProvider, MembersMainKey{1, sample.tenant});
        QTRY_VERIFY(state.state().hasValue());
        MembersMain page(sample.life.scope(), 1, sample.tenant);
        page.resize(980, 760);
        page.show();
        // One turn of the event loop and one rendering stand for the first frame. The picture
        // itself is not needed. Polling here would hide a height that is only corrected later.
        QCoreApplication::processEvents();
        page.grab();

        FamilyFieldsWidget* family = page.familyFields();
        FieldGridBuilder* grid = family->grid();
        const int rows = grid->grid()->height();
        // The height has to fit the present width, since the number of columns, and with it the
        // number of rows, depends on it.
        QCOMPARE(rows, grid->contentHeightFor(family->width()));
        QCOMPARE(page.size(), QSize(980, 760));
        const int first = family->height();
        if (extraCells == 0) {
            QCOMPARE(first, rows);
        } else {
            // With the extra cells the part stays lower than its rows, and the rest is reached by
            // its own scroll bar.
            QVERIFY2(first < rows, qPrintable(QStringLiteral("%1 of %2").arg(first).arg(rows)));
            QVERIFY(grid->scrollArea()->verticalScrollBar()->maximum() > 0);
        }

        // Created after the first frame, so it counts only later layouts; in the 50 ms that follow
        // there must be none.
        QSignalSpy laidOut(grid, &FieldGridBuilder::laidOut);
        QTest::qWait(50);
        QCOMPARE(family->height(), first);
        QCOMPARE(page.size(), QSize(980, 760));
        QCOMPARE(laidOut.count(), 0);
    }

    // The icon follows the clock: a person born 66 years before "now" is elderly.
    void iconsFollowTheClock() {
        // At 1 June 2030 the birth date 01.01.1964 makes 66 years and 01.01.2028 makes 2, whatever
        // the date of the test run.
        ManualClock clock(AppTime::dateTime(2030, 6, 1));
        ScopedAppClock scoped(clock);
        PersonsListWidget list;
        const QList<HouseholdMemberModel> members{{1, 9, 1, 0}, {2, 9, 2, 0}};
        // In these values field 3 holds the birth date and field 5 the id of a text: the "2" of
        // the first person points to the woman below. The second person has no such value, and the
        // icon expected there depends on no sex.
        const QList<DataModel> values{
            {0, 1, false, 3, "01.01.1964"}, {0, 1, false, 5, "2"}, {0, 2, false, 3, "01.01.2028"}};
        TxtModel woman;
        woman.id = 2;
        woman.txtSys = QStringLiteral("w");
        list.setPersons(members, values, {woman}, {}, 1);
        QCOMPARE(list.entryViews()[0]->avatar()->look().icon, "elderly_woman");
        QCOMPARE(list.entryViews()[1]->avatar()->look().icon, "child_care");
        QCOMPARE(list.entryViews()[0]->avatar()->look().statusColor, toQColor(PersonStateHelper::other));
    }
};

ORV_TEST_MAIN(TestMemberPage)

} // namespace tst_member_page

#include "tst_member_page.moc"
