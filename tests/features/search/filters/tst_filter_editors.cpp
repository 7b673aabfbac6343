/*
 * Drives filter rows in a real, active window with simulated keys and clicks, and checks which
 * editor a field type gets and which values the row reports. A host struct places the row above a
 * second input, records what its callbacks deliver and gives focus somewhere else to go. Choice
 * lists are served by a responder on the fixture's gateway, which can also fail, and date rows can
 * take a manual clock so that the calendar's opening month is fixed. Option building and date
 * parsing are also tested directly, without a widget. Many steps wait for focus or layout first,
 * because clicks and focus rules depend on both.
 */
#include <QPushButton>
#include <QtTest>

#include "core/components/widgets/compact_switch.h"
#include "core/theme/ui/ui_context.h"
#include "core/time/app_time.h"
#include "features/search/presentation/filters/filter_field.h"
#include "features/search/presentation/filters/search_filter_combo_field.h"
#include "features/search/presentation/filters/search_filter_date_field.h"
#include "features/search/services/filters/combo_filter_options.h"
#include "features/search/services/filters/filter_date_text.h"
#include "filter_test_support.h"
#include "shared/controls/calendar/widgets/super_month_calendar.h"
#include "support/posted_events.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Lets the enum be a column type in a test's data table. The macro specialises a Qt template, so
// it stands at global scope and names the type in full.
Q_DECLARE_METATYPE(orv::FilterEditorKind)

// Its own namespace: the tests of an area are compiled together.
namespace tst_filter_editors {

namespace {

// One filter row in a shown window, with every value it reported.
struct RowHost {
    // Declared first because the row and the second input are created as its children, and it
    // deletes them.
    QWidget window;
    // In the order of arrival, so a test can check the number of reports as well as the last one.
    QList<SearchFilterValueRef> reported;
    int removals = 0;
    FilterField* row;
    // A place to move the focus to when a test has to leave the row.
    QLineEdit* elsewhere;

    // The callbacks capture this, so the host must stay where it was built for as long as the row
    // lives. A null value is a filter not filled in yet.
    RowHost(Fixture& f, const FieldModel& model, SearchFilterValueRef value = nullptr,
            const AppClock* clock = nullptr)
        : row(new FilterField({.scope = &f.scope(),
                               .tenantId = kTenant,
                               .entry = SearchFilterEntry{model, value},
                               .onChanged = [this](SearchFilterValueRef v) { reported.append(v); },
                               .onRemove = [this] { ++removals; },
                               .clock = clock},
                              &window)),
          elsewhere(new QLineEdit(&window)) {
        auto* box = new QVBoxLayout(&window);
        box->addWidget(row);
        box->addWidget(elsewhere);
        box->addStretch();
        window.resize(600, 520);
        // Comes after the layout is filled. It ends the run if the window does not become active,
        // since the focus checks would mean nothing then.
        showActive(window);
    }

