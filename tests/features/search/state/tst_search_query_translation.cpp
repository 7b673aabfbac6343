/*
 * Checks the translation between the typed search line and the search state in both directions,
 * and the filters and texts built from that state for the server. The helpers build a state with
 * known filter fields; a line is parsed against it, the parse result is copied into a new state,
 * and that state is written out as a line again. States, entries and values are shared and
 * replaced through copies, so several checks compare which object is held as well as what it
 * contains. Date handling needs AppTime, which is initialized before the tests run. Table-driven
 * tests take their rows from the slot of the same name ending in _data.
 */
#include <QtTest>

#include "core/time/app_time.h"
#include "features/search/state/search_query_translation.h"
#include "support/foreign_zone.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_search_query_translation {

namespace {

// Test columns hold the category as a plain int, so this value, which readAndWriteBack turns into
// an empty optional, marks a state without a category.
constexpr int kNoCategory = -1;

// An empty sys falls back to a name made from the id, so field(1, ...) gets "f1". The key goes in
// unchanged, blanks included, which lets the tests show how the translation treats untrimmed keys.
FieldModel field(int id, const QString& type, const QString& key, const QString& sys = {},
                 const QString& module = QStringLiteral("personen")) {
    return FieldModel{.id = id,
                      .fieldSys = sys.isEmpty() ? QStringLiteral("f%1").arg(id) : sys,
                      .fieldLabel = QStringLiteral("Feld %1").arg(id),
                      .fieldTypeName = type,
                      .fieldModulSysname = module,
                      .fieldSearchkeyLabel = key,
                      .fieldSearchable = true};
}

// The persons' filter fields: one of each kind with a key, and two without.
SearchFilterEntries personEntries() {
    // The position in this list is the field id minus one, and tests rely on it: entries[4] is
    // field 5. Insert or reorder with care. The mixed case of the type names and the blanks around
    // " Ort " and " konfession " are deliberate input for the checks below.
    return {makeFilterEntry(field(1, "Text", " Ort ")),
            makeFilterEntry(field(2, "DATE", "geb")),
            makeFilterEntry(field(3, "integer", "alter")),
            makeFilterEntry(field(4, "Toggle", "aktiv")),
            makeFilterEntry(field(5, "combo", "konf", " konfession ")),
            makeFilterEntry(field(6, "comboedit", "", "konfession")),
            makeFilterEntry(field(7, "text", ""))};
}

// The events entry has the same key "ort" as the persons' field 1, so a parse that wrote to the
// wrong category would show up. The entries start with a null value, not an empty one.
SearchInputState stateWith(std::optional<SearchCategory> category,
                           SearchFilterEntries persons = personEntries()) {
    SearchFilterMap map{{SearchCategory::persons, std::move(persons)},
                        {SearchCategory::events, {makeFilterEntry(field(10, "text", "ort", {}, "events"))}}};
    return SearchInputState(category, {SearchCategory::persons, SearchCategory::events}, std::move(map), {});
}

// Returns the reference itself, possibly null, so that callers can compare identity. The category
// must be in the map, and an unknown field id aborts the test run.
SearchFilterValueRef valueOf(const SearchFilterMap& map, SearchCategory category, int fieldId) {
    for (const SearchFilterEntryRef& e : map.at(category)) {
        if (e->field.id == fieldId)
            return e->value;
    }
    qFatal("no entry %d", fieldId);
}

// How a value reads back: "<none>" when the entry has none, "<empty>" for
// an empty value.
QString shown(const SearchFilterValueRef& value) {
    if (!value)
        return QStringLiteral("<none>");
    if (value->isEmpty())
        return QStringLiteral("<empty>");
    return SearchQueryTranslation::serializeFilterValueForProto(*value).value_or(
        QStringLiteral("<unwritable>"));
}

} // namespace

