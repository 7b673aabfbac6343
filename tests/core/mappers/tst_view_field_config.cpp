/*
 * Checks how ViewFieldConfigParser decides from an XML fragment whether a field is hidden. A table
 * pairs fragments with the expected flag and the number of errors logged, and one test slot parses
 * each row while a collector listens to the logger. Two rules run through the rows: the first
 * visibility flag in the document decides, and input that is not fully read leaves the field
 * visible and logs exactly one error. A separate test covers the length limit.
 */
#include <QtTest>

#include "core/logging/app_logger.h"
#include "core/mappers/view_field_config_parser.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_view_field_config {

namespace {

// Collects the errors logged during its lifetime; entries of other levels are ignored, so they
// cannot disturb the counts.
struct ErrorCollector : QObject {
    ErrorCollector() {
        AppLogger::setDebugSink(this, [this](const DebugLogEntry& e) {
            if (e.level == LogLevel::error)
                errors.append(e);
        });
    }
    // The sink captures this, so it has to be detached before the object goes, or a later log
    // entry would reach a destroyed collector.
    ~ErrorCollector() override { AppLogger::detachDebugSink(this); }
    QList<DebugLogEntry> errors;
};

// Wraps the fragment in other settings, one true before it and one false after it. A parser that
// picked up the wrong element would give a wrong result.
QString cell(const QString& inner) {
    return QStringLiteral("<ViewFieldConf><CombofeldReferenz>bw_status</CombofeldReferenz>"
                          "<FeldGelbMarkiert>true</FeldGelbMarkiert>%1"
                          "<SpeicherungPersonendaten>false</SpeicherungPersonendaten></ViewFieldConf>")
        .arg(inner);
}

} // namespace

class TestViewFieldConfig : public QObject {
    Q_OBJECT

private slots:
    void hiddenIsReadFromTheFirstFlag_data() {
        QTest::addColumn<QString>("xml");
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("errors");

        // An empty string counts as having no configuration and logs nothing, unlike the row of
        // blanks further down.
        QTest::newRow("empty") << QString() << false << 0;
        QTest::newRow("true") << cell("<FeldNichtSichtbar>true</FeldNichtSichtbar>") << true << 0;
        // Case is ignored in the comparison with true.
        QTest::newRow("capitals") << cell("<FeldNichtSichtbar>TRUE</FeldNichtSichtbar>") << true << 0;
        QTest::newRow("mixed case") << cell("<FeldNichtSichtbar>True</FeldNichtSichtbar>") << true << 0;
        // The text is not trimmed, so a single blank is enough to make it differ from true.
        QTest::newRow("leading blank") << cell("<FeldNichtSichtbar> true</FeldNichtSichtbar>") << false << 0;
        QTest::newRow("one") << cell("<FeldNichtSichtbar>1</FeldNichtSichtbar>") << false << 0;
        QTest::newRow("false") << cell("<FeldNichtSichtbar>false</FeldNichtSichtbar>") << false << 0;
        // A flag without text is valid XML and simply not true, so nothing is logged.
        QTest::newRow("empty flag") << cell("<FeldNichtSichtbar/>") << false << 0;
        QTest::newRow("no flag, other settings true")
            << cell("<Mitgliederkontrolle>true</Mitgliederkontrolle>") << false << 0;
        QTest::newRow("first of two decides, hidden")
            << cell("<FeldNichtSichtbar>true</FeldNichtSichtbar><FeldNichtSichtbar>false</FeldNichtSichtbar>")
            << true << 0;
        QTest::newRow("first of two decides, visible")
            << cell("<FeldNichtSichtbar>false</FeldNichtSichtbar><FeldNichtSichtbar>true</FeldNichtSichtbar>")
            << false << 0;
        QTest::newRow("nested at any depth")
            << "<a><b><c><FeldNichtSichtbar>true</FeldNichtSichtbar></c></b></a>" << true << 0;
        // The pieces tr, u and e are joined before the comparison, giving true.
        QTest::newRow("descendants' text joined")
            << cell("<FeldNichtSichtbar>tr<x>u</x>e</FeldNichtSichtbar>") << true << 0;
        // The CDATA part gives TR, the character reference 85 is U, and the E follows: TRUE.
        QTest::newRow("cdata and a predefined entity")
            << "<c><FeldNichtSichtbar><![CDATA[TR]]>&#85;E</FeldNichtSichtbar></c>" << true << 0;
        QTest::newRow("declaration first") << "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
                                              "<c><FeldNichtSichtbar>true</FeldNichtSichtbar></c>"
                                           << true << 0;

        // What does not read as one well-formed document is visible and logged.
        QTest::newRow("not closed") << "<c><FeldNichtSichtbar>true</FeldNichtSichtbar>" << false << 1;
        // The flag was already read as true when the wrong end tag came. The result may only count
        // once the whole document has been read.
        QTest::newRow("flag broken after it was read")
            << "<c><FeldNichtSichtbar>true</FeldNichtSichtbar></d>" << false << 1;
        QTest::newRow("plain text") << "true" << false << 1;
        QTest::newRow("blank") << "   " << false << 1;
        QTest::newRow("two roots") << "<a/><FeldNichtSichtbar>true</FeldNichtSichtbar>" << false << 1;
        QTest::newRow("undeclared entity")
            << "<c><FeldNichtSichtbar>&t;</FeldNichtSichtbar></c>" << false << 1;
        // Expanded, the entity would give true. Visible with one error shows that a declared
        // entity is refused, not resolved.
        QTest::newRow("internal entity")
            << "<!DOCTYPE c [<!ENTITY t \"true\">]><c><FeldNichtSichtbar>&t;</FeldNichtSichtbar></c>" << false
            << 1;
        QTest::newRow("external entity") << "<!DOCTYPE c [<!ENTITY t SYSTEM \"file:///etc/hostname\">]>"
                                            "<c><FeldNichtSichtbar>&t;</FeldNichtSichtbar></c>"
                                         << false << 1;
        // Each level repeats the one below ten times, so a9 would expand to 10^9 copies of true.
        // The row passes quickly only if nothing is expanded.
        QString laughs = "<!DOCTYPE c [<!ENTITY a \"true\">";
        for (int i = 1; i < 10; ++i)
            laughs +=
                QStringLiteral("<!ENTITY a%1 \"%2\">").arg(i).arg(QString("&a%1;").arg(i - 1).repeated(10));
        laughs += "]><c><FeldNichtSichtbar>&a9;</FeldNichtSichtbar></c>";
        // The loop refers to its base as a0 while the entity is declared as a, so the reference is
        // renamed here.
        QTest::newRow("entity expansion") << laughs.replace("&a0;", "&a;") << false << 1;
        // Well-formed and with a true flag, but the filler alone has 10000 times 8 characters, so
        // only the length makes it fail.
        QTest::newRow("too long") << cell("<FeldNichtSichtbar>true</FeldNichtSichtbar>" +
                                          QStringLiteral("<p>x</p>").repeated(10000))
                                  << false << 1;
    }

