/*
 * Checks SearchQueryParser in both directions with tables of short lines. Parsing splits a typed
 * line into free text, excluded text, filters and a raw query; building writes such parts back
 * into one line. The first two tests pin down each direction alone, the last two chain them and
 * expect the same parts again. Both directions work only on their arguments here, so the rows are
 * independent of each other.
 */
#include <QtTest>

#include "features/search/services/search_query_parser.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_search_query_parser {

using Filters = QList<ParsedSearchFilter>;

// Qt Test pairs each test with the function of the same name plus "_data". The names in QFETCH and
// QTEST have to match the columns declared there.
class TestSearchQueryParser : public QObject {
    Q_OBJECT

private slots:
    void parse_data() {
        QTest::addColumn<QStringList>("allowed");
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("contains");
        QTest::addColumn<QString>("notContains");
        // The raw query is put together from the parts and is not the line as typed: first the
        // free text, then each excluded word with a minus, without the filters.
        QTest::addColumn<QString>("raw");
        QTest::addColumn<Filters>("filters");

        const QStringList name{QStringLiteral("name")};
        QTest::newRow("empty") << name << ""
                               << ""
                               << ""
                               << "" << Filters{};
        QTest::newRow("blanks only") << name << " \t \n "
                                     << ""
                                     << ""
                                     << "" << Filters{};
        // Both sides are normalised before they are compared: " Name " and "NAME" become "name".
        // The filter carries the folded key, while the value keeps its capital.
        QTest::newRow("allowed key trimmed, key case folded")
            << QStringList{QStringLiteral(" Name ")} << "NAME:Muster"
            << ""
            << ""
            << "" << Filters{{"name", "Muster"}};
        // A colon makes a filter only with an allowed key before it and a value after it.
        // Otherwise the word stays free text exactly as typed, colon included.
        QTest::newRow("colon first") << name << ":abc"
                                     << ":abc"
                                     << ""
                                     << ":abc" << Filters{};
        QTest::newRow("colon last") << name << "name:"
                                    << "name:"
                                    << ""
                                    << "name:" << Filters{};
        // The blank ends the word, so "name:" has no value and "Muster" is a word of its own. The
        // value is not fetched from the next word.
        QTest::newRow("value after a blank") << name << "name: Muster"
                                             << "name: Muster"
                                             << ""
                                             << "name: Muster" << Filters{};
        // Quotes around nothing do not count as a value, and the word keeps them when it falls
        // back to free text.
        QTest::newRow("empty quoted value") << name << "name:\"\""
                                            << "name:\"\""
                                            << ""
                                            << "name:\"\"" << Filters{};
        QTest::newRow("key not allowed") << QStringList{QStringLiteral("name")} << "ort:x"
                                         << "ort:x"
                                         << ""
                                         << "ort:x" << Filters{};
        QTest::newRow("no allowed keys") << QStringList{} << "name:x"
                                         << "name:x"
                                         << ""
                                         << "name:x" << Filters{};
        // Trimmed, this key would be empty and would match the empty key in ":x", turning the word
        // into a filter without a name.
        QTest::newRow("blank allowed key dropped") << QStringList{QStringLiteral("  ")} << ":x"
                                                   << ":x"
                                                   << ""
                                                   << ":x" << Filters{};
        // The split is at the first colon: the key is "a" and the value "b:c".
        QTest::newRow("value keeps later colons") << QStringList{QStringLiteral("a")} << "a:b:c"
                                                  << ""
                                                  << ""
                                                  << "" << Filters{{"a", "b:c"}};
        QTest::newRow("quoted value") << name << "name:\"Anna Maria\""
                                      << ""
                                      << ""
                                      << "" << Filters{{"name", "Anna Maria"}};
        // A minus with nothing after it excludes nothing and stays free text. The same goes for a
        // minus before empty quotes in the next row.
        QTest::newRow("lone minus") << name << "-"
                                    << "-"
                                    << ""
                                    << "-" << Filters{};
        QTest::newRow("minus and empty quotes") << name << "-\"\""
                                                << "-\"\""
                                                << ""
                                                << "-\"\"" << Filters{};
        // Just the first minus is syntax. The excluded word is "-x", and the raw query puts the
        // minus back in front of it.
        QTest::newRow("double minus") << name << "--x"
                                      << ""
                                      << "-x"
                                      << "--x" << Filters{};
        // The excluded text keeps the phrase as "a b", but the raw query puts a minus before each
        // word, so the grouping is lost there.
        QTest::newRow("excluded phrase") << name << "-\"a b\""
                                         << ""
                                         << "a b"
                                         << "-a -b" << Filters{};
        // The quote comes before the minus and so takes away its meaning. The quotes themselves
        // are dropped, in the raw query too.
        QTest::newRow("quoted minus is free text") << name << "\"-x\""
                                                   << "-x"
                                                   << ""
                                                   << "-x" << Filters{};
        // The minus is looked at before the colon: the whole word is excluded, although "name" is
        // an allowed key.
        QTest::newRow("excluded filter-like word") << name << "-name:x"
                                                   << ""
                                                   << "name:x"
                                                   << "-name:x" << Filters{};
        // Without a closing quote the opening one is an ordinary character and is kept in the
        // text.
        QTest::newRow("unclosed quote on its own") << name << "\"abc"
                                                   << "\"abc"
                                                   << ""
                                                   << "\"abc" << Filters{};
        QTest::newRow("unclosed quote takes the rest") << name << "x \"abc def"
                                                       << "x \"abc def"
                                                       << ""
                                                       << "x \"abc def" << Filters{};
        QTest::newRow("quote inside a word groups") << name << "ab\"c d\"e"
                                                    << "ab\"c d\"e"
                                                    << ""
                                                    << "ab\"c d\"e" << Filters{};
        QTest::newRow("runs of blanks") << name << "x   y"
                                        << "x y"
                                        << ""
                                        << "x y" << Filters{};
        QTest::newRow("tab and no-break space separate") << name << QStringLiteral("x\ty\u00a0z") << "x y z"
                                                         << ""
                                                         << "x y z" << Filters{};
        // The three filters leave the line in their order, with both "name" filters kept. What
        // remains is "Anna", the excluded "alt" and the phrase, whose words join the free text.
        QTest::newRow("mixed, filters keep order and repeat")
            << QStringList{QStringLiteral("name"), QStringLiteral("ort")}
            << "Anna -alt name:B ort:Bern name:C \"neu Haus\""
            << "Anna neu Haus"
            << "alt"
            << "Anna neu Haus -alt" << Filters{{"name", "B"}, {"ort", "Bern"}, {"name", "C"}};
        QTest::newRow("key with a blank never matches")
            << QStringList{QStringLiteral("post ort")} << "\"post ort\":x"
            << "\"post ort\":x"
            << ""
            << "\"post ort\":x" << Filters{};
    }