class TestSearchQueryTranslation : public QObject {
    Q_OBJECT

private slots:
    // Qt Test runs this slot first and skips the test functions if it fails, so no date is built
    // before AppTime is ready.
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    void stateCopiesAndComparesByIdentity() {
        const SearchInputState built = stateWith(SearchCategory::persons);
        const SearchInputState loaded = built.copyWith(
            {.inlineResults = QList<ResultEntry>{}, .errorMessage = QStringLiteral("Fehler beim Laden")});
        QVERIFY(loaded.inlineResults() && loaded.errorMessage());
        QCOMPARE(loaded.selectedCategory(), std::optional(SearchCategory::persons));

        // An omitted field keeps its value; an explicit none clears it.
        const SearchInputState kept = loaded.copyWith({.query = QStringLiteral("x")});
        QVERIFY(kept.inlineResults() && kept.errorMessage() && kept.selectedCategory());
        // The typed empty optionals are what makes the none explicit. Leaving the fields out, as
        // in the copy above, would keep the old values.
        const SearchInputState cleared =
            loaded.copyWith({.selectedCategory = std::optional<SearchCategory>{},
                             .inlineResults = std::optional<QList<ResultEntry>>{},
                             .errorMessage = std::optional<QString>{}});
        QVERIFY(!cleared.selectedCategory() && !cleared.inlineResults() && !cleared.errorMessage());
        QCOMPARE(cleared.availableCategories(), loaded.availableCategories());

        // Equal fields are equal states with equal hashes; an equal but
        // distinct value is another state.
        const SearchInputState same = built.copyWith({.containsFilter = built.containsFilter()});
        // Passing the held reference back in is no change, so the copy still equals the original.
        QVERIFY(same == built);
        QCOMPARE(qHash(same), qHash(built));
        // A freshly made value counts as a change whatever it contains. Code that wants an
        // unchanged state has to hand on the old reference.
        const SearchInputState twin = built.copyWith({.containsFilter = makeFilterValue({})});
        QVERIFY(!(twin == built));
        QVERIFY(!(loaded == built));
        QVERIFY(built.toString().startsWith(QStringLiteral("SearchInputState(isOverlayOpen: false, ")));
        QVERIFY(built.toString().contains(QStringLiteral("errorMessage: null)")));

        // The default state holds nothing.
        const SearchInputState none;
        QVERIFY(!none.selectedCategory() && none.availableCategories().isEmpty() &&
                none.filterEntriesByCategory().empty() && !none.inlineResults());
        // The default is the shared empty value and not null, so the text filters of a new state
        // can be dereferenced.
        QCOMPARE(none.containsFilter(), emptySearchFilterValue());
    }

    void filterValueIsEmpty_data() {
        QTest::addColumn<std::shared_ptr<const SearchFilterValue>>("value");
        QTest::addColumn<bool>("empty");
        QTest::newRow("nothing") << makeFilterValue({}) << true;
        // Text and id are judged by their content without blanks, so a value holding nothing but
        // white space is empty.
        QTest::newRow("blank text and id") << makeFilterValue({.text = " \t", .selectedId = " "}) << true;
        QTest::newRow("text") << makeFilterValue({.text = "a"}) << false;
        QTest::newRow("id only") << makeFilterValue({.selectedId = "3"}) << false;
        // For number, truth value and date, being set is what counts: zero and false are real
        // filter values and must not be mistaken for nothing.
        QTest::newRow("zero") << makeFilterValue({.number = SearchNumber(qint64(0))}) << false;
        QTest::newRow("false") << makeFilterValue({.boolValue = false}) << false;
        QTest::newRow("date") << makeFilterValue({.date = AppTime::dateTime(2000)}) << false;
    }

    void filterValueIsEmpty() {
        QFETCH(std::shared_ptr<const SearchFilterValue>, value);
        QFETCH(bool, empty);
        QCOMPARE(value->isEmpty(), empty);
    }

