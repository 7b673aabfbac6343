/*
 * Checks the read-only widget for one field and the scrollable grid that lays such fields out.
 * cell() and txt() build the models, ShownGrid puts them on screen at an exact view width, and the
 * tests compare geometry, labels and shown values. Later tests call setFields again on the same
 * grid to tell which changes keep the cell widgets and which replace them. Language and theme come
 * from the UiTestContext, which each test creates before its widgets so that it outlives them.
 */
#include <QtTest>

#include <QAbstractItemView>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QScrollArea>
#include <QScrollBar>

#include "core/l10n/app_locale.h"
#include "core/theme/theme_controller.h"
#include "modules/member/presentation/fields/field_builder.h"
#include "modules/member/presentation/fields/field_grid_builder.h"
#include "support/screenshot.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_member_fields {

namespace {

// The label is the upper-case name, so a test can tell it from a translated one: "strasse" carries
// the label "STRASSE" but shows "Street" in English.
ResolvedViewFieldModel cell(int fieldId, const QString& sys, const QString& type, int row = 0, int column = 0,
                            int rowSpan = 1, int columnSpan = 1) {
    FieldModel field;
    field.id = fieldId;
    field.fieldSys = sys;
    field.fieldLabel = sys.toUpper();
    field.fieldTypeName = type;
    // ViewFieldModel wants row, row span, column, column span, while the parameters above come as
    // row, column, row span, column span.
    return {ViewFieldModel{fieldId * 10, fieldId, row, rowSpan, column, columnSpan, false, QString()}, field};
}

// The entry does not name its list; the key in the TxtMap under which it is filed does that.
TxtModel txt(int id, const QString& name) {
    TxtModel t;
    t.id = id;
    t.txtName = name;
    return t;
}

// The text a field shows.
QString shown(const FieldBuilder& field) {
    // comboBox() is null for a field that is not a combo, and the line edit is read instead.
    return field.comboBox() ? field.comboBox()->currentText() : field.lineEdit()->text();
}

// Three fields in a row, a separator under them, a field over two rows
// beside a wide one and one under it.
QList<ResolvedViewFieldModel> threeColumns() {
    // The index of a cell in this list is also its index in cellWidgets(), so index 4 is field 5,
    // "strasse". The separator is set in column 1 with a span of one, and still has to fill its
    // whole row. Field 5 covers rows 2 and 3, field 6 columns 1 and 2, and field 7 sits under
    // field 6.
    return {cell(1, "vorname", "text", 0, 0),
            cell(2, "konfession", "combo", 0, 1),
            cell(3, "geburtsdatum", "date", 0, 2),
            cell(4, "abschnitt", "separator", 1, 1),
            cell(5, "strasse", "text", 2, 0, 2, 1),
            cell(6, "ort", "text", 2, 1, 1, 2),
            cell(7, "plz", "text", 3, 1)};
}

// A grid shown in a view of the given inner width (the scroll bars aside).
struct ShownGrid {
    FieldGridBuilder grid;

    // Shows the grid so that its viewport is exactly viewWidth wide: the vertical scroll bar takes
    // its width from the widget, so that much is added. With the fixed height of 500, tests can
    // then derive column widths from viewWidth alone.
    ShownGrid(const QList<ResolvedViewFieldModel>& cells, int viewWidth, double minColumnWidth,
              const FieldValueMap& values = {}, const TxtMap& txts = {}) {
        grid.setFields(cells, values, txts, minColumnWidth);
        grid.resize(viewWidth + grid.scrollArea()->verticalScrollBar()->sizeHint().width(), 500);
        grid.show();
        // A QVERIFY here would merely leave the constructor and let the test run on with a hidden
        // grid; qFatal ends the run.
        if (!QTest::qWaitForWindowExposed(&grid))
            qFatal("grid not shown");
    }

    // The rectangle is relative to the cell's parent widget, not to the screen. The index must lie
    // within cellWidgets().
    QRect at(int index) const { return grid.cellWidgets().at(index)->geometry(); }
};

} // namespace