    void hiddenIsReadFromTheFirstFlag() {
        QFETCH(QString, xml);
        QFETCH(bool, hidden);
        QFETCH(int, errors);
        // Created before the parser runs, so that it sees what the call logs.
        ErrorCollector log;
        QCOMPARE(ViewFieldConfigParser::fromXml(xml).hidden, hidden);
        QCOMPARE(log.errors.size(), errors);
        // Runs zero times for rows that expect no error.
        for (const DebugLogEntry& e : log.errors) {
            QCOMPARE(
                e.message,
                QStringLiteral("ViewFieldConfigParser.fromXml: Fehler beim Parsen der ViewFieldConfig XML."));
            QCOMPARE(e.sourceType, LogSourceType::client);
            // The entry also has to carry the cause, not only the fixed message.
            QVERIFY(e.error && !e.error->isEmpty());
        }
    }

    void aFragmentJustBelowTheLimitIsRead() {
        const QString head = cell("<FeldNichtSichtbar>true</FeldNichtSichtbar>");
        QString xml = head;
        // Blanks before the closing tag keep the document well-formed, so length is the only thing
        // being tested.
        xml.insert(xml.size() - QStringLiteral("</ViewFieldConf>").size(),
                   QString(ViewFieldConfigParser::maxFragmentLength - head.size(), QLatin1Char(' ')));
        // The padding brings the text to exactly the limit, which is therefore still accepted.
        QCOMPARE(xml.size(), ViewFieldConfigParser::maxFragmentLength);
        QVERIFY(ViewFieldConfigParser::fromXml(xml).hidden);
    }
};

ORV_TEST_MAIN(TestViewFieldConfig)

} // namespace tst_view_field_config

#include "tst_view_field_config.moc"