    // A line read into the persons' filters, then written back.
    void readAndWriteBack_data() {
        // Each row gives the line to parse, the field to look at, the value expected there as
        // shown() renders it, and the line expected when the new state is written back.
        QTest::addColumn<int>("category");
        QTest::addColumn<QString>("input");
        QTest::addColumn<int>("fieldId");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QString>("canonical");
        const int persons = int(SearchCategory::persons);

        // The typed "ORT" matches the key " Ort " because case and outer blanks don't count. The
        // key is written back as "ort", and the extra blanks around the free text disappear.
        QTest::newRow("key in any case") << persons << "  ORT:Bern   Anna " << 1 << "Bern"
                                         << "ort:Bern Anna";
        QTest::newRow("no category: free text") << kNoCategory << "ort:Bern Anna" << 1 << "<none>"
                                                << "ort:Bern Anna";
        QTest::newRow("later token wins") << persons << "ort:Bern ort:Thun" << 1 << "Thun"
                                          << "ort:Thun";
        // The quotes belong to the line and not to the value. They are added again on writing
        // because the blank would otherwise split the token.
        QTest::newRow("value with blank quoted") << persons << "ort:\"St. Gallen\"" << 1 << "St. Gallen"
                                                 << "ort:\"St. Gallen\"";
        QTest::newRow("date, one-digit day and month") << persons << "geb:1.2.1990" << 2 << "01.02.1990"
                                                       << "geb:01.02.1990";
        // The key is known but the value can't be read as a date. The token then vanishes: it
        // neither sets the filter nor falls back into the free text, so "Anna" alone remains.
        QTest::newRow("year only") << persons << "geb:1990 Anna" << 2 << "<empty>"
                                   << "Anna";
        QTest::newRow("31 February") << persons << "geb:31.2.2024" << 2 << "<empty>"
                                     << "";
        // A comma is accepted on input, but a point is written, so 3,5 comes back as 3.5.
        QTest::newRow("decimal comma") << persons << "alter:3,5" << 3 << "3.5"
                                       << "alter:3.5";
        QTest::newRow("decimal point") << persons << "alter:3.5" << 3 << "3.5"
                                       << "alter:3.5";
        QTest::newRow("integer") << persons << "alter:42" << 3 << "42"
                                 << "alter:42";
        // A number remembers whether it was whole or real: 4.0 stays "4.0", while 42 above gains
        // no decimals.
        QTest::newRow("whole real") << persons << "alter:4.0" << 3 << "4.0"
                                    << "alter:4.0";
        QTest::newRow("not a number") << persons << "alter:vier" << 3 << "<empty>"
                                      << "";
        QTest::newRow("TRUE") << persons << "aktiv:TRUE" << 4 << "true"
                              << "aktiv:true";
        QTest::newRow("false") << persons << "aktiv:false" << 4 << "false"
                               << "aktiv:false";
        // "ja" is not read as a truth value, so the token is dropped like an unreadable date.
        QTest::newRow("ja") << persons << "aktiv:ja" << 4 << "<empty>"
                            << "";
        QTest::newRow("typed list text") << persons << "konf:Zürich" << 5 << "Zürich"
                                         << "konf:Zürich";
        // Writing follows the order of the entries and not of the typing: field 1 (ort), then
        // field 4 (aktiv), then the free text, and last the excluded words with their minus sign.
        QTest::newRow("filters, free text, excluded words")
            << persons << "-Meier Anna aktiv:true ort:Bern" << 1 << "Bern"
            << "ort:Bern aktiv:true Anna -Meier";
        // None of the persons' entries has the key "raum", so the token is kept whole as free
        // text. Contrast this with a known key and a bad value, where the token is lost.
        QTest::newRow("another category's key") << persons << "raum:Saal" << 1 << "<empty>"
                                                << "raum:Saal";
    }

    void readAndWriteBack() {
        QFETCH(int, category);
        QFETCH(QString, input);
        QFETCH(int, fieldId);
        QFETCH(QString, value);
        QFETCH(QString, canonical);
        const std::optional<SearchCategory> selected =
            category == kNoCategory ? std::nullopt : std::optional(SearchCategory(category));
        const SearchInputState state = stateWith(selected);

        // The first argument asks for the line to be applied to the filters; the last test of
        // keyless values covers false.
        const ParsedInputState parsed = SearchQueryTranslation::parseInputIntoState(true, state, input);
        QCOMPARE(shown(valueOf(parsed.filterEntriesByCategory, SearchCategory::persons, fieldId)), value);
        // The parse returns only the parts it worked out. They have to be copied into the state
        // before a line can be built from it.
        const SearchInputState next =
            state.copyWith({.filterEntriesByCategory = parsed.filterEntriesByCategory,
                            .containsFilter = parsed.containsFilter,
                            .notContainsFilter = parsed.notContainsFilter});
        QCOMPARE(SearchQueryTranslation::buildQueryFromState(next), canonical);
        // The other category's keyed filters are never touched.
        QCOMPARE(valueOf(parsed.filterEntriesByCategory, SearchCategory::events, 10), nullptr);
    }

    void dateIsZurichMidnight() {
        const auto date = SearchQueryTranslation::tryParseQueryDate(QStringLiteral(" 1.2.1990 "));
        QVERIFY(date);
        // Day comes before month: 1.2.1990 is 1 February. Blanks around the date are tolerated.
        QCOMPARE(*date, AppTime::dateTime(1990, 2, 1));
        // Zurich is one hour ahead of UTC in winter, so midnight on 1 February is 23:00 UTC on 31
        // January.
        QCOMPARE(date->toUTC(), QDateTime(QDate(1990, 1, 31), QTime(23, 0), QTimeZone::utc()));
        // The year needs four digits, and the whole text must be a date: a short year, trailing
        // characters or a null string give no result.
        QVERIFY(!SearchQueryTranslation::tryParseQueryDate(QStringLiteral("1.2.90")));
        QVERIFY(!SearchQueryTranslation::tryParseQueryDate(QStringLiteral("1.2.1990x")));
        QVERIFY(!SearchQueryTranslation::tryParseQueryDate(QString()));
    }