class TestMemberFields : public QObject {
    Q_OBJECT

private slots:
    void eachTypeShowsItsValueReadOnly_data() {
        QTest::addColumn<QString>("type");
        QTest::addColumn<QString>("value");
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("expected");

        // The table carries the kind as int, which QCOMPARE can print when a row fails.
        const int combo = int(FieldBuilder::Kind::combo);
        const int date = int(FieldBuilder::Kind::date);
        const int text = int(FieldBuilder::Kind::text);
        QTest::newRow("combo, known id") << "combo"
                                         << "12" << combo << "reformiert";
        // Type names are matched without regard to case; "Date" and "Memo" below check the same
        // for other types.
        QTest::newRow("combo in capitals") << "COMBO"
                                           << "11" << combo << "katholisch";
        QTest::newRow("combo, unknown id") << "combo"
                                           << "99" << combo << "";
        // The value has to equal an entry's id as text; the blank in front is not trimmed away, so
        // nothing is chosen.
        QTest::newRow("combo, id with blanks") << "combo"
                                               << " 12" << combo << "";
        QTest::newRow("combo, empty") << "combo"
                                      << "" << combo << "";
        QTest::newRow("date") << "date"
                              << "1985-03-07" << date << "07.03.1985";
        // The time is dropped without shifting the day: 23:30 on the 24th stays the 24th.
        QTest::newRow("date with time") << "Date"
                                        << "2001-12-24T23:30:00" << date << "24.12.2001";
        // Text that does not parse as a date is shown as it stands, yet the field keeps its date
        // kind.
        QTest::newRow("no date") << "date"
                                 << "irgendwann" << date << "irgendwann";
        QTest::newRow("memo") << "Memo"
                              << "Zeile" << text << "Zeile";
        QTest::newRow("text") << "text"
                              << "Anna" << text << "Anna";
        // The whole type name has to be "date": "datetime" merely starts with it and its value is
        // not reformatted.
        QTest::newRow("datetime reads as text") << "datetime"
                                                << "1985-03-07" << text << "1985-03-07";
    }

