/*
 * Drives a FilterSearchPanel in a real window with simulated clicks and key presses, and compares
 * what it shows with what reaches the notifier's state. A test opens a notifier through a Fixture,
 * builds a PanelHost, which copies the notifier's current state into the panel's parameters, and
 * then acts on the rows, the add menu and the buttons. Edits stay in the panel as drafts until
 * Search writes them to the state; Save goes through a callback that stores only the fields. The
 * host must go before the notifier, so tests declare it last: its save callback holds a reference
 * to the notifier.
 */
#include <QPushButton>
#include <QtTest>

#include "core/core_data/core_data_providers.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_time.h"
#include "features/search/presentation/filters/filter_field.h"
#include "features/search/presentation/filters/filter_search_panel.h"
#include "features/search/presentation/filters/search_filter_date_field.h"
#include "features/search/presentation/filters/tap_group.h"
#include "filter_test_support.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_filter_search_panel {

namespace {

// Opening this location yields a state with the persons category selected and entries for the
// fields 1, 5, 6 and 11, which the expected row keys below rely on.
const QString kMembers = QStringLiteral("/members");
const QString kDashboard = QStringLiteral("/dashboard");

// The panel as the overlay shows it, with what its callbacks received. The
// save callback stores the fields as the overlay does.
struct PanelHost {
    // Owns the panel, which is created as its child. It has to stand before the panel pointer,
    // because members are initialised in the order of their declaration and the panel needs its
    // parent.
    QWidget window;
    int saves = 0;
    int searches = 0;
    FilterSearchPanel* panel;

    // Without explicit entries the panel starts from those in the notifier's state. A test that
    // invents fields passes a map instead, since the state has no entries for them. The callbacks
    // capture this host and the notifier by reference, so both have to stay in place while the
    // panel lives.
    PanelHost(Fixture& f, ProbeNotifier& n, const QList<FieldModel>& fields, int snapshot = 1,
              std::optional<SearchFilterMap> entries = std::nullopt)
        : panel(
              new FilterSearchPanel(f.scope(),
                                    {.tenantId = kTenant,
                                     .searchKey = n.searchKey(),
                                     .categories = valueOf(n).availableCategories(),
                                     .categoryAtOpening = valueOf(n).selectedCategory(),
                                     .filterEntries = entries.value_or(valueOf(n).filterEntriesByCategory()),
                                     .fields = fields,
                                     .snapshotVersion = snapshot,
                                     .tapGroup = QStringLiteral("overlay"),
                                     .onSave =
                                         [this, &n] {
                                             ++saves;
                                             // The category is read at the click and not when the
                                             // host is built, so after a switch of category the
                                             // one now selected is stored.
                                             n.saveFilterConfiguration(valueOf(n).selectedCategory());
                                         },
                                     .onSearch = [this] { ++searches; }},
                                    &window)) {
        auto* box = new QVBoxLayout(&window);
        box->setContentsMargins(0, 0, 0, 0);
        box->addWidget(panel);
        window.resize(720, 900);
        // The window is shown right here because the tests click into it and check the focus, and
        // a widget has the focus only in an active window.
        showActive(window);
    }

    // The object name of a row is its category and field id, as in "persons-5". The list keeps the
    // panel's order, so a comparison checks the order of the rows as well.
    QStringList rowKeys() const {
        QStringList keys;
        for (const FilterField* row : panel->fieldRows())
            keys.append(row->objectName());
        return keys;
    }

    // Returns the entries read right after the click on the trigger. The wait comes first because
    // a widget without a size has no point to click on. A failure ends the program through qFatal,
    // as QVERIFY can only be used in functions that return nothing.
    QStringList openMenu() {
        QWidget* trigger = panel->addMenuTrigger();
        if (!QTest::qWaitFor([trigger] { return trigger->isVisible() && !trigger->size().isEmpty(); }))
            qFatal("no add menu");
        QTest::mouseClick(trigger, Qt::LeftButton);
        return panel->addMenuEntries();
    }

