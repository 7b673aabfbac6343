/*
 * Checks the arithmetic and the row bookkeeping behind a data grid without showing a widget. Two
 * table-driven tests pass plain values to dataGridColumnWidths and dataGridHeight and compare the
 * numbers that come back. The others build a fresh Fixture and drive its model through setRows,
 * replaceRow and cycleSort. They keep two numberings apart: the source row is the position in the
 * list given to setRows, the shown row depends on the current sort.
 */
#include <QSignalSpy>
#include <QTest>

#include "shared/controls/data_grid/data_grid_metrics.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_data_grid_model {

namespace {

GridColumn column(const QString& name, GridColumnType type, GridColumnSizing sizing = GridColumnSizing::fill,
                  int width = 80) {
    return {.name = name, .header = name, .type = type, .sizing = sizing, .width = width};
}

// The cell order matters: cellTexts writes to cells[1] and means "n". The id is stored as a double
// because cellTexts reads it back with std::get<double>.
GridRow row(int id, GridValue number, const QString& text) {
    return {.cells = {{.column = QStringLiteral("_id"), .value = double(id)},
                      {.column = QStringLiteral("n"), .value = std::move(number)},
                      {.column = QStringLiteral("t"), .value = text}}};
}

// Source rows 0..3: numbers 10, 2, (text) and 33; texts with capitals and an accent.
std::vector<GridRow> sampleRows() {
    return {row(100, 10.0, QStringLiteral("b")), row(101, 2.0, QStringLiteral("B")),
            row(102, QStringLiteral("n/a"), QStringLiteral("\u00e9")), row(103, 33.0, QStringLiteral("a"))};
}

// Per column: its header's width and its widest cell's.
using Fits = QList<QPair<int, int>>;

// Indexed by shown row, holding source rows: {2, 1, 0, 3} means that source row 2 is on top.
QList<int> shownSourceRows(const SuperDataGridModel& model) {
    QList<int> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << model.index(r, 0).data(SuperDataGridModel::SourceRowRole).toInt();
    return rows;
}

struct Fixture {
    SuperDataGridModel model;
    Fixture() {
        model.setColumns({column(QStringLiteral("n"), GridColumnType::number),
                          column(QStringLiteral("t"), GridColumnType::text)});
        model.setRows(sampleRows());
    }
};

} // namespace

class TestDataGridModel : public QObject {
    Q_OBJECT

private slots:
    void columnWidths_data();
    void columnWidths();
    void heights_data();
    void heights();
    void cellTexts();
    void sortSteps_data();
    void sortSteps();
    void newRowsRestoreSourceOrder();
    void stripesFollowTheirSourceRows();
    void replacingARowSignalsThatRowOnly();
    void selectionFollowsItsRowThroughASort();
};

// The fits stand in column order, and {0, 0} leaves just the declared widths to count. For a
// content column the declared width is the minimum.
void TestDataGridModel::columnWidths_data() {
    QTest::addColumn<QList<GridColumn>>("columns");
    QTest::addColumn<int>("available");
    QTest::addColumn<Fits>("fits");
    QTest::addColumn<QList<int>>("widths");
    const auto fixed = [](int w, GridCellLook look = GridCellLook::text) {
        GridColumn c = column(QStringLiteral("f"), GridColumnType::text, GridColumnSizing::fixed, w);
        c.look = look;
        return c;
    };
    const auto fill = column(QStringLiteral("x"), GridColumnType::text, GridColumnSizing::fill);
    const auto content = [](int min) {
        return column(QStringLiteral("c"), GridColumnType::text, GridColumnSizing::content, min);
    };
    QTest::newRow("fill takes the rest") << QList<GridColumn>{fixed(80), fill, fixed(150)} << 600
                                         << Fits{{0, 0}, {0, 0}, {0, 0}} << QList<int>{80, 370, 150};
    // 400 - 99 leaves 301 for two columns: 150 each and one pixel over, which must not get lost.
    QTest::newRow("fills share, the first takes the odd pixel")
        << QList<GridColumn>{fill, fixed(99), fill} << 400 << Fits{{0, 0}, {0, 0}, {0, 0}}
        << QList<int>{151, 99, 150};
    QTest::newRow("content wider than its minimum")
        << QList<GridColumn>{content(60), fill} << 500 << Fits{{40, 140}, {0, 0}} << QList<int>{140, 360};
    QTest::newRow("content narrower than its minimum")
        << QList<GridColumn>{content(60), fill} << 500 << Fits{{10, 20}, {0, 0}} << QList<int>{60, 440};
    // The values need 300 + 100 = 400, and the spare 100 is split evenly on top. Giving both
    // columns 250 would cut the value of 300.
    QTest::newRow("fills share what their values leave")
        << QList<GridColumn>{fill, fill} << 500 << Fits{{50, 300}, {50, 100}} << QList<int>{350, 150};
    // The wishes add up to 130 + 200 + 110 = 440, which is 40 too many. The fixed columns can
    // spare 130 - 90 = 40 and 110 - 84 = 26; they give up 25 and 15, roughly in that proportion.
    QTest::newRow("fixed columns give up what their values do not need")
        << QList<GridColumn>{fixed(130), fill, fixed(110)} << 400 << Fits{{60, 90}, {60, 200}, {60, 84}}
        << QList<int>{105, 200, 95};
    // The fixed column shrinks from 64 to the 50 it needs, but 50 + 280 + 110 = 440 still exceeds
    // 300 and is accepted.
    QTest::newRow("short of room, the values stay whole and the grid scrolls")
        << QList<GridColumn>{fixed(64), fill, fill} << 300 << Fits{{50, 50}, {80, 280}, {60, 110}}
        << QList<int>{50, 280, 110};
    // The value of 900 is held to 320 while 200 stays whole. The sum of 520 may exceed 500; the
    // cap does not shrink further.
    QTest::newRow("short of room, a long value is cut at the cap")
        << QList<GridColumn>{fill, fill} << 500 << Fits{{60, 900}, {60, 200}} << QList<int>{320, 200};
    // With the long value at 320 the columns take 520 of 600. The other 80 go to the first column
    // alone, as the second already shows its value in full.
    QTest::newRow("a long value takes the room the others leave")
        << QList<GridColumn>{fill, fill} << 600 << Fits{{60, 900}, {60, 200}} << QList<int>{400, 200};
    // The header measures 80, yet the column stays at 40. A fixed text column would grow, as the
    // next case shows: 30 becomes 60.
    QTest::newRow("tick boxes keep their width") << QList<GridColumn>{fixed(40, GridCellLook::tickBox), fill}
                                                 << 400 << Fits{{80, 0}, {60, 300}} << QList<int>{40, 360};
    QTest::newRow("a header wider than the values")
        << QList<GridColumn>{fixed(30), fill} << 400 << Fits{{60, 40}, {70, 100}} << QList<int>{60, 340};
}