    void parse() {
        QFETCH(QStringList, allowed);
        QFETCH(QString, line);
        const ParsedSearchQuery parsed =
            SearchQueryParser::parse(QSet<QString>(allowed.begin(), allowed.end()), line);
        QTEST(parsed.containsText, "contains");
        QTEST(parsed.notContainsText, "notContains");
        QTEST(parsed.rawQuery, "raw");
        QTEST(parsed.filters, "filters");
    }

    void build_data() {
        QTest::addColumn<QString>("contains");
        QTest::addColumn<Filters>("filters");
        QTest::addColumn<QString>("notContains");
        QTest::addColumn<QString>("line");

        // The order of the output is fixed. The value with a blank gets quotes, and "d  e" becomes
        // two excluded words, each with its own minus.
        QTest::newRow("filters first, then text, then excluded words")
            << " a " << Filters{{"name", "b c"}} << "d  e"
            << "name:\"b c\" a -d -e";
        // Building trims the key but does not fold its case. Parsing does that when the line is
        // read again.
        QTest::newRow("key written as entered, blanks trimmed") << "" << Filters{{" Name ", " x "}} << ""
                                                                << "Name:x";
        // "Empty" is judged after trimming, so the value of two blanks is left out as well.
        QTest::newRow("empty key or value left out") << "t" << Filters{{"", "x"}, {"name", "  "}} << ""
                                                     << "t";
        // Parsing separates words at these characters too, so a value containing one has to be
        // quoted or it would break in two.
        QTest::newRow("tab and no-break space quote the value")
            << "" << Filters{{"a", "x\ty"}, {"b", QStringLiteral("x\u00a0y")}} << ""
            << QStringLiteral("a:\"x\ty\" b:\"x\u00a0y\"");
        QTest::newRow("quote inside a value is not escaped") << "" << Filters{{"a", "x\"y"}} << ""
                                                             << "a:x\"y";
        QTest::newRow("nothing") << "  " << Filters{} << " "
                                 << "";
        // "-foo" would exclude and "ort:Bern" would filter, so both get quotes. "raum" is not an
        // allowed key, "a:" has no value and a single "-" excludes nothing, so these read back as
        // text without them.
        QTest::newRow("free words that would read as syntax are quoted")
            << "-foo ort:Bern raum:Saal a: - x" << Filters{} << ""
            << "\"-foo\" \"ort:Bern\" raum:Saal a: - x";
    }