    // Needs an open menu, so call openMenu() first. The entry is looked up once, and the null
    // check has to precede the wait, which dereferences it.
    void choose(const QString& entry) {
        QWidget* row = panel->addMenuEntry(entry);
        if (!row || !QTest::qWaitFor([row] { return row->isVisible() && !row->size().isEmpty(); }))
            qFatal("no menu entry %s", qPrintable(entry));
        QTest::mouseClick(row, Qt::LeftButton);
    }

    // For widgets that may still await their layout, such as the button of a row just added. The
    // pointer itself must not be null.
    void clickWhenShown(QWidget* w) {
        if (!QTest::qWaitFor([w] { return w->isVisible() && !w->size().isEmpty(); }))
            qFatal("not shown");
        QTest::mouseClick(w, Qt::LeftButton);
    }

    void search() { clickWhenShown(panel->searchButton()); }
};

// Returns a copy of the tenant's field list, so a test can append fields or change them without
// touching what the provider holds.
QList<FieldModel> fieldsOf(Fixture& f) {
    const auto& fields = f.scope().read(fieldsProvider, kTenant).state();
    if (!fields.hasValue())
        qFatal("no fields");
    return fields.value();
}

// A missing entry ends the program, but the returned value may itself be null: that is how an
// entry looks after the stored fields are loaded again. After a Search, a row without input holds
// a value that is there and empty, so tests tell the two apart with ! and isEmpty().
SearchFilterValueRef valueOfField(const ProbeNotifier& n, SearchCategory category, int fieldId) {
    for (const SearchFilterEntryRef& e : valueOf(n).entriesOf(category)) {
        if (e->field.id == fieldId)
            return e->value;
    }
    qFatal("no entry %d", fieldId);
}

// Makes one entry without a value for each given field, in the same order, and files them all
// under persons whatever category the model names.
SearchFilterMap personsEntries(const QList<FieldModel>& fields) {
    SearchFilterEntries entries;
    for (const FieldModel& model : fields)
        entries.append(makeFilterEntry(model));
    return {{SearchCategory::persons, entries}};
}

} // namespace