    void readingALineKeepsUnkeyedValuesAndEmptiesUnnamedKeys() {
        const SearchFilterValueRef place = makeFilterValue({.text = "Bern"});
        const SearchFilterValueRef note = makeFilterValue({.text = "Chor"});
        const SearchFilterValueRef chosen = makeFilterValue({.text = "Römisch", .selectedId = "3"});
        // Field 1 has a key, whereas fields 6 and 7 have none. A line can therefore name the first
        // but has no way to express the other two.
        SearchFilterEntries entries = personEntries();
        entries[0] = entries[0]->copyWith(place);
        entries[5] = entries[5]->copyWith(chosen);
        entries[6] = entries[6]->copyWith(note);
        const SearchInputState state = stateWith(SearchCategory::persons, entries)
                                           .copyWith({.containsFilter = makeFilterValue({.text = " alt "})});

        const ParsedInputState read = SearchQueryTranslation::parseInputIntoState(true, state, "Anna -Meier");
        const SearchFilterMap& map = read.filterEntriesByCategory;
        // The line doesn't mention "ort", so Bern is replaced by the shared empty value. Deleting
        // a token from the line is how its filter gets cleared.
        QCOMPARE(valueOf(map, SearchCategory::persons, 1), emptySearchFilterValue());
        // Keyless values survive as the very same objects, with the chosen id intact. Emptying
        // them would lose input that the line can't show.
        QCOMPARE(valueOf(map, SearchCategory::persons, 6), chosen);
        QCOMPARE(valueOf(map, SearchCategory::persons, 7), note);
        QCOMPARE(read.containsFilter->text, std::optional<QString>("Anna"));
        QCOMPARE(read.notContainsFilter->text, std::optional<QString>("Meier"));

        // Without applying, the filters and the state's texts stay.
        const ParsedInputState kept =
            SearchQueryTranslation::parseInputIntoState(false, state, "ort:Thun Anna");
        // The line says Thun, yet the field still holds the original Bern object, since nothing
        // was applied.
        QCOMPARE(valueOf(kept.filterEntriesByCategory, SearchCategory::persons, 1), place);
        // The text comes from the state and not from the line's "Anna", but it is trimmed on the
        // way: " alt " becomes "alt".
        QCOMPARE(kept.containsFilter->text, std::optional<QString>("alt"));
        QCOMPARE(kept.notContainsFilter, emptySearchFilterValue());
    }

    void serverRequest() {
        SearchFilterEntries entries = personEntries();
        entries[4] = entries[4]->copyWith(makeFilterValue({.text = "Zürich", .selectedId = " 12 "}));
        entries[6] = entries[6]->copyWith(makeFilterValue({.text = " Chor "}));
        entries[0] = entries[0]->copyWith(emptySearchFilterValue());
        entries[1] = entries[1]->copyWith(makeFilterValue({.date = AppTime::dateTime(1990, 2, 1)}));
        const SearchInputState state = stateWith(SearchCategory::persons, entries);

        const QList<communicator::ProtoFilter> filters =
            SearchQueryTranslation::buildProtoFiltersFromState(state);
        // Fields 2, 5 and 7 are sent, in entry order. Field 1 has an empty value, and fields 3, 4
        // and 6 have none, so they are left out.
        QCOMPARE(filters.size(), 3);
        QCOMPARE(filters[0].field_id(), 2);
        QCOMPARE(filters[0].value(), "01.02.1990");
        QCOMPARE(filters[1].field_id(), 5);
        // The system name is passed on exactly as stored, blanks included, while values and key
        // labels are trimmed.
        QCOMPARE(filters[1].field_sys(), " konfession ");
        // A chosen id takes precedence over the text: the server gets 12 and not Zürich.
        QCOMPARE(filters[1].value(), "12");
        QCOMPARE(filters[1].field_searchkey_label(), "konf");
        QCOMPARE(filters[2].field_id(), 7);
        QCOMPARE(filters[2].value(), "Chor");
        // A field without a key is still sent, but its label stays unset instead of being sent as
        // an empty string. The same field is missing from the line checked below.
        QVERIFY(!filters[2].has_field_searchkey_label());
        QVERIFY(!filters[0].has_operator_());
        // The line shows the text of a chosen entry, never its id.
        QCOMPARE(SearchQueryTranslation::buildQueryFromState(state),
                 QStringLiteral("geb:01.02.1990 konf:Zürich"));
        // The entries still hold their values here; without a selected category none of them
        // applies.
        QVERIFY(SearchQueryTranslation::buildProtoFiltersFromState(
                    state.copyWith({.selectedCategory = std::optional<SearchCategory>{}}))
                    .isEmpty());
    }