    void eachTypeShowsItsValueReadOnly() {
        QFETCH(QString, type);
        QFETCH(QString, value);
        QFETCH(int, kind);
        QFETCH(QString, expected);
        UiTestContext ctx;
        // Entry 13 has an empty name. It counts as an entry of its own, so the box below must hold
        // three items.
        const TxtMap txts{{"konfession", {txt(11, "katholisch"), txt(12, "reformiert"), txt(13, {})}}};
        // The field name is "konfession" in each row because a combo finds its list under that
        // name; the other kinds ignore the list.
        FieldBuilder field(cell(1, "konfession", type), txts, value, FieldLayoutType::labelInside);
        field.resize(300, field.sizeHint().height());
        field.show();
        QVERIFY(QTest::qWaitForWindowExposed(&field));
        QCOMPARE(int(field.kind()), kind);
        QCOMPARE(shown(field), expected);
        if (QComboBox* box = field.comboBox()) {
            QCOMPARE(box->count(), 3);
            // Items carry the entry's id as user data, which is what a stored value such as "12"
            // is matched with.
            QCOMPARE(box->itemData(1, Qt::UserRole).toString(), "12");
            // The text alone cannot tell "nothing chosen" from the blank entry 13, as both read
            // "". The index can: it is -1 in the first case and 2 in the second.
            QCOMPARE(box->currentIndex() >= 0, !expected.isEmpty());
            // Neither keys, the wheel nor a click change it or open the list.
            QTest::keyClick(box, Qt::Key_Down);
            // In an ordinary combo box, End would choose the last entry and Down, sent before it,
            // the next one.
            QTest::keyClick(box, Qt::Key_End);
            QTest::mouseClick(box, Qt::LeftButton);
            // One wheel notch downwards, which an ordinary combo box takes as a step to the next
            // entry. sendEvent delivers it at once, so the check below needs no waiting.
            QWheelEvent wheel(QPointF(5, 5), box->mapToGlobal(QPointF(5, 5)), {}, QPoint(0, -120),
                              Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
            QApplication::sendEvent(box, &wheel);
            QCOMPARE(box->currentText(), expected);
            QVERIFY(!box->view()->isVisible());
        } else {
            QVERIFY(field.lineEdit()->isReadOnly());
        }
    }

    void aComboWithoutItsListShowsNothing() {
        UiTestContext ctx;
        // The value "3" matches an entry, but that entry belongs to the list "other". The field
        // looks under its own name, "place", finds no list and stays empty.
        FieldBuilder field(cell(1, "place", "combo"), TxtMap{{"other", {txt(3, "x")}}}, "3",
                           FieldLayoutType::labelInside);
        QCOMPARE(field.comboBox()->count(), 0);
        QCOMPARE(field.comboBox()->currentText(), "");
    }

    void labelsStandInsideOrInAColumnToTheLeft() {
        UiTestContext ctx;
        // Set before the fields are built, so that they take their labels in English.
        ctx.scopes.scope().read(appLocaleProvider).set(AppLanguage::en);
        FieldBuilder inside(cell(1, "strasse", "text"), {}, "Hauptgasse 1", FieldLayoutType::labelInside);
        QCOMPARE(inside.label(), "Street");
        QVERIFY(!inside.leftLabel());

        QWidget window;
        // Adding a field to this layout makes it a child of the window, which is how findChildren
        // reaches it below and who deletes it.
        auto* box = new QVBoxLayout(&window);
        for (const QString& sys :
             {QStringLiteral("strasse"), QStringLiteral("eine sehr lange eigene Bezeichnung")})
            box->addWidget(new FieldBuilder(cell(2, sys, "text"), {}, "x", FieldLayoutType::labelLeft));
        window.resize(700, 200);
        window.show();
        QVERIFY(QTest::qWaitForWindowExposed(&window));
        for (FieldBuilder* left : window.findChildren<FieldBuilder*>()) {
            QVERIFY(left->leftLabel());
            const QRect label = left->leftLabel()->geometry();
            // Bounds for both extremes: the short "Street" must not shrink the label column below
            // 120 px, and the long name must not push it past 200.
            QVERIFY2(label.width() >= 120 && label.width() <= 200,
                     qPrintable(QString::number(label.width())));
            QVERIFY(left->leftLabel()->alignment() & Qt::AlignRight);
            // The field fills the rest of the row, 8 px after the label.
            QCOMPARE(left->lineEdit()->parentWidget()->geometry().left(), label.right() + 1 + 8);
            // QRect::right() is the last pixel inside the rectangle. That is why the row ends at
            // width() - 1, and why the gap above counts from label.right() + 1.
            QCOMPARE(left->lineEdit()->parentWidget()->geometry().right(), left->width() - 1);
        }
        QCOMPARE(window.findChildren<FieldBuilder*>().at(0)->leftLabel()->text(), "Street");
    }

    void gridColumnsTakeTheView_data() {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<int>("gridWidth");
        QTest::addColumn<int>("columnWidth");

        // Three columns of 320 and two gaps of 5 make 970. In the wide view, (1210 - 10) / 3 gives
        // 400 a column.
        QTest::newRow("exactly the minimum") << 970 << 970 << 320;
        QTest::newRow("wide view: wider columns") << 1210 << 1210 << 400;
    }

    void gridColumnsTakeTheView() {
        QFETCH(int, viewWidth);
        QFETCH(int, gridWidth);
        QFETCH(int, columnWidth);
        UiTestContext ctx;
        ShownGrid g(threeColumns(), viewWidth, 320);
        // Confirms the width ShownGrid aimed for; the numbers below depend on it.
        QCOMPARE(g.grid.scrollArea()->viewport()->width(), viewWidth);
        QCOMPARE(g.grid.metrics().columnCount, 3);
        // Rows 0 to 3: the span of field 5 ends in row 3, where field 7 stands, and adds none.
        QCOMPARE(g.grid.metrics().rowCount, 4);
        QCOMPARE(g.grid.grid()->width(), gridWidth);
        QVERIFY(!g.grid.scrollArea()->horizontalScrollBar()->isVisible());
        QVERIFY(g.grid.scrollArea()->verticalScrollBar()->isVisible());

        // Equal columns 5 px apart.
        QCOMPARE(g.at(0), QRect(0, 0, columnWidth, g.at(0).height()));
        QCOMPARE(g.at(1).x(), columnWidth + 5);
        QCOMPARE(g.at(2).x(), 2 * (columnWidth + 5));
        QCOMPARE(g.at(2).width(), columnWidth);
        // The separator spans every column of its row, below the first row.
        QCOMPARE(g.at(3), QRect(0, g.at(0).bottom() + 1, gridWidth, g.at(3).height()));
        QVERIFY(g.at(3).height() > 0);
        // Spans over rows and columns.
        const int row2 = g.at(3).bottom() + 1;
        QCOMPARE(g.at(4).topLeft(), QPoint(0, row2));
        // A cell over two columns also covers the gap between them: 320 + 5 + 320 = 645 px, from x
        // 325 to the grid's edge at 970.
        QCOMPARE(g.at(5), QRect(columnWidth + 5, row2, 2 * columnWidth + 5, g.at(5).height()));
        QCOMPARE(g.at(6).topLeft(), QPoint(columnWidth + 5, g.at(5).bottom() + 1));
        // Rows touch without a gap, so the cell over two rows is exactly as high as the two cells
        // beside it together.
        QCOMPARE(g.at(4).height(), g.at(5).height() + g.at(6).height());
        QCOMPARE(g.grid.grid()->height(), g.at(4).bottom() + 1);
    }

    // A view too narrow for the configured columns takes as many as fit:
    // each configured row's cells follow one another in their order and
    // wrap, a separator keeps a row of its own, and the grid is never wider
    // than the view.
    void narrowViewsTakeFewerColumns_data() {
        QTest::addColumn<int>("viewWidth");
        QTest::addColumn<int>("columns");
        // Cell index -> {row, column, column span} on the narrow grid.
        QTest::addColumn<QList<QList<int>>>("places");

        // Two columns need 645 px and three need 970. Field 3 wraps to row 1, the separator takes
        // row 2, and field 5 starts row 3. Field 6 still wants two columns, so it cannot stand
        // beside field 5 and moves to row 4. Field 7 comes from another configured row and starts
        // row 5, although its place would have been free in row 3.
        QTest::newRow("two columns fit")
            << 900 << 2
            << QList<QList<int>>{{0, 0, 1}, {0, 1, 1}, {1, 0, 1}, {2, 0, 2}, {3, 0, 1}, {4, 0, 2}, {5, 0, 1}};
        // 600 px is short of the 645 for two columns. With one column left, the span of field 6 is
        // cut from two to one.
        QTest::newRow("one column") << 600 << 1
                                    << QList<QList<int>>{{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1},
                                                         {4, 0, 1}, {5, 0, 1}, {6, 0, 1}};
        // A single column gives way below its minimum of 320 instead of making the view scroll
        // sideways.
        QTest::newRow("below one column's minimum")
            << 200 << 1
            << QList<QList<int>>{{0, 0, 1}, {1, 0, 1}, {2, 0, 1}, {3, 0, 1}, {4, 0, 1}, {5, 0, 1}, {6, 0, 1}};
    }

    void narrowViewsTakeFewerColumns() {
        QFETCH(int, viewWidth);
        QFETCH(int, columns);
        QFETCH(QList<QList<int>>, places);
        UiTestContext ctx;
        ShownGrid g(threeColumns(), viewWidth, 320);
        QCOMPARE(g.grid.scrollArea()->viewport()->width(), viewWidth);
        QCOMPARE(g.grid.grid()->width(), viewWidth);
        // A maximum of 0 means there is nothing to scroll to, which a hidden bar alone would not
        // prove.
        QCOMPARE(g.grid.scrollArea()->horizontalScrollBar()->maximum(), 0);
        QVERIFY(!g.grid.scrollArea()->horizontalScrollBar()->isVisible());

        // The width may be fractional: (900 - 5) / 2 = 447.5.
        const double column = (viewWidth - 5.0 * (columns - 1)) / columns;
        QList<int> rowTops;
        for (int i = 0; i < places.size(); ++i) {
            const QRect r = g.at(i);
            const int row = places[i][0];
            QCOMPARE(r.x(), qRound(places[i][1] * (column + 5)));
            // Both edges are rounded and the width is their difference, so the last column ends
            // exactly at the view's edge. At 900 px the first column runs from 0 to 448, and the
            // second starts at 453 and is 447 wide.
            QCOMPARE(r.width(), qRound((places[i][1] + places[i][2]) * (column + 5) - 5) - r.x());
            // The first cell of a row records the row's top and later ones must match it. This
            // needs the rows in the table to start at 0 and rise without gaps.
            if (row == rowTops.size())
                rowTops.append(r.y());
            QCOMPARE(r.y(), rowTops[row]);
            QVERIFY(r.height() > 0);
        }
        // Rows follow one another without overlapping.
        for (int r = 1; r < rowTops.size(); ++r)
            QVERIFY(rowTops[r] > rowTops[r - 1]);

        // Wide again: the configured places come back.
        g.grid.resize(1000 + g.grid.scrollArea()->verticalScrollBar()->sizeHint().width(), 500);
        // The new layout may arrive with a later event, hence the retrying check. 1000 px is
        // enough for three columns again, so field 3 returns to the first row.
        QTRY_COMPARE(g.at(2).y(), 0);
        QCOMPARE(g.at(6).x(), g.at(5).x());
    }

    void theGridShowsLabelsValuesAndSectionStrips() {
        UiTestContext ctx;
        ShownGrid g(threeColumns(), 1000, 320, {{1, "Anna"}, {2, "12"}, {3, "1985-03-07"}},
                    {{"konfession", {txt(12, "reformiert")}}});
        const QImage shot = g.grid.grab().toImage();
        keepScreenshot(shot, "member_field_grid.png");
        // The name has a translation, which wins over the cell's own label "VORNAME".
        QCOMPARE(qobject_cast<FieldBuilder*>(g.grid.cellWidgets().at(0))->label(), "Vorname");
        QCOMPARE(qobject_cast<FieldBuilder*>(g.grid.cellWidgets().at(2))->lineEdit()->text(), "07.03.1985");
        auto* title = qobject_cast<QLabel*>(g.grid.cellWidgets().at(3));
        QVERIFY(title);
        // A separator becomes a plain QLabel, and its text is the field's own label.
        QCOMPARE(title->text(), "ABSCHNITT");
        // The title's strip is set off from the page around it.
        const QRect strip = g.at(3);
        const QPoint inside(strip.left() + 4, strip.center().y());
        // Three pixels left of column 1 lies within the 5 px gap between columns, where no cell
        // paints.
        const QPoint page(g.at(1).left() - 3, g.at(1).center().y());
        QVERIFY(shot.pixelColor(inside) != shot.pixelColor(page));
    }

    void rowsAreAsHighAsTheirTallestCellAndSpansBelowOneCountAsOne() {
        UiTestContext ctx;
        // Spans of 0 and -1 take one cell; a text and a combo share row 0.
        ShownGrid g({cell(1, "a", "text", 0, 0, 0, 0), cell(2, "b", "combo", 0, 1, -1, -1),
                     cell(3, "c", "text", 1, 0)},
                    505, 100);
        // 505 px hold two columns of 250 and one gap of 5.
        QCOMPARE(g.grid.metrics().columnCount, 2);
        QCOMPARE(g.grid.metrics().rowCount, 2);
        QCOMPARE(g.at(0).width(), 250);
        QCOMPARE(g.at(1), QRect(255, 0, 250, g.at(0).height()));
        const QList<QWidget*> cells = g.grid.cellWidgets();
        // Both cells of the row are stretched to the larger of their two size hints, whichever
        // kind of field needs more.
        QCOMPARE(g.at(0).height(), std::max(cells[0]->sizeHint().height(), cells[1]->sizeHint().height()));
        QCOMPARE(g.at(2).y(), g.at(0).height());
    }

    void noCellsGiveOneEmptyColumnAtTheMinimum() {
        UiTestContext ctx;
        // The view is narrower than the minimum. Unlike a narrow grid with cells, the empty one
        // keeps its 220 px and does not shrink to 150.
        ShownGrid g({}, 150, 220);
        QCOMPARE(g.grid.metrics().columnCount, 1);
        QCOMPARE(g.grid.metrics().rowCount, 1);
        QCOMPARE(g.grid.grid()->width(), 220);
        QVERIFY(g.grid.cellWidgets().isEmpty());
    }

    void cellsAreKeptUntilTheirContentOrSurroundingsChange() {
        UiTestContext ctx;
        const FieldValueMap values{{1, "Anna"}, {2, "12"}};
        const TxtMap txts{{"konfession", {txt(12, "reformiert")}}};
        ShownGrid g(threeColumns(), 1000, 320, values, txts);
        // QPointers become null when a widget is deleted, so a new widget at a reused address does
        // not pass for the old one.
        QList<QPointer<QWidget>> first;
        for (QWidget* w : g.grid.cellWidgets())
            first.append(w);

        // True when the grid still holds the widgets recorded in first, in the same order. It
        // indexes first by the grid's cells, so first must be at least as long as that list.
        auto same = [&] {
            const QList<QWidget*> now = g.grid.cellWidgets();
            for (int i = 0; i < now.size(); ++i) {
                if (!first[i] || first[i] != now[i])
                    return false;
            }
            return now.size() == first.size();
        };
        // Equal copies, other selection lists, a resize: the very same widgets.
        g.grid.setFields(QList<ResolvedViewFieldModel>(threeColumns()), FieldValueMap(values), {}, 320);
        g.grid.resize(1400, 600);
        QVERIFY(same());
        // The viewport is measured because the resize did not add the scroll bar's width. A
        // viewport of 1380, for example, would give 1370 / 3 + 5, rounded to 462.
        QCOMPARE(g.at(1).x(), qRound((g.grid.scrollArea()->viewport()->width() - 10) / 3.0 + 5));

        // Other values show in the same cells: text, and a combo's choice
        // (an unknown id chooses nothing).
        g.grid.setFields(threeColumns(), FieldValueMap{{1, "Berta"}, {2, "99"}, {3, "2001-12-24"}}, txts,
                         320);
        QVERIFY(same());
        QCOMPARE(qobject_cast<FieldBuilder*>(g.grid.cellWidgets().at(0))->lineEdit()->text(), "Berta");
        QCOMPARE(qobject_cast<FieldBuilder*>(g.grid.cellWidgets().at(2))->lineEdit()->text(), "24.12.2001");
        // The earlier choice must be cleared; a combo left on "reformiert" would show a value the
        // record no longer has.
        QCOMPARE(qobject_cast<FieldBuilder*>(g.grid.cellWidgets().at(1))->comboBox()->currentIndex(), -1);
        g.grid.setFields(threeColumns(), values, txts, 320);
        QVERIFY(same());
        QCOMPARE(qobject_cast<FieldBuilder*>(g.grid.cellWidgets().at(1))->comboBox()->currentText(),
                 "reformiert");

        // Other cells rebuild them.
        QList<ResolvedViewFieldModel> fewer = threeColumns();
        // One cell fewer is a change of content, so the cells that remain are rebuilt too.
        fewer.removeLast();
        g.grid.setFields(fewer, values, txts, 320);
        QVERIFY(!same());
        QCOMPARE(g.grid.cellWidgets().size(), fewer.size());
        // Brings back the seven cells and the values that the rebuilds below have to carry over.
        g.grid.setFields(threeColumns(), FieldValueMap{{1, "Berta"}, {2, "12"}}, txts, 320);

        // So does a switch of theme, and of language with its labels.
        first.clear();
        for (QWidget* w : g.grid.cellWidgets())
            first.append(w);
        // The grid rebuilds during this call, as the next line checks it without waiting.
        ctx.scopes.scope().read(themeControllerProvider).setDark();
        QVERIFY(!same());
        auto* street = qobject_cast<FieldBuilder*>(g.grid.cellWidgets().at(4));
        QCOMPARE(street->label(), "Strasse");
        ctx.scopes.scope().read(appLocaleProvider).set(AppLanguage::fr);
        // Fetched again because the language switch replaces the cells and the earlier pointer no
        // longer leads to a live widget.
        street = qobject_cast<FieldBuilder*>(g.grid.cellWidgets().at(4));
        QCOMPARE(street->label(), "Rue");
        // The rebuild uses the values and lists of the last setFields, so the choice survives
        // without being passed again.
        QCOMPARE(qobject_cast<FieldBuilder*>(g.grid.cellWidgets().at(1))->comboBox()->currentText(),
                 "reformiert");
    }
};

ORV_TEST_MAIN(TestMemberFields)

} // namespace tst_member_fields

#include "tst_member_fields.moc"
