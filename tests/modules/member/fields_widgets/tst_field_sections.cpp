/*
 * Turns short cell specs into field models and checks how separators split them into titled
 * sections, first as plain data and then in the widget that shows them. For the data,
 * FieldSections::of arranges the parsed cells and arrangementOf prints the result as text, so a
 * table row compares two strings. The widget tests pass the same specs to
 * FieldSectionBuilder::setFields, then read tiles, fields and line edits back and click tile
 * headers.
 */
#include <QtTest>

#include <QLabel>
#include <QLineEdit>
#include <QToolButton>

#include "modules/member/presentation/fields/field_builder.h"
#include "modules/member/presentation/fields/field_section_builder.h"
#include "modules/member/services/field_sections.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_field_sections {

namespace {

// A cell "<type><fieldId>@row.column": t text, s separator (labelled by its
// field id), d date.
ResolvedViewFieldModel cellOf(const QString& spec) {
    const QChar kind = spec.at(0);
    const qsizetype at = spec.indexOf(u'@');
    const int fieldId = spec.mid(1, at - 1).toInt();
    const QStringList place = spec.mid(at + 1).split(u'.');
    FieldModel field;
    field.id = fieldId;
    field.fieldSys = QStringLiteral("feld%1").arg(fieldId);
    field.fieldLabel =
        kind == u's' ? QStringLiteral("Abschnitt %1").arg(fieldId) : QStringLiteral("Feld %1").arg(fieldId);
    // Letters other than s and d fall through to text, so a mistyped kind makes a text cell
    // instead of failing.
    field.fieldTypeName = kind == u's'   ? QStringLiteral("Separator")
                          : kind == u'd' ? QStringLiteral("date")
                                         : QStringLiteral("text");
    // The cell's own id is ten times its field id (field 4 sits in cell 40), so mixing up the two
    // ids shows in the results.
    return {ViewFieldModel{fieldId * 10, fieldId, place.at(0).toInt(), 1, place.at(1).toInt(), 1, true,
                           QString()},
            field};
}

QList<ResolvedViewFieldModel> cellsOf(const QString& specs) {
    QList<ResolvedViewFieldModel> out;
    // Skipping empty parts makes "" an empty list; otherwise cellOf would get an empty string and
    // read its first character.
    for (const QString& s : specs.split(u' ', Qt::SkipEmptyParts))
        out.append(cellOf(s));
    return out;
}

QString ids(const QList<ResolvedViewFieldModel>& cells) {
    QStringList out;
    for (const ResolvedViewFieldModel& c : cells)
        out << QString::number(c.field.id);
    return out.join(u',');
}

// "plain:3,1,2" or "4:1,2,5,6|9:7" (section title's field id, its cells).
QString arrangementOf(const FieldSections& s) {
    // The prefix tells two empty results apart: no cells at all print "plain:", while separators
    // without fields print "".
    if (s.isPlain())
        return QStringLiteral("plain:") + ids(s.ordered);
    QStringList out;
    for (const FieldSection& section : s.sections)
        out << QString::number(section.title.field.id) + u':' + ids(section.cells);
    return out.join(u'|');
}

} // namespace

class TestFieldSections : public QObject {
    Q_OBJECT

private slots:
    // Qt Test finds the table through the _data suffix, so both functions must be renamed
    // together.
    void separatorsOpenSections_data() {
        QTest::addColumn<QString>("cells");
        QTest::addColumn<QString>("arrangement");
        // Fields 1 and 2 stand above separator 4, yet they join its section, since no earlier
        // title exists to take them.
        QTest::newRow("fields around one separator make one section") << "t1@0.0 t2@0.1 s4@1.0 t5@2.0 t6@2.1"
                                                                      << "4:1,2,5,6";
        // The same cells shuffled: they have to be sorted by row and column before the separators
        // split them.
        QTest::newRow("given out of order") << "t6@2.1 s4@1.0 t2@0.1 t5@2.0 t1@0.0"
                                            << "4:1,2,5,6";
        // The later separator of a run titles the fields below it; separator 1 disappears from the
        // result.
        QTest::newRow("two separators in a row open no empty section") << "s1@0.0 s2@1.0 t3@2.0 t4@3.0"
                                                                       << "2:3,4";
        QTest::newRow("a separator at the end opens none") << "s1@0.0 t2@1.0 s3@2.0"
                                                           << "1:2";
        QTest::newRow("each separator its own section") << "s1@0.0 t2@1.0 t3@1.1 s4@2.0 t5@3.0 s6@4.0 t7@5.0"
                                                        << "1:2,3|4:5|6:7";
        QTest::newRow("only separators: nothing") << "s1@0.0 s2@1.0"
                                                  << "";
        // By place the order is 0.1, 1.0, 1.2, 2.0, hence the fields 2, 1, 3, 4.
        QTest::newRow("no separator: one plain column by row, then column") << "t3@1.2 t1@1.0 t2@0.1 d4@2.0"
                                                                            << "plain:2,1,3,4";
        // Fields 7 and 3 share place 0.1 and must stay in the order given, so the sort has to be
        // stable.
        QTest::newRow("cells at one place keep their order") << "t7@0.1 t3@0.1 t5@0.0"
                                                             << "plain:5,7,3";
        QTest::newRow("no cells") << ""
                                  << "plain:";
    }
    void separatorsOpenSections() {
        QFETCH(QString, cells);
        QFETCH(QString, arrangement);
        QCOMPARE(arrangementOf(FieldSections::of(cellsOf(cells))), arrangement);
    }