void TestDataGridModel::columnWidths() {
    QFETCH(QList<GridColumn>, columns);
    QFETCH(int, available);
    QFETCH(Fits, fits);
    QFETCH(QList<int>, widths);
    QList<GridColumnFit> measured;
    for (const auto& [header, content] : fits)
        measured.append({header, content});
    QCOMPARE(dataGridColumnWidths(columns, available, measured), widths);
}

void TestDataGridModel::heights_data() {
    QTest::addColumn<GridHeightMode>("mode");
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height"); // -1: the layout decides
    QTest::newRow("ten-row cap, 25 rows") << GridHeightMode::headerPlusRows << 25 << 354;
    QTest::newRow("ten-row cap, 3 rows") << GridHeightMode::headerPlusRows << 3 << 130;
    QTest::newRow("all rows") << GridHeightMode::allRows << 25 << 34 + 25 * 32;
    QTest::newRow("fixed") << GridHeightMode::fixed << 25 << 300;
    QTest::newRow("fill") << GridHeightMode::fill << 25 << -1;
}

void TestDataGridModel::heights() {
    QFETCH(GridHeightMode, mode);
    QFETCH(int, rows);
    QFETCH(int, height);
    // Cap and fixed height are set for all modes, so a mode that must ignore them is tested
    // against them: allRows gives 834 for 25 rows despite the cap of ten.
    const GridOptions options{
        .rowHeight = 32, .headerHeight = 34, .heightMode = mode, .fixedHeight = 300, .maxRows = 10};
    QCOMPARE(dataGridHeight(options, rows).value_or(-1), height);
}

void TestDataGridModel::cellTexts() {
    Fixture f;
    // Text in a number column shows empty; the hidden "_id" cell has no column.
    QCOMPARE(f.model.index(0, 0).data().toString(),
             QLocale().toString(10.0, 'g', QLocale::FloatingPointShortest));
    QCOMPARE(f.model.index(2, 0).data().toString(), QString());
    QCOMPARE(f.model.columnCount(), 2);
    QCOMPARE(std::get<double>(f.model.sourceRowData(2).cell(QStringLiteral("_id"))->value), 102.0);
    // A cell's own text wins over its value.
    GridRow own = row(104, 5.0, QStringLiteral("x"));
    own.cells[1].text = QStringLiteral("fünf");
    f.model.replaceRow(1, own);
    QCOMPARE(f.model.index(1, 0).data().toString(), QStringLiteral("fünf"));
    // Numbers of a grid are running numbers, years and hours: never grouped
    // in thousands, whatever the system's locale would do.
    struct DefaultLocale {
        // A default-constructed QLocale copies the default in force, so this object must exist
        // before setDefault is called. Its destructor restores that locale even when a QCOMPARE
        // returns early, which keeps later tests unaffected.
        QLocale before;
        ~DefaultLocale() { QLocale::setDefault(before); }
    } restore;
    QLocale::setDefault(QLocale(QLocale::English, QLocale::UnitedStates));
    f.model.replaceRow(1, row(104, 7662.0, QStringLiteral("x")));
    QCOMPARE(f.model.index(1, 0).data().toString(), QStringLiteral("7662"));
}