// The tests of the panel build a Fixture of their own, so no filter state passes from one to the
// next. Rows of a data table get a fresh one too.
class TestFilterSearchPanel : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot once before the others, and skips them if it fails. The date test
    // needs it for AppTime::dateTime().
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void allShowsOnlyTheFreeTextRows() {
        Fixture f;
        ProbeNotifier& n = f.open(kDashboard);
        // No selected category means all of them. Fields belong to a category, so this leaves no
        // rows, no add menu and nothing to save, just the two free text inputs.
        n.put(valueOf(n).copyWith({.selectedCategory = std::optional<SearchCategory>()}));
        PanelHost host(f, n, fieldsOf(f));
        QVERIFY(host.panel->fieldRows().isEmpty());
        QVERIFY(host.panel->containsInput()->isVisible());
        QVERIFY(host.panel->notContainsInput()->isVisible());
        QVERIFY(!host.panel->fileContentsRow());
        QVERIFY(!host.panel->addMenuTrigger()->isVisible());
        QVERIFY(!host.panel->saveButton()->isEnabled());
        // The focus arrives through the event loop, hence the retry. With no field rows, the first
        // free text input gets it.
        QTRY_VERIFY(host.panel->containsInput()->lineEdit()->hasFocus());

        // Blanks are no text; both drafts reach the state on Search.
        QTest::keyClicks(host.panel->containsInput()->lineEdit(), QStringLiteral("   "));
        QVERIFY(!host.panel->containsInput()->showsClear());
        typeInto(host.panel->notContainsInput(), QStringLiteral(" alt "));
        QVERIFY(host.panel->notContainsInput()->showsClear());
        host.search();
        QCOMPARE(host.searches, 1);
        // The three blanks end up as a value that is present but empty, which is why it can be
        // dereferenced here. The other draft is trimmed on its way, from " alt " to "alt".
        QVERIFY(valueOf(n).containsFilter()->isEmpty());
        QCOMPARE(valueOf(n).notContainsFilter()->text, QStringLiteral("alt"));
    }

    // Field ids count up from 40 by position, so in "date, combo, string" the string field is 42,
    // the first row one types into. An empty key expects the focus in the free text input instead.
    void firstFocusGoesToATypingRow_data() {
        QTest::addColumn<QStringList>("types");
        QTest::addColumn<QString>("focused");
        QTest::newRow("date, combo, string") << QStringList{"date", "combo", "string"} << "persons-42";
        // The capital in "Integer" is deliberate input: the type has to be recognised in this
        // spelling too.
        QTest::newRow("date, integer") << QStringList{"date", "Integer"} << "persons-41";
        QTest::newRow("date only") << QStringList{"date"} << "";
    }

    void firstFocusGoesToATypingRow() {
        QFETCH(QStringList, types);
        QFETCH(QString, focused);
        Fixture f;
        ProbeNotifier& n = f.open(kMembers);
        QList<FieldModel> fields;
        for (int i = 0; i < types.size(); ++i)
            fields.append(field(40 + i, types.at(i), QStringLiteral("f%1").arg(i)));
        PanelHost host(f, n, fields, 1, personsEntries(fields));
        // Checks that each type produced a row before one is looked up by key and dereferenced
        // below.
        QCOMPARE(host.rowKeys().size(), types.size());
        QWidget* target = focused.isEmpty() ? host.panel->containsInput()->lineEdit()
                                            : host.panel->fieldRow(focused)->focusTarget();
        QTRY_VERIFY(target->hasFocus());
    }

    void addMenuOffersTheFieldsOfTheCategory() {
        Fixture f;
        UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
        ProbeNotifier& n = f.open(kMembers);
        // The additions each test one rule: 30 and 31 should be offered, 32 is not searchable and
        // 33 belongs to another category. "Aaa" and "Abc" would sort ahead of the rest, so a
        // wrongly offered field shows up at the front.
        QList<FieldModel> fields = fieldsOf(f);
        fields.append(field(30, QStringLiteral("text"), QStringLiteral("f_bf"), QStringLiteral("beruf")));
        fields.append(
            field(31, QStringLiteral("combo"), QStringLiteral("f_zs"), QStringLiteral("Zivilstand")));
        fields.append(field(32, QStringLiteral("text"), QStringLiteral("f_x"), QStringLiteral("Aaa"),
                            QStringLiteral("personen"), /*searchable=*/false));
        fields.append(field(33, QStringLiteral("text"), QStringLiteral("f_y"), QStringLiteral("Abc"),
                            QStringLiteral("termine")));
        for (FieldModel& model : fields) {
            // Left searchable, these two would be offered in the menu as well and the exact
            // comparisons below would fail.
            if (model.id == 3 || model.id == 12) // the fixture's other persons fields
                model.fieldSearchable = false;
        }
        PanelHost host(f, n, fields);
        // The rows follow the entries in the state and not the field list, so the appended fields
        // have none yet.
        QCOMPARE(host.rowKeys(), (QStringList{"persons-1", "persons-5", "persons-6", "persons-11"}));
        // Neither rows there, nor other categories', nor unsearchable ones;
        // stored labels in plain character order.
        QCOMPARE(host.openMenu(), (QStringList{"Zivilstand", "beruf"}));
        // The entries need a size before the window is grabbed, or the picture would show an
        // unfinished menu.
        QVERIFY(QTest::qWaitFor([&host] { return !host.panel->addMenuEntry("beruf")->size().isEmpty(); }));
        keepScreenshot(host.window.grab().toImage(), QStringLiteral("filter_panel_menu.png"));
        // A press in the menu is one inside the overlay.
        QVERIFY(isInTapGroup(host.panel->addMenuEntry(QStringLiteral("beruf")), QStringLiteral("overlay")));
        // The counterpart keeps the check above from passing merely because every widget is
        // reported as a member of the group.
        QVERIFY(!isInTapGroup(host.panel->addMenuTrigger(), QStringLiteral("overlay")));
        host.choose(QStringLiteral("Zivilstand"));
        // Choosing an entry closes the menu, and a closed menu lists no entries. The new row goes
        // to the end, whatever its id or label.
        QVERIFY(host.panel->addMenuEntries().isEmpty());
        QCOMPARE(host.rowKeys().last(), QStringLiteral("persons-31"));
        QCOMPARE(host.openMenu(), QStringList{"beruf"});
        host.choose(QStringLiteral("beruf"));
        // An open menu with nothing left to offer still has one entry, this notice, so an empty
        // list can only mean that the menu is closed.
        QCOMPARE(host.openMenu(), QStringList{"Keine weiteren Felder verfügbar"});

        // Rows added and never edited go in with the empty value.
        host.search();
        // The entries are stored in the order of the rows: 31 was chosen before 30 and stays ahead
        // of it.
        QCOMPARE(idsOf(valueOf(n).entriesOf(SearchCategory::persons)), (QList<int>{1, 5, 6, 11, 31, 30}));
        QVERIFY(valueOfField(n, SearchCategory::persons, 31)->isEmpty());
    }

    void fileContentsRowInDocuments() {
        Fixture f;
        ProbeNotifier& n = f.open(kMembers);
        // The category is put into the state before the host is built, so the panel opens in
        // documents although the location belongs to persons.
        n.put(valueOf(n).copyWith({.selectedCategory = std::optional(SearchCategory::documents)}));
        PanelHost host(f, n, fieldsOf(f));
        QCOMPARE(host.openMenu().value(0), QStringLiteral("Suche nach Inhalt"));
        host.choose(QStringLiteral("Suche nach Inhalt"));
        QVERIFY(host.panel->fileContentsRow());
        // Both widgets are found by object name and kept in pointers that are used again after the
        // row is removed.
        auto* input =
            host.panel->findChild<SearchFilterInputField*>(QStringLiteral("file-contents-filter-input"));
        auto* remove =
            host.panel->findChild<CircleActionButton*>(QStringLiteral("file-contents-filter-remove"));
        QVERIFY(input && remove);
        QCOMPARE(remove->accessibleName(), QStringLiteral("Option entfernen"));
        // The row can be added only once, so its entry is gone while the row exists. This call
        // also leaves the menu open for the check after the removal.
        QVERIFY(!host.openMenu().contains(QStringLiteral("Suche nach Inhalt")));
        typeInto(input, QStringLiteral("Vertrag"));
        host.search();
        QVERIFY(valueOf(n).isFileContentsFilterAdded());
        QCOMPARE(valueOf(n).fileContentsFilter()->text, QStringLiteral("Vertrag"));

        host.clickWhenShown(remove);
        QVERIFY(!host.panel->fileContentsRow());
        // Reads the input after its row was removed: the widget has to live on, emptied, since the
        // pointer was taken before. Deleting it with the row would leave the pointer dangling.
        QVERIFY(input->text().isEmpty());
        // No new click on the trigger here: the menu opened earlier is read again, and the entry
        // is back in first place.
        QCOMPARE(host.panel->addMenuEntries().value(0), QStringLiteral("Suche nach Inhalt"));
        host.search();
        // Whether the row is added and what it contains are separate parts of the state, and
        // Search has to reset both.
        QVERIFY(!valueOf(n).isFileContentsFilterAdded());
        QVERIFY(valueOf(n).fileContentsFilter()->isEmpty());
    }

    void removedRowsLeaveOnlyOnSearch() {
        Fixture f;
        ProbeNotifier& n = f.open(kMembers);
        const QList<FieldModel> fields = fieldsOf(f);
        {
            // Removed, then the overlay closes: nothing changed.
            PanelHost host(f, n, fields);
            // The removal touches the panel's drafts alone. The end of this block destroys the
            // host, and with it the panel, without a Search.
            host.clickWhenShown(host.panel->fieldRow(QStringLiteral("persons-5"))->removeButton());
            QVERIFY(!host.rowKeys().contains(QStringLiteral("persons-5")));
        }
        QCOMPARE(idsOf(valueOf(n).entriesOf(SearchCategory::persons)), (QList<int>{1, 5, 6, 11}));
        // A second panel on the same notifier starts from the state, so the row removed in the
        // first one is back. This time Search follows the removal and field 5 leaves the state.
        PanelHost host(f, n, fields, 2);
        QCOMPARE(host.rowKeys(), (QStringList{"persons-1", "persons-5", "persons-6", "persons-11"}));
        host.clickWhenShown(host.panel->fieldRow(QStringLiteral("persons-5"))->removeButton());
        host.search();
        QCOMPARE(idsOf(valueOf(n).entriesOf(SearchCategory::persons)), (QList<int>{1, 6, 11}));
    }

    void onlyTheSelectedCategoryIsCommitted() {
        Fixture f;
        ProbeNotifier& n = f.open(kMembers);
        QList<FieldModel> fields = fieldsOf(f);
        PanelHost host(f, n, fields);
        host.openMenu();
        host.choose(QStringLiteral("Beruf")); // field 12, "beruf": the label of the well-known key
        typeInto(host.panel->fieldRow(QStringLiteral("persons-12"))->textInput(), QStringLiteral("Lehrer"));
        // Switches while the new persons row holds a draft that was never searched for. The panel
        // follows the notifier, which may take a turn of the event loop, hence the retry below.
        n.setCategory(SearchCategory::events);
        QTRY_COMPARE(host.rowKeys(), QStringList{"events-10"});
        host.search();
        // Field 12 is missing here although its row was filled in: Search wrote the events entries
        // and left those of persons as they were.
        QCOMPARE(idsOf(valueOf(n).entriesOf(SearchCategory::persons)), (QList<int>{1, 5, 6, 11}));
        QCOMPARE(idsOf(valueOf(n).entriesOf(SearchCategory::events)), QList<int>{10});

        // The persons drafts stayed in the panel while it lived.
        n.setCategory(SearchCategory::persons);
        QTRY_COMPARE(host.rowKeys().last(), QStringLiteral("persons-12"));
        QCOMPARE(host.panel->fieldRow(QStringLiteral("persons-12"))->textInput()->text(),
                 QStringLiteral("Lehrer"));
    }

    void savedOptionsKeepTheirDrafts() {
        Fixture f;
        ProbeNotifier& n = f.open(kMembers);
        PanelHost host(f, n, fieldsOf(f));
        typeInto(host.panel->fieldRow(QStringLiteral("persons-1"))->textInput(), QStringLiteral("Bern"));
        // A change to store, so that the entries are loaded again.
        host.clickWhenShown(host.panel->fieldRow(QStringLiteral("persons-11"))->removeButton());
        QVERIFY(host.panel->saveButton()->isEnabled());
        host.clickWhenShown(host.panel->saveButton());
        QCOMPARE(host.saves, 1);
        // The stored fields come back without values...
        QTRY_VERIFY(!valueOf(n).isLoading());
        QCOMPARE(valueOf(n).errorMessage(), std::nullopt);
        QCOMPARE(idsOf(valueOf(n).entriesOf(SearchCategory::persons)), (QList<int>{1, 5, 6}));
        // Null and not merely empty: loading replaced the entry by one without a value, and the
        // typed "Bern" had not been searched for yet.
        QVERIFY(!valueOfField(n, SearchCategory::persons, 1));
        // ...while the panel keeps its drafts for the next Search.
        QCOMPARE(host.panel->fieldRow(QStringLiteral("persons-1"))->textInput()->text(),
                 QStringLiteral("Bern"));
        host.search();
        QCOMPARE(valueOfField(n, SearchCategory::persons, 1)->text, QStringLiteral("Bern"));
    }

    void typedDateCountsBeforeSearch() {
        Fixture f;
        ProbeNotifier& n = f.open(kMembers);
        // The ids 40 and 41 are not among the state's entries, so matching entries are handed to
        // the host directly.
        const QList<FieldModel> fields{field(40, QStringLiteral("date"), QStringLiteral("eintritt")),
                                       field(41, QStringLiteral("integer"), QStringLiteral("alter"))};
        PanelHost host(f, n, fields, 1, personsEntries(fields));
        SearchFilterInlineDateField* date = host.panel->fieldRow(QStringLiteral("persons-40"))->dateField();
        typeInto(date->input(), QStringLiteral("1.2.1990"));
        // "3" then "3,5": the row no longer shows a number.
        typeInto(host.panel->fieldRow(QStringLiteral("persons-41"))->textInput(), QStringLiteral("3,5"));
        // Search follows the typing at once, without the test confirming the date first. The day
        // comes first: "1.2.1990" is the first of February, and the input then shows it with two
        // digits each for day and month.
        host.search();
        QCOMPARE(valueOfField(n, SearchCategory::persons, 40)->date, AppTime::dateTime(1990, 2, 1));
        // "3" alone is a valid number, so the draft could hold 3 after the first key. It must be
        // given up with the comma, or Search would use a number the row no longer shows.
        QVERIFY(valueOfField(n, SearchCategory::persons, 41)->isEmpty());
        QCOMPARE(date->input()->text(), QStringLiteral("01.02.1990"));

        // The calendar, too, counts as inside the overlay.
        QTest::mouseClick(date->input()->lineEdit(), Qt::LeftButton);
        QVERIFY(date->calendar());
        QVERIFY(isInTapGroup(date->calendar(), QStringLiteral("overlay")));
    }

    void draftsLoadAgainOnlyForAFreshSnapshot() {
        Fixture f;
        ProbeNotifier& n = f.open(kMembers);
        const QList<FieldModel> fields = fieldsOf(f);
        n.updateContainsFilter(makeFilterValue({.text = QStringLiteral("Anna")}));
        PanelHost host(f, n, fields, 4);
        QCOMPARE(host.panel->containsInput()->text(), QStringLiteral("Anna"));
        // Wait until the first focus has settled. If it came later, it could pull the keys meant
        // for another input into this row.
        QTRY_VERIFY(host.panel->fieldRow(QStringLiteral("persons-1"))->focusTarget()->hasFocus());
        typeInto(host.panel->fieldRow(QStringLiteral("persons-1"))->textInput(), QStringLiteral("Bern"));
        host.clickWhenShown(host.panel->fieldRow(QStringLiteral("persons-6"))->removeButton());
        // A line edit that gets the focus by Tab selects its text, and typing would replace
        // "Anna". With the mouse reason nothing is selected and " Meier" is appended.
        host.panel->containsInput()->lineEdit()->setFocus(Qt::MouseFocusReason);
        QTest::keyClicks(host.panel->containsInput()->lineEdit(), QStringLiteral(" Meier"));

        // Reads the state anew at each call, so the parameters never contain the drafts. The
        // callbacks and the tap group are left out, as no button is clicked afterwards.
        auto params = [&](int snapshot) {
            return FilterSearchPanel::Params{.tenantId = kTenant,
                                             .searchKey = n.searchKey(),
                                             .categories = valueOf(n).availableCategories(),
                                             .categoryAtOpening = valueOf(n).selectedCategory(),
                                             .filterEntries = valueOf(n).filterEntriesByCategory(),
                                             .fields = fields,
                                             .snapshotVersion = snapshot};
        };
        // The overlay drew the page again: the drafts stay.
        host.panel->setParams(params(4));
        // The version is still 4, so the row of field 6 stays removed although the parameters list
        // its entry again.
        QCOMPARE(host.rowKeys(), (QStringList{"persons-1", "persons-5", "persons-11"}));
        QCOMPARE(host.panel->fieldRow(QStringLiteral("persons-1"))->textInput()->text(),
                 QStringLiteral("Bern"));
        QCOMPARE(host.panel->containsInput()->text(), QStringLiteral("Anna Meier"));

        // Opened afresh: the state again, and the first focus again.
        host.panel->setParams(params(5));
        // Version 5 discards all drafts. Search never ran, so the state still has field 6, the
        // text "Anna" without " Meier", and no value for field 1.
        QCOMPARE(host.rowKeys(), (QStringList{"persons-1", "persons-5", "persons-6", "persons-11"}));
        QCOMPARE(host.panel->containsInput()->text(), QStringLiteral("Anna"));
        QTRY_VERIFY(host.panel->fieldRow(QStringLiteral("persons-1"))->focusTarget()->hasFocus());
        QCOMPARE(host.panel->fieldRow(QStringLiteral("persons-1"))->textInput()->text(), QString());
    }
};

// Stands inside the namespace so that the class is found by its short name. The moc file spells
// out the full name and is included outside.
ORV_TEST_MAIN(TestFilterSearchPanel)

} // namespace tst_filter_search_panel

#include "tst_filter_search_panel.moc"