    void searchTextSendsFileContentsOnlyForDocuments_data() {
        QTest::addColumn<int>("category");
        QTest::addColumn<bool>("rowShown");
        QTest::addColumn<QString>("sent");
        QTest::newRow("documents, row shown") << int(SearchCategory::documents) << true << "Protokoll";
        // Hiding the row doesn't erase its text from the state, so the text has to be held back
        // when the request is built.
        QTest::newRow("documents, row hidden") << int(SearchCategory::documents) << false << "";
        QTest::newRow("persons, row shown") << int(SearchCategory::persons) << true << "";
    }

    void searchTextSendsFileContentsOnlyForDocuments() {
        QFETCH(int, category);
        QFETCH(bool, rowShown);
        QFETCH(QString, sent);
        const SearchInputState state =
            stateWith(SearchCategory(category))
                .copyWith({.containsFilter = makeFilterValue({.text = " Anna "}),
                           .notContainsFilter = makeFilterValue({.text = "Meier"}),
                           .isFileContentsFilterAdded = rowShown,
                           .fileContentsFilter = makeFilterValue({.text = " Protokoll "})});
        // The raw query goes out character for character, including the double blank, whereas the
        // separate texts come from the state's filters and are trimmed.
        const core::ProtoSearchText text = buildProtoSearchText(QStringLiteral(" Anna  -Meier"), state);
        QCOMPARE(text.raw_query(), " Anna  -Meier");
        QCOMPARE(text.contains_text(), "Anna");
        QCOMPARE(text.not_contains_text(), "Meier");
        QCOMPARE(QString::fromStdString(text.file_contents_text()), sent);
        // The predicate must agree with what is sent, or the caller would think a file contents
        // search is active when its text is missing from the request.
        QCOMPARE(SearchQueryTranslation::hasActiveFileContentsFilter(state), !sent.isEmpty());
    }

    void searchable_data() {
        // The text in this column is a small script that the test takes apart: its start, its end
        // or the whole of it decides which parts of the state are set.
        QTest::addColumn<QString>("what");
        QTest::addColumn<bool>("searchable");
        QTest::newRow("nothing") << "" << false;
        QTest::newRow("blank query") << "query:  " << false;
        QTest::newRow("query") << "query: a" << true;
        QTest::newRow("filter value") << "filter" << true;
        // A value counts only through the selected category, so the same number that makes the row
        // above searchable has no effect here.
        QTest::newRow("filter value of no category") << "filter, no category" << false;
        QTest::newRow("contains") << "contains" << true;
        // The row is shown and filled in, but file contents don't count for persons, so this alone
        // is not enough to search.
        QTest::newRow("file contents of persons") << "file contents" << false;
    }

    void searchable() {
        QFETCH(QString, what);
        QFETCH(bool, searchable);
        SearchFilterEntries entries = personEntries();
        // The entries must be changed before the state is built from them. The prefix also matches
        // "filter, no category", so both rows get the number 4.
        if (what.startsWith(QStringLiteral("filter")))
            entries[2] = entries[2]->copyWith(makeFilterValue({.number = SearchNumber(qint64(4))}));
        SearchInputState state = stateWith(SearchCategory::persons, entries);
        // Cutting off the six characters of "query:" leaves the query itself: " a" in one row and
        // two blanks in the other.
        if (what.startsWith(QStringLiteral("query:")))
            state = state.copyWith({.query = what.mid(6)});
        if (what.endsWith(QStringLiteral("no category")))
            state = state.copyWith({.selectedCategory = std::optional<SearchCategory>{}});
        if (what == QStringLiteral("contains"))
            state = state.copyWith({.containsFilter = makeFilterValue({.text = "x"})});
        if (what == QStringLiteral("file contents"))
            state = state.copyWith(
                {.isFileContentsFilterAdded = true, .fileContentsFilter = makeFilterValue({.text = "x"})});
        QCOMPARE(SearchQueryTranslation::isSearchable(state), searchable);
    }
};

// Under a foreign system zone, a date built in local time would miss the instant that
// dateIsZurichMidnight expects.
ORV_TEST_MAIN_IN_FOREIGN_ZONE(TestSearchQueryTranslation)

} // namespace tst_search_query_translation

#include "tst_search_query_translation.moc"