    // Null means that nothing was reported. An emptied row is different: it reports an object
    // whose isEmpty() is true.
    SearchFilterValueRef last() const { return reported.isEmpty() ? nullptr : reported.last(); }
};

// Gives a number only if it is held as an integer, so comparing with 3 would fail for a stored
// 3.0.
std::optional<qint64> wholeNumber(const SearchFilterValueRef& v) {
    if (!v || !v->number)
        return std::nullopt;
    // get_if wants a pointer to the variant and returns null for the other type, where std::get
    // would throw.
    if (const auto* whole = std::get_if<qint64>(&*v->number))
        return *whole;
    return std::nullopt;
}

TxtModel txt(int id, const QString& name) {
    TxtModel t;
    t.id = id;
    t.txtName = name;
    return t;
}

QStringList labelsOf(const QList<ComboFilterOption>& options) {
    QStringList labels;
    for (const ComboFilterOption& o : options)
        labels.append(o.label);
    return labels;
}

// True as soon as the loading hint is gone, which is also the case after a failed load. It says
// that loading has ended, not that there are values; false means the wait ran out.
bool listLoaded(SearchFilterInlineComboField* combo) {
    return QTest::qWaitFor(
        [combo] { return combo->input()->lineEdit()->placeholderText() != u"Wird geladen..."; });
}

} // namespace

class TestFilterEditors : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this once before the other tests. They build their dates through AppTime, so it
    // has to be ready by then.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void editorFollowsTheTypeName_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<FilterEditorKind>("kind");
        QTest::newRow("Combo") << "Combo" << FilterEditorKind::choice;
        // Letter case is ignored but blanks are not trimmed: the leading blank makes the type
        // unknown.
        QTest::newRow(" combo") << " combo" << FilterEditorKind::unknown;
        QTest::newRow("comboselectionedit") << "comboselectionedit" << FilterEditorKind::choice;
        QTest::newRow("TextMarker") << "TextMarker" << FilterEditorKind::text;
        QTest::newRow("key") << "key" << FilterEditorKind::text;
        QTest::newRow("Double") << "Double" << FilterEditorKind::number;
        QTest::newRow("datetime") << "datetime" << FilterEditorKind::date;
        QTest::newRow("check") << "check" << FilterEditorKind::toggle;
        // The type is "Memo" with a capital, so that the lower-casing of the displayed name has
        // something to change.
        QTest::newRow("memo") << "Memo" << FilterEditorKind::unknown;
    }

    void editorFollowsTheTypeName() {
        QFETCH(QString, type);
        QFETCH(FilterEditorKind, kind);
        Fixture f;
        RowHost host(f, field(4, type, QStringLiteral("konfession"), QStringLiteral("Konfession")));
        QCOMPARE(host.row->kind(), kind);
        // An accessor returns null unless the row has that editor, so the checks also show that no
        // second editor was built.
        QCOMPARE(host.row->comboField() != nullptr, kind == FilterEditorKind::choice);
        QCOMPARE(host.row->dateField() != nullptr, kind == FilterEditorKind::date);
        QCOMPARE(host.row->switchButton() != nullptr, kind == FilterEditorKind::toggle);
        // Numbers are typed into the same kind of input as text; only the reported value differs.
        QCOMPARE(host.row->textInput() != nullptr,
                 kind == FilterEditorKind::text || kind == FilterEditorKind::number);
        if (kind == FilterEditorKind::unknown) {
            // The name as stored, lower-cased, and no way to edit it.
            QCOMPARE(host.row->typeBox()->text(), type.toLower());
            QVERIFY(host.row->typeBox()->lineEdit()->isReadOnly());
        }
        // Every row can be removed, announced by its label.
        QCOMPARE(host.row->removeButton()->accessibleName(), QStringLiteral("Option entfernen"));
        QTest::mouseClick(host.row->removeButton(), Qt::LeftButton);
        QCOMPARE(host.removals, 1);
        // Neither building nor removing a row counts as a change of its value.
        QVERIFY(host.reported.isEmpty());
    }

    void numberRowReportsOnlyWhatItShows() {
        Fixture f;
        RowHost host(f, field(3, QStringLiteral("integer"), QStringLiteral("alter")));
        SearchFilterInputField* input = host.row->textInput();
        typeInto(input, QStringLiteral("3"));
        // A whole number is reported as an integer, not as a double.
        QCOMPARE(wholeNumber(host.last()), 3);
        QVERIFY(input->showsClear());
        // "3,5" is no number: the row reports the empty value, not 3.
        QTest::keyClicks(input->lineEdit(), QStringLiteral(",5"));
        QVERIFY(host.last()->isEmpty());
        eraseInput(input);
        typeInto(input, QStringLiteral("2.5"));
        QVERIFY(host.last()->number.has_value());
        // A point is accepted as the decimal separator, and the value is held as a double;
        // std::get throws if it is not.
        QCOMPARE(std::get<double>(*host.last()->number), 2.5);
        // The clear button must report as well as empty the input, or the owner would keep
        // filtering by 2.5.
        QTest::mouseClick(input->clearButton(), Qt::LeftButton);
        QVERIFY(host.last()->isEmpty());
        QCOMPARE(input->text(), QString());
        QVERIFY(!input->showsClear());
    }

    void textRowTrimsAndKeepsWhatIsTyped() {
        Fixture f;
        RowHost host(f, field(1, QStringLiteral("string"), QStringLiteral("place"), QStringLiteral("Ort")),
                     makeFilterValue({.text = QStringLiteral("Bern")}));
        SearchFilterInputField* input = host.row->textInput();
        QCOMPARE(input->text(), QStringLiteral("Bern"));
        eraseInput(input);
        // Blanks alone are an empty filter: the row reports the empty value and offers nothing to
        // clear, although the input still holds them.
        typeInto(input, QStringLiteral("   "));
        QVERIFY(host.last()->isEmpty());
        QVERIFY(!input->showsClear());
        QTest::keyClicks(input->lineEdit(), QStringLiteral("Thun "));
        // The keys were added after the three blanks. The input now holds "   Thun " while the
        // report is trimmed to "Thun".
        QCOMPARE(host.last()->text, QStringLiteral("Thun"));

        // A focused row keeps what the user types when the owner rebuilds it.
        host.row->setEntry(
            SearchFilterEntry{host.row->field(), makeFilterValue({.text = QStringLiteral("Biel")})});
        QCOMPARE(input->text(), QStringLiteral("   Thun "));
        // An unfocused one takes the owner's value.
        host.elsewhere->setFocus(Qt::MouseFocusReason);
        // The loss of focus is awaited, because a row that still has it would keep its own text.
        QTRY_VERIFY(!input->lineEdit()->hasFocus());
        host.row->setEntry(
            SearchFilterEntry{host.row->field(), makeFilterValue({.text = QStringLiteral("Biel")})});
        QCOMPARE(input->text(), QStringLiteral("Biel"));
    }

    void switchRowReportsBothPositions() {
        Fixture f;
        RowHost host(f, field(7, QStringLiteral("bool"), QStringLiteral("aktiv")));
        CompactSwitch* toggle = host.row->switchButton();
        // Without a value the switch shows off, yet nothing has been reported at that point.
        QVERIFY(!toggle->value());
        QCOMPARE(toggle->scale(), 0.88);
        // The track has no usable place until the layout has given the switch a size.
        QVERIFY(QTest::qWaitFor([toggle] { return !toggle->size().isEmpty(); }));
        const QPoint onTrack = toggle->trackRect().center().toPoint();
        QTest::mouseClick(toggle, Qt::LeftButton, {}, onTrack);
        QCOMPARE(host.last()->boolValue, true);
        QVERIFY(toggle->value());
        // Off is a filter of its own, not the empty value.
        QTest::mouseClick(toggle, Qt::LeftButton, {}, onTrack);
        QCOMPARE(host.last()->boolValue, false);
        // One report for each click, with no extra one in between.
        QCOMPARE(host.reported.size(), 2);
    }

    void optionsAreBuiltOncePerList() {
        // Trimmed names, no nameless entries, one option per id and name
        // whatever the letter case, the same name under two ids twice.
        const QList<ComboFilterOption> options =
            ComboFilterOptions::build({txt(1, QStringLiteral(" Zürich ")), txt(1, QStringLiteral("zürich")),
                                       txt(2, QStringLiteral("Zürich")), txt(3, QStringLiteral("  ")),
                                       txt(4, QStringLiteral("bern")), txt(5, QStringLiteral("Aarau"))});
        // Of the two entries with id 1 the first spelling stays, trimmed; the blank name of id 3
        // is gone. The order ignores letter case, or "bern" would come after "Zürich".
        QCOMPARE(labelsOf(options), (QStringList{"Aarau", "bern", "Zürich", "Zürich"}));
        // Equal names keep id 1 ahead of id 2.
        QCOMPARE(options.at(2).id, 1);
        QCOMPARE(options.at(3).id, 2);

        QList<TxtModel> many;
        // Names run from "Gasse 00" to "Gasse 29"; the padding to two digits keeps the
        // alphabetical order equal to the numeric one.
        for (int i = 0; i < 30; ++i)
            many.append(txt(100 + i, QStringLiteral("Gasse %1").arg(i, 2, 10, QChar(u'0'))));
        const QList<ComboFilterOption> built = ComboFilterOptions::build(many);
        // All 30 names match, and the filter stops at 12.
        QCOMPARE(ComboFilterOptions::filter(built, QStringLiteral("gasse")).size(), 12);
        QCOMPARE(ComboFilterOptions::filter(built, QStringLiteral("")).size(), 12);
        // The text is trimmed and compared without regard to case, and may match inside a word.
        // "se 2" is found in "Gasse 20" to "Gasse 29" but not in "Gasse 02"; with its leading
        // blank it would match nothing.
        QCOMPARE(labelsOf(ComboFilterOptions::filter(built, QStringLiteral(" SE 2"))).first(),
                 QStringLiteral("Gasse 20"));
        QVERIFY(ComboFilterOptions::filter(built, QStringLiteral("xy")).isEmpty());
    }

    void choiceListsBestMatchesFirst() {
        Fixture f;
        TxtLists lists;
        UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
        lists.lists["strasse"] = {
            {1, "Rosmarinweg"}, {2, "Marktgasse"}, {3, "Alter Markt"}, {4, "Bahnhofstrasse"}};
        f.life.gateway.setResponder([&lists](const RecordedRequest& r) { return lists.answer(r); });
        RowHost host(f, field(5, QStringLiteral("combo"), QStringLiteral("strasse")));
        SearchFilterInlineComboField* combo = host.row->comboField();
        QVERIFY(listLoaded(combo));
        // A successful load leaves no hint and does not open the list by itself.
        QCOMPARE(combo->input()->lineEdit()->placeholderText(), QString());
        QVERIFY(combo->shownLabels().isEmpty());

        QTest::mouseClick(combo->input()->lineEdit(), Qt::LeftButton);
        // With nothing typed the click shows the whole list, sorted by name and not in the
        // server's order.
        QCOMPARE(combo->shownLabels(),
                 (QStringList{"Alter Markt", "Bahnhofstrasse", "Marktgasse", "Rosmarinweg"}));
        typeInto(combo->input(), QStringLiteral("mar"));
        // "Marktgasse" begins with the typed text, so it overtakes "Alter Markt", which stands
        // before it in the full list. "Rosmarinweg" has it inside the word, and "Bahnhofstrasse"
        // drops out.
        QCOMPARE(combo->shownLabels(), (QStringList{"Marktgasse", "Alter Markt", "Rosmarinweg"}));
        // The rows need a size before the window is grabbed, or the picture would miss them.
        QVERIFY(QTest::qWaitFor([combo] { return !combo->optionRow("Rosmarinweg")->size().isEmpty(); }));
        keepScreenshot(host.window.grab().toImage(), QStringLiteral("filter_choice.png"));
        QCOMPARE(host.last()->text, QStringLiteral("mar"));
        QVERIFY(!host.last()->selectedId);

        // The exact name typed is text without id: the search resolves it.
        eraseInput(combo->input());
        QVERIFY(host.last()->isEmpty());
        // Needs no typeInto, because eraseInput has already put the focus here.
        QTest::keyClicks(combo->input()->lineEdit(), QStringLiteral("Marktgasse"));
        // Leaving the input closes the list, and must not turn the text into the option of the
        // same name, id 2.
        host.elsewhere->setFocus(Qt::MouseFocusReason);
        QTRY_VERIFY(combo->shownLabels().isEmpty());
        QCOMPARE(host.last()->text, QStringLiteral("Marktgasse"));
        QVERIFY(!host.last()->selectedId);

        // Picking reports name and id, on the press, and marks the option.
        eraseInput(combo->input());
        typeInto(combo->input(), QStringLiteral("markt"));
        QWidget* row = combo->optionRow(QStringLiteral("Alter Markt"));
        QVERIFY(row);
        QVERIFY(QTest::qWaitFor([row] { return row->isVisible() && !row->size().isEmpty(); }));
        // A press without a release, because a full click could not tell which of the two makes
        // the choice.
        QTest::mousePress(row, Qt::LeftButton);
        QCOMPARE(host.last()->text, QStringLiteral("Alter Markt"));
        // The list's numeric id 3 is reported as text.
        QCOMPARE(host.last()->selectedId, QStringLiteral("3"));
        QCOMPARE(combo->input()->text(), QStringLiteral("Alter Markt"));
        // Choosing gives up the focus, and the list closes with it. The wait allows for this to
        // happen after the press has returned.
        QTRY_VERIFY(!combo->input()->lineEdit()->hasFocus());
        QVERIFY(combo->shownLabels().isEmpty());
        QTest::mouseClick(combo->input()->lineEdit(), Qt::LeftButton);
        // Opened again, the list is filtered by the text now in the input, which leaves the chosen
        // option alone.
        QCOMPARE(combo->shownLabels(), QStringList{"Alter Markt"});
        QCOMPARE(combo->shownChecks(), QList<bool>{true});
    }

    void choiceShowsAtMostTwelve() {
        Fixture f;
        TxtLists lists;
        // Ids 1 to 30 with the names "Ort 100" to "Ort 129", so id 5 is "Ort 104".
        for (int i = 0; i < 30; ++i)
            lists.lists["ort"].push_back({i + 1, "Ort " + std::to_string(100 + i)});
        lists.lists["ort"].push_back({5, "ORT 104"}); // id and name again, other case
        f.life.gateway.setResponder([&lists](const RecordedRequest& r) { return lists.answer(r); });
        // The field's name has blanks around it while the list is stored under "ort". The request
        // must carry the trimmed kind, or the responder would answer with an error.
        RowHost host(f, field(5, QStringLiteral("comboedit"), QStringLiteral(" ort ")));
        SearchFilterInlineComboField* combo = host.row->comboField();
        QVERIFY(listLoaded(combo));
        typeInto(combo->input(), QStringLiteral("ort 1"));
        // The typed text fits all 30 names, so the limit alone decides the number of rows.
        QCOMPARE(combo->shownLabels().size(), 12);
        eraseInput(combo->input());
        QTest::keyClicks(combo->input()->lineEdit(), QStringLiteral("104"));
        // A single row shows that "ORT 104" was dropped as a repeat and the first spelling kept.
        QCOMPARE(combo->shownLabels(), QStringList{"Ort 104"});
    }

    void failedListStillTakesText() {
        Fixture f;
        TxtLists lists;
        lists.lists["kanton"] = {{1, "Bern"}};
        // The first request for this list fails and later ones are answered, which is what the
        // retry below depends on.
        lists.failFirst["kanton"] = 1;
        f.life.gateway.setResponder([&lists](const RecordedRequest& r) { return lists.answer(r); });
        const FieldModel kanton = field(11, QStringLiteral("combo"), QStringLiteral("kanton"));
        {
            // The block destroys this row before the second one is built on the same fixture, so
            // what the second one shows was not kept in the widget.
            RowHost host(f, kanton);
            SearchFilterInlineComboField* combo = host.row->comboField();
            QVERIFY(listLoaded(combo));
            QCOMPARE(combo->input()->lineEdit()->placeholderText(),
                     QStringLiteral("Werte konnten nicht geladen werden"));
            QVERIFY(combo->errorLine()->isVisible());
            // The server's own answer is the why.
            QCOMPARE(combo->errorLine()->text(),
                     QStringLiteral("Werte konnten nicht geladen werden. kaputt"));
            typeInto(combo->input(), QStringLiteral("Be"));
            // Without a list there is nothing to suggest, but the typed text is still reported as
            // a filter.
            QVERIFY(combo->shownLabels().isEmpty());
            QCOMPARE(host.last()->text, QStringLiteral("Be"));
        }
        // Opened again, the refusal stays: a look asks nothing. Its
        // "Erneut versuchen" loads the list.
        RowHost again(f, kanton);
        SearchFilterInlineComboField* combo = again.row->comboField();
        // The responder has used up its one failure, so a new request would bring the list and
        // clear the error. The events are run first to give such a request its chance; the error
        // line still standing shows there was none.
        QVERIFY(postedEventsRan());
        QVERIFY(combo->errorLine()->isVisible());
        QPushButton* retry = combo->findChild<QPushButton*>(QStringLiteral("failedLoadRetry"));
        QVERIFY(retry && retry->isVisible());
        QCOMPARE(retry->text(), QStringLiteral("Erneut versuchen"));
        QTest::mouseClick(retry, Qt::LeftButton);
        // The hint goes once the second answer is in; the error line has to go with it.
        QTRY_VERIFY(combo->input()->lineEdit()->placeholderText().isEmpty());
        QVERIFY(!combo->errorLine()->isVisible());
        typeInto(combo->input(), QStringLiteral("Be"));
        QCOMPARE(combo->shownLabels(), QStringList{"Bern"});
    }

    // The field's sentence and the cause share one line: the sentence
    // ends before the cause begins.
    void unreachableListSaysWhyInSentences() {
        Fixture f;
        // The call itself fails here, whereas the test before got an error as the server's answer.
        f.life.gateway.setResponder([](const RecordedRequest& r) -> std::optional<Reply> {
            if (r.action() == communicator::PROF_QUERY_STREAM_TXTS_BY_ART)
                return Reply::failure(grpc::StatusCode::UNAVAILABLE, "down");
            return std::nullopt;
        });
        RowHost host(f, field(11, QStringLiteral("combo"), QStringLiteral("kanton")));
        SearchFilterInlineComboField* combo = host.row->comboField();
        QVERIFY(listLoaded(combo));
        // The status text "down" does not appear. A fixed sentence stands in its place, unlike
        // "kaputt", which was shown as sent.
        QCOMPARE(combo->errorLine()->text(),
                 QStringLiteral("Werte konnten nicht geladen werden. Der Server ist nicht erreichbar."));
    }

    void choiceHintsAndMissingKind() {
        Fixture f;
        TxtLists lists;
        // The load succeeds, but its only entry has a blank name and is dropped. That leaves an
        // empty list, which gets a hint of its own and not the error.
        lists.lists["leer"] = {{1, "  "}};
        f.life.gateway.setResponder([&lists](const RecordedRequest& r) { return lists.answer(r); });
        RowHost empty(f, field(5, QStringLiteral("combo"), QStringLiteral("leer")));
        QVERIFY(listLoaded(empty.row->comboField()));
        QCOMPARE(empty.row->comboField()->input()->lineEdit()->placeholderText(),
                 QStringLiteral("Keine Werte verfügbar"));

        // A blank kind leaves nothing to ask for. The input is disabled and the hint is there at
        // once, so there is no load to wait for.
        RowHost noKind(f, field(6, QStringLiteral("combo"), QStringLiteral("  "), QStringLiteral("Art")));
        SearchFilterInputField* input = noKind.row->comboField()->input();
        QVERIFY(!input->isEnabled());
        QCOMPARE(input->lineEdit()->placeholderText(), QStringLiteral("Keine TXT-Art definiert"));
    }

    void dateParsesStrictly_data() {
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QDate>("day");
        // Day and month may have one digit. In the rows below, an invalid QDate stands for text
        // that must be refused.
        QTest::newRow("short parts") << "1.2.1990" << QDate(1990, 2, 1);
        // Blanks around the text are ignored, and 29 February passes because 2024 is a leap year.
        QTest::newRow("full") << " 29.02.2024 " << QDate(2024, 2, 29);
        // Well formed, but not a day of the calendar, so checking the digits is not enough.
        QTest::newRow("no such day") << "31.02.2024" << QDate();
        QTest::newRow("two-digit year") << "01.02.90" << QDate();
        QTest::newRow("trailing text") << "01.02.1990x" << QDate();
        QTest::newRow("three-digit day") << "001.02.1990" << QDate();
        QTest::newRow("dashes") << "01-02-1990" << QDate();
    }

    void dateParsesStrictly() {
        QFETCH(QString, typed);
        QFETCH(QDate, day);
        const std::optional<QDateTime> parsed = FilterDateText::parse(typed);
        // The table's day doubles as the expected outcome: valid means parsed, invalid means
        // refused.
        QCOMPARE(parsed.has_value(), day.isValid());
        if (parsed)
            QCOMPARE(*parsed, AppTime::dateTime(day.year(), day.month(), day.day()));
    }

    void dateCommitsTypedText() {
        Fixture f;
        const QDateTime first = AppTime::dateTime(1990, 2, 1);
        RowHost host(f, field(9, QStringLiteral("datetime"), QStringLiteral("eintritt")),
                     makeFilterValue({.date = AppTime::dateTime(2000, 5, 6)}));
        SearchFilterInlineDateField* date = host.row->dateField();
        QCOMPARE(date->input()->text(), QStringLiteral("06.05.2000"));
        eraseInput(date->input());
        QTest::keyClicks(date->input()->lineEdit(), QStringLiteral("1.2.1990"));
        // Unlike a text row, a date row reports nothing while it is being erased or typed into, as
        // most of the states on the way are no dates.
        QVERIFY(host.reported.isEmpty());
        QTest::keyClick(date->input()->lineEdit(), Qt::Key_Return);
        QCOMPARE(host.reported.size(), 1);
        QCOMPARE(host.last()->date, first);
        // A typed day carries no time, so it is reported as midnight.
        QCOMPARE(host.last()->date->time(), QTime(0, 0));
        // The accepted text is rewritten in full form: "1.2.1990" becomes "01.02.1990".
        QCOMPARE(date->input()->text(), QStringLiteral("01.02.1990"));

        // A day that does not exist falls back to the last accepted one.
        eraseInput(date->input());
        QTest::keyClicks(date->input()->lineEdit(), QStringLiteral("31.02.2024"));
        QTest::keyClick(date->input()->lineEdit(), Qt::Key_Return);
        // Still one report: the refused text never reaches the owner.
        QCOMPARE(host.reported.size(), 1);
        QCOMPARE(date->input()->text(), QStringLiteral("01.02.1990"));

        // Emptied, then a press elsewhere: the empty value.
        eraseInput(date->input());
        QTest::mouseClick(host.elsewhere, Qt::LeftButton);
        // An emptied input is committed on leaving, where the impossible day was put back. Empty
        // is a valid value, not a failed date.
        QCOMPARE(host.reported.size(), 2);
        QVERIFY(host.last()->isEmpty());
    }

    void datePickedInTheCalendarIsMidnight() {
        Fixture f;
        UiContext ui{f.life.root, UiContext::Options{true, Brightness::light}};
        // An afternoon time, so that a picked day which took over the clock's time would not
        // compare equal to midnight.
        ManualClock clock(AppTime::dateTime(2024, 7, 15, 16, 30));
        RowHost host(f, field(9, QStringLiteral("datetime"), QStringLiteral("eintritt")), nullptr, &clock);
        SearchFilterInlineDateField* date = host.row->dateField();
        QTest::mouseClick(date->input()->lineEdit(), Qt::LeftButton);
        SuperMonthCalendar* calendar = date->calendar();
        QVERIFY(calendar);
        // Without a value, the calendar opens on the month of the given clock and not on the real
        // date.
        QCOMPARE(calendar->model().shownMonth(), 7);
        QCOMPARE(calendar->model().shownYear(), 2024);
        // dayRect is used for the click below, so the calendar must have its size first.
        QVERIFY(QTest::qWaitFor([calendar] { return calendar->isVisible() && !calendar->size().isEmpty(); }));
        keepScreenshot(host.window.grab().toImage(), QStringLiteral("filter_date.png"));
        // A press in the calendar is inside the editor: it stays open.
        QTest::mouseClick(calendar, Qt::LeftButton, {}, calendar->dayRect(QDate(2024, 7, 3)).center());
        QCOMPARE(host.last()->date, AppTime::dateTime(2024, 7, 3));
        QCOMPARE(date->input()->text(), QStringLiteral("03.07.2024"));
        // Choosing a day closes the calendar. The wait allows for that to happen after the click
        // has returned.
        QTRY_VERIFY(!date->calendar());
    }

    void birthDatesOpenThirtyYearsBack_data() {
        QTest::addColumn<QString>("sys");
        QTest::addColumn<QString>("label");
        QTest::addColumn<QDateTime>("now");
        QTest::addColumn<QDate>("page");
        // A leap day is the hard case for going back thirty years, since 1994 has no 29 February.
        const QDateTime leapDay = AppTime::dateTime(2024, 2, 29, 9);
        // 29 February 2024 less thirty years gives 1 March 1994, not 28 February. The plain label
        // "Datum" shows that the system name alone marks a birth date.
        QTest::newRow("geburtsdatum, 29 February") << "geburtsdatum"
                                                   << "Datum" << leapDay << QDate(1994, 3, 1);
        // Here the label alone marks the birth date, as "bw_d1" says nothing: 15 June 2025 goes
        // back to 15 June 1995.
        QTest::newRow("label Birthday") << "bw_d1"
                                        << "Birthday" << AppTime::dateTime(2025, 6, 15) << QDate(1995, 6, 15);
        // The same leap day without the shift: the page is the day of the clock itself.
        QTest::newRow("not a birth date") << "eintritt"
                                          << "Eintritt" << leapDay << QDate(2024, 2, 29);
    }

    void birthDatesOpenThirtyYearsBack() {
        QFETCH(QString, sys);
        QFETCH(QString, label);
        QFETCH(QDateTime, now);
        QFETCH(QDate, page);
        const FieldModel model = field(9, QStringLiteral("date"), sys, label);
        // Asks the rule directly, before the same case goes through a real row below.
        QCOMPARE(FilterDateText::initialPage(model, std::nullopt, now), page);
        // A value wins over both.
        QCOMPARE(FilterDateText::initialPage(model, AppTime::dateTime(1970, 1, 2), now), QDate(1970, 1, 2));

        Fixture f;
        ManualClock clock(now);
        // The row gets the table's time through its clock, so the result does not depend on the
        // day of the run.
        RowHost host(f, model, nullptr, &clock);
        QTest::mouseClick(host.row->dateField()->input()->lineEdit(), Qt::LeftButton);
        QVERIFY(host.row->dateField()->calendar());
        // A reference into the open calendar, so the calendar must stay open until the comparison
        // is done.
        const MonthCalendarModel& shown = host.row->dateField()->calendar()->model();
        // The calendar tells only which month it shows, so both sides are set to day 1. For the
        // leap day that compares 1 March 1994 with itself.
        QCOMPARE(QDate(shown.shownYear(), shown.shownMonth(), 1), QDate(page.year(), page.month(), 1));
    }
};

ORV_TEST_MAIN(TestFilterEditors)

} // namespace tst_filter_editors

#include "tst_filter_editors.moc"