    void onlyTheFirstSectionStartsOpenAndEachOpensAndCloses() {
        UiTestContext ctx;
        FieldSectionBuilder sections;
        // Field 9 has no value here; its section is needed just to have a second closed tile.
        const FieldValueMap values{{1, "Anna"}, {2, "Muster"}, {5, "1985-03-07"}, {7, "Bern"}};
        sections.setFields(cellsOf("t1@0.0 t2@0.1 s4@1.0 d5@2.0 s6@3.0 t7@4.0 s8@5.0 t9@6.0"), values, {});
        sections.resize(360, 700);
        sections.show();
        // isVisible() is false for children of a window that is not shown, so the checks below
        // need the window up first.
        QVERIFY(QTest::qWaitForWindowExposed(&sections));

        const QList<FieldSectionTile*>& tiles = sections.tiles();
        QCOMPARE(tiles.size(), 3);
        QStringList titles;
        for (FieldSectionTile* t : tiles)
            titles << t->title();
        QCOMPARE(titles, QStringList({"Abschnitt 4", "Abschnitt 6", "Abschnitt 8"}));
        QCOMPARE(tiles.at(0)->titleLabel()->font().pixelSize(), 16);
        QVERIFY(tiles.at(0)->isExpanded());
        QVERIFY(tiles.at(0)->fields().at(0)->isVisible());
        QVERIFY(!tiles.at(1)->isExpanded());
        QVERIFY(!tiles.at(1)->fields().at(0)->isVisible());
        QVERIFY(!tiles.at(2)->isExpanded());
        // The values, the date in its reading form.
        QStringList shown;
        for (FieldBuilder* f : tiles.at(0)->fields())
            shown << f->lineEdit()->text();
        QCOMPARE(shown, QStringList({"Anna", "Muster", "07.03.1985"}));
        keepScreenshot(sections.grab().toImage(), QStringLiteral("field_sections_first_open.png"));

        // The click goes to the header, which switches its own tile between open and closed.
        QTest::mouseClick(tiles.at(1)->header(), Qt::LeftButton);
        QVERIFY(tiles.at(1)->isExpanded());
        QVERIFY(tiles.at(1)->fields().at(0)->isVisible());
        QCOMPARE(tiles.at(1)->fields().at(0)->lineEdit()->text(), QStringLiteral("Bern"));
        // This also shows that opening the second tile left the first one open: had it closed,
        // this click would open it again and the next check would fail.
        QTest::mouseClick(tiles.at(0)->header(), Qt::LeftButton);
        QVERIFY(!tiles.at(0)->isExpanded());
        QVERIFY(!tiles.at(0)->fields().at(0)->isVisible());
    }

    void otherValuesRefillTheFieldsOtherCellsRebuildThem() {
        UiTestContext ctx;
        FieldSectionBuilder sections;
        // Given in reverse on purpose: the first entry of fields() must still be field 1, from row
        // 0.
        const QList<ResolvedViewFieldModel> cells = cellsOf("t2@1.0 t1@0.0");
        sections.setFields(cells, {{1, "Anna"}, {2, "Bern"}}, {});
        QCOMPARE(sections.tiles().size(), 0);
        const QList<FieldBuilder*> before = sections.fields();
        QCOMPARE(before.size(), 2);
        QCOMPARE(before.at(0)->lineEdit()->text(), QStringLiteral("Anna"));

        // Same cells, but no value for field 2: its widget stays and must be emptied instead of
        // keeping "Bern".
        sections.setFields(cells, {{1, "Eva"}}, {});
        QCOMPARE(sections.fields(), before);
        QCOMPARE(before.at(0)->lineEdit()->text(), QStringLiteral("Eva"));
        QCOMPARE(before.at(1)->lineEdit()->text(), QString());

        // QPointer becomes null once its widget is destroyed. The test runs no event loop before
        // checking it, so setFields itself must have deleted the old fields; the pointers in
        // before dangle from then on.
        QPointer<FieldBuilder> gone = before.at(0);
        sections.setFields(cellsOf("t1@0.0 s3@1.0 t2@2.0"), {{1, "Eva"}}, {});
        QVERIFY(gone.isNull());
        QCOMPARE(sections.tiles().size(), 1);
        QCOMPARE(sections.fields().size(), 2);
    }
};

ORV_TEST_MAIN(TestFieldSections)

} // namespace tst_field_sections

#include "tst_field_sections.moc"