    void build() {
        QFETCH(QString, contains);
        QFETCH(Filters, filters);
        QFETCH(QString, notContains);
        // The allowed key is passed with blanks and in capitals on purpose: it still has to match
        // the "ort:" in the free text.
        QTEST(SearchQueryParser::build(contains, filters, notContains, {QStringLiteral(" ORT ")}), "line");
    }

    // A built line parses back to the same values, whatever white space
    // they hold.
    void roundTrip_data() {
        QTest::addColumn<QString>("value");
        QTest::newRow("blank") << "Anna Maria";
        QTest::newRow("tab") << "Anna\tMaria";
        QTest::newRow("no-break space") << QStringLiteral("Anna\u00a0Maria");
        QTest::newRow("line break inside") << "Anna\nMaria";
        QTest::newRow("colon") << "a:b";
        QTest::newRow("plain") << "Muster";
    }

    // Filters follow on both sides of the value's end: for "Anna Maria" the line is name:"Anna
    // Maria" ort:Bern frei -alt. A value cut short or read too far would also spoil the parts
    // after it.
    void roundTrip() {
        QFETCH(QString, value);
        const Filters filters{{"name", value}, {"ort", "Bern"}};
        // The allowed keys are left out here, as "frei" contains neither a minus nor a colon that
        // would need quoting.
        const QString line = SearchQueryParser::build("frei", filters, "alt");
        const ParsedSearchQuery parsed =
            SearchQueryParser::parse({QStringLiteral("name"), QStringLiteral("ort")}, line);
        QCOMPARE(parsed.filters, filters);
        QCOMPARE(parsed.containsText, QStringLiteral("frei"));
        QCOMPARE(parsed.notContainsText, QStringLiteral("alt"));
    }

    // Free text that was quoted on input stays free text in the canonical
    // line: written back bare, "-foo" would exclude and "ort:Bern" filter.
    void quotedFreeTextReadsBackAsFreeText_data() {
        QTest::addColumn<QString>("line");
        QTest::newRow("dash") << "\"-foo\" Anna";
        QTest::newRow("allowed key") << "\"ort:Bern\"";
        // The words of the phrase are quoted one by one when built: Anna "name:x" "-y". Parsed
        // again, they join up to the same free text.
        QTest::newRow("inside a phrase") << "\"Anna name:x -y\"";
    }

    void quotedFreeTextReadsBackAsFreeText() {
        QFETCH(QString, line);
        // Parsing and building must get the same keys. If building did not know "ort", it would
        // write ort:Bern bare, and the second parse would make it a filter.
        const QSet<QString> keys{QStringLiteral("name"), QStringLiteral("ort")};
        const ParsedSearchQuery parsed = SearchQueryParser::parse(keys, line);
        // These two checks come before the comparison, which would also succeed if both passes
        // wrongly found the same filter or excluded word.
        QVERIFY(parsed.filters.isEmpty());
        QVERIFY(parsed.notContainsText.isEmpty());
        const ParsedSearchQuery again =
            SearchQueryParser::parse(keys, SearchQueryParser::build(parsed.containsText, parsed.filters,
                                                                    parsed.notContainsText, keys));
        // Compares the complete result, so the raw query has to survive the trip as well.
        QCOMPARE(again, parsed);
    }
};

// The parser handles nothing but strings, so this test runs without a GUI application.
ORV_TEST_GUILESS_MAIN(TestSearchQueryParser)

} // namespace tst_search_query_parser

#include "tst_search_query_parser.moc"