void TestDataGridModel::sortSteps_data() {
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("clicks");
    QTest::addColumn<QList<int>>("order");
    // Numbers numerically (2 before 10), the text cell with the empty ones.
    QTest::newRow("numbers ascending") << 0 << 1 << QList<int>{2, 1, 0, 3};
    QTest::newRow("numbers descending") << 0 << 2 << QList<int>{3, 0, 1, 2};
    // The sort has three states, so a third click on the same column drops it.
    QTest::newRow("third click: source order") << 0 << 3 << QList<int>{0, 1, 2, 3};
    // Text by code units: capitals before small letters, accents last.
    QTest::newRow("text ascending") << 1 << 1 << QList<int>{1, 3, 0, 2};
    QTest::newRow("text descending") << 1 << 2 << QList<int>{2, 0, 3, 1};
}

void TestDataGridModel::sortSteps() {
    QFETCH(int, column);
    QFETCH(int, clicks);
    QFETCH(QList<int>, order);
    Fixture f;
    for (int i = 0; i < clicks; ++i)
        f.model.cycleSort(column);
    QCOMPARE(shownSourceRows(f.model), order);
    // shownRow must be the inverse of the shown list: with the order 2, 1, 0, 3, shownRow(2) is 0.
    for (int shown = 0; shown < order.size(); ++shown)
        QCOMPARE(f.model.shownRow(order[shown]), shown);
}

void TestDataGridModel::newRowsRestoreSourceOrder() {
    Fixture f;
    f.model.cycleSort(0);
    // Created after the click, so it counts just the signal that setRows sends when it drops the
    // sort.
    QSignalSpy sortChanged(&f.model, &SuperDataGridModel::sortChanged);
    f.model.setRows(sampleRows());
    QCOMPARE(shownSourceRows(f.model), (QList<int>{0, 1, 2, 3}));
    QCOMPARE(f.model.sortOrder(), GridSortOrder::none);
    QCOMPARE(sortChanged.count(), 1);
    // The next click starts ascending again.
    f.model.cycleSort(0);
    QCOMPARE(f.model.sortOrder(), GridSortOrder::ascending);
}

// The stripe belongs to source rows with an odd index and moves with them in a sort. A row's own
// colour wins, and a row with neither yields an invalid QVariant.
void TestDataGridModel::stripesFollowTheirSourceRows() {
    Fixture f;
    GridOptions options;
    options.alternateBackground = 0xff112233;
    f.model.setOptions(options);
    std::vector<GridRow> rows = sampleRows();
    rows[0].background = 0xffaa0000;
    f.model.setRows(rows);
    // Sorting has to come after setRows, which would put the rows back into source order.
    f.model.cycleSort(0);
    f.model.cycleSort(0); // shown: 3, 0, 1, 2
    const auto background = [&](int shown) {
        return f.model.index(shown, 1).data(SuperDataGridModel::BackgroundRole);
    };
    QCOMPARE(background(0).value<Argb>(), Argb(0xff112233)); // source 3
    QCOMPARE(background(1).value<Argb>(), Argb(0xffaa0000)); // source 0, its own colour
    QCOMPARE(background(2).value<Argb>(), Argb(0xff112233)); // source 1
    QVERIFY(!background(3).isValid());                       // source 2
}

// The new number 1 would belong above 2 and 10 in the ascending order, yet the row stays at shown
// row 3: replaceRow does not sort again. One dataChanged spanning both columns is therefore enough
// for a view.
void TestDataGridModel::replacingARowSignalsThatRowOnly() {
    Fixture f;
    f.model.cycleSort(0); // source 3 is shown last
    QSignalSpy changed(&f.model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&f.model, &QAbstractItemModel::modelReset);
    QSignalSpy layout(&f.model, &QAbstractItemModel::layoutChanged);
    f.model.replaceRow(3, row(103, 1.0, QStringLiteral("neu")));
    QCOMPARE(changed.count(), 1);
    QCOMPARE(changed[0][0].value<QModelIndex>(), f.model.index(3, 0));
    QCOMPARE(changed[0][1].value<QModelIndex>(), f.model.index(3, 1));
    QCOMPARE(reset.count() + layout.count(), 0);
    QCOMPARE(f.model.index(3, 1).data().toString(), QStringLiteral("neu"));
}

void TestDataGridModel::selectionFollowsItsRowThroughASort() {
    Fixture f;
    // A persistent index stays right after a sort if the model updates it while reordering. Two
    // clicks give the order 3, 0, 1, 2, so this index has to move from row 1 to row 2.
    const QPersistentModelIndex selected = f.model.index(1, 1); // source 1 (number 2)
    f.model.cycleSort(0);
    f.model.cycleSort(0);
    QCOMPARE(selected.row(), f.model.shownRow(1));
    QCOMPARE(selected.data(SuperDataGridModel::SourceRowRole).toInt(), 1);
}

ORV_TEST_GUILESS_MAIN(TestDataGridModel)

} // namespace tst_data_grid_model

#include "tst_data_grid_model.moc"
