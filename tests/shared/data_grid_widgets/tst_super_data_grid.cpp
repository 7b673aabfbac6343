/*
 * Drives a visible SuperDataGrid with simulated mouse clicks and checks what it reports, sorts,
 * selects and paints. Each test builds its own Grid, which sets options, columns and rows, shows
 * the widget and waits until it is exposed, so that clicks meet a finished layout. Clicks go to
 * the viewport of the grid or of its header, and the results come back through signal spies, the
 * model and the widget's geometry. Expected rows are given as source rows, since the shown order
 * changes with header clicks.
 */
#include <QHeaderView>
#include <QSignalSpy>
#include <QTest>

#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "support/test_main.h"

using namespace orv;

// QSignalSpy keeps signal arguments as QVariant, and value<GridTap>() needs the type declared. The
// macro specialises a Qt template, so it has to stand outside the namespaces.
Q_DECLARE_METATYPE(orv::GridTap)

// Its own namespace: the tests of an area are compiled together.
namespace tst_super_data_grid {

namespace {

const QString kNumber = QStringLiteral("number");
const QString kText = QStringLiteral("text");
const QString kDone = QStringLiteral("done");

// Numbers 10, 2, 33, 7 in source order; shown descending: 33, 10, 7, 2.
std::vector<GridRow> rows(int count = 4) {
    // The numbers repeat after four rows, and even source rows are ticked. The tick box tests
    // depend on that: source row 0 is ticked and source row 1 is not.
    const double numbers[] = {10, 2, 33, 7};
    std::vector<GridRow> out;
    for (int i = 0; i < count; ++i)
        out.push_back({.cells = {{.column = kNumber, .value = numbers[i % 4]},
                                 {.column = kText, .value = QStringLiteral("Zeile %1").arg(i)},
                                 {.column = kDone, .value = i % 2 == 0}}});
    return out;
}

struct Grid {
    SuperDataGrid grid;
    explicit Grid(GridOptions options = {}, int rowCount = 4) {
        grid.setOptions(options);
        grid.setColumns({{.name = kNumber,
                          .type = GridColumnType::number,
                          .sizing = GridColumnSizing::fixed,
                          .width = 80},
                         {.name = kText, .header = QStringLiteral("Text")},
                         {.name = kDone,
                          .type = GridColumnType::flag,
                          .sizing = GridColumnSizing::fixed,
                          .width = 150,
                          .look = GridCellLook::tickBox}});
        grid.setRows(rows(rowCount));
        // A height above 100 is kept, so the 354 and 130 pixels that the row cap produces survive
        // this call; otherwise the grid becomes 400 high. The width of 600 is what the column
        // tests calculate with.
        grid.resize(600, grid.height() > 100 ? grid.height() : 400);
        grid.show();
        QVERIFY(QTest::qWaitForWindowExposed(&grid));
    }

    // The point is in viewport coordinates, so it has to be sent to the viewport and not to the
    // grid itself, whose origin lies above the header.
    QPoint cell(int shownRow, int column) const {
        return grid.visualRect(grid.model()->index(shownRow, column)).center();
    }
    void clickHeader(int section, Qt::MouseButton button = Qt::LeftButton) {
        QHeaderView* header = grid.horizontalHeader();
        const QPoint at(header->sectionViewportPosition(section) + header->sectionSize(section) / 2,
                        header->height() / 2);
        QTest::mouseClick(header->viewport(), button, {}, at);
    }
    QList<int> shownSourceRows() const {
        QList<int> out;
        for (int r = 0; r < grid.model()->rowCount(); ++r)
            out << grid.gridModel()->sourceRow(r);
        return out;
    }
};

} // namespace

class TestSuperDataGrid : public QObject {
    Q_OBJECT

private slots:
    void fillColumnTakesTheRest();
    void headerClicksSortInThreeSteps();
    void clicksReportRowsCountingTheHeader();
    void tickBoxClicks_data();
    void tickBoxClicks();
    void heightFollowsTheRowCap_data();
    void heightFollowsTheRowCap();
    void aClickNeverClearsTheSelection();
    void paintsItsRows();
};

void TestSuperDataGrid::fillColumnTakesTheRest() {
    Grid g;
    QCOMPARE(g.grid.viewport()->width(), 600);
    QCOMPARE(g.grid.horizontalHeader()->sectionSize(0), 80);
    // 600 - 80 - 150 = 370. After the resize to 700 the same sum gives 470, and QTRY_COMPARE
    // allows the new width to arrive with a later event.
    QCOMPARE(g.grid.horizontalHeader()->sectionSize(1), 370);
    QCOMPARE(g.grid.horizontalHeader()->sectionSize(2), 150);
    g.grid.resize(700, 400);
    QTRY_COMPARE(g.grid.horizontalHeader()->sectionSize(1), 470);
}

void TestSuperDataGrid::headerClicksSortInThreeSteps() {
    Grid g;
    g.clickHeader(0);
    // Ascending numbers are 2, 7, 10, 33, which are source rows 1, 3, 0, 2.
    QCOMPARE(g.shownSourceRows(), (QList<int>{1, 3, 0, 2}));
    g.clickHeader(0);
    QCOMPARE(g.shownSourceRows(), (QList<int>{2, 0, 3, 1}));
    g.clickHeader(0);
    QCOMPARE(g.shownSourceRows(), (QList<int>{0, 1, 2, 3}));
    // New rows undo a sort as well.
    g.clickHeader(0);
    g.grid.setRows(rows());
    QCOMPARE(g.shownSourceRows(), (QList<int>{0, 1, 2, 3}));
}

// A tap's rowIndex is 0 for the header and the shown row plus one for data. In descending order
// shown row 1 is source row 0 and reports 2, and shown row 3 is source row 1 and reports 4. The
// header has no source row and reports -1.
void TestSuperDataGrid::clicksReportRowsCountingTheHeader() {
    Grid g;
    QSignalSpy tapped(&g.grid, &SuperDataGrid::tapped);
    QSignalSpy secondary(&g.grid, &SuperDataGrid::secondaryTapped);
    g.clickHeader(0);
    g.clickHeader(0); // descending: sources 2, 0, 3, 1
    QCOMPARE(tapped.count(), 2);
    QCOMPARE(tapped.last()[0].value<GridTap>().rowIndex, 0);
    QCOMPARE(tapped.last()[0].value<GridTap>().column, kNumber);

    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, g.cell(1, 1));
    QCOMPARE(tapped.count(), 3);
    const GridTap row = tapped.last()[0].value<GridTap>();
    QCOMPARE(row.rowIndex, 2);
    QCOMPARE(row.sourceRow, 0);
    QCOMPARE(row.column, kText);

    QTest::mouseClick(g.grid.viewport(), Qt::RightButton, {}, g.cell(3, 0));
    QCOMPARE(secondary.count(), 1);
    const GridTap right = secondary.last()[0].value<GridTap>();
    QCOMPARE(right.rowIndex, 4);
    QCOMPARE(right.sourceRow, 1);
    QCOMPARE(right.globalPos, g.grid.viewport()->mapToGlobal(g.cell(3, 0)));

    g.clickHeader(1, Qt::RightButton);
    QCOMPARE(secondary.count(), 2);
    QCOMPARE(secondary.last()[0].value<GridTap>().rowIndex, 0);
    QCOMPARE(secondary.last()[0].value<GridTap>().sourceRow, -1);
    QCOMPARE(secondary.last()[0].value<GridTap>().column, kText);
    // A right click on the header does not sort.
    QCOMPARE(g.grid.gridModel()->sortColumn(), 0);
}

void TestSuperDataGrid::tickBoxClicks_data() {
    QTest::addColumn<bool>("editable");
    QTest::newRow("editable") << true;
    QTest::newRow("read only") << false;
}

void TestSuperDataGrid::tickBoxClicks() {
    QFETCH(bool, editable);
    Grid g({.editableTickBoxes = editable});
    // This puts source row 1, which is unticked, on top. The toggle must then report 1 and not the
    // shown row 0, which an unsorted grid could not tell apart.
    g.clickHeader(0); // ascending: sources 1, 3, 0, 2
    QSignalSpy toggled(&g.grid, &SuperDataGrid::tickBoxToggled);
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, g.cell(0, 2));
    const QModelIndex cell = g.grid.model()->index(0, 2);
    if (!editable) {
        QCOMPARE(toggled.count(), 0);
        QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
        return;
    }
    QCOMPARE(toggled.count(), 1);
    QCOMPARE(toggled[0][0].toInt(), 1);
    QCOMPARE(toggled[0][1].toString(), kDone);
    QCOMPARE(toggled[0][2].toBool(), true);
    // The model already holds the new state although the test has set no new rows, and so the
    // second click reports false.
    QCOMPARE(cell.data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, g.cell(0, 2));
    QCOMPARE(toggled.last()[2].toBool(), false);
}

void TestSuperDataGrid::heightFollowsTheRowCap_data() {
    QTest::addColumn<int>("rows");
    QTest::addColumn<int>("height");
    // 34 for the header plus 10 * 32 for the capped rows is 354; three rows stay below the cap and
    // give 34 + 3 * 32 = 130.
    QTest::newRow("25 rows") << 25 << 354;
    QTest::newRow("3 rows") << 3 << 130;
}

void TestSuperDataGrid::heightFollowsTheRowCap() {
    QFETCH(int, rows);
    QFETCH(int, height);
    Grid g({.rowHeight = 32, .headerHeight = 34, .heightMode = GridHeightMode::headerPlusRows, .maxRows = 10},
           rows);
    QCOMPARE(g.grid.height(), height);
    QCOMPARE(g.grid.horizontalHeader()->height(), 34);
    QCOMPARE(g.grid.rowHeight(0), 32);
}

void TestSuperDataGrid::aClickNeverClearsTheSelection() {
    Grid g({.selection = GridSelection::single, .selectionBoxColumn = true});
    QSignalSpy changed(&g.grid, &SuperDataGrid::selectedSourceRowChanged);
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, g.cell(2, 1));
    QCOMPARE(g.grid.selectedSourceRow(), 2);
    QCOMPARE(changed.count(), 1);
    // In Qt's item views a Ctrl click normally deselects a selected row, and a plain click on
    // empty space clears the selection. Neither may happen here, so source row 2 has to remain
    // selected after both clicks.
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, Qt::ControlModifier, g.cell(2, 1));
    QTest::mouseClick(g.grid.viewport(), Qt::LeftButton, {}, QPoint(10, g.grid.viewport()->height() - 5));
    QCOMPARE(g.grid.selectedSourceRow(), 2);
    // The selection stays with its row through a sort.
    g.clickHeader(0);
    // Source row 2 holds 33, the largest number, so the second click brings it to the top. The
    // selection has to move from shown row 2 to 0 while the source row stays the same.
    g.clickHeader(0);
    QCOMPARE(g.grid.selectedSourceRow(), 2);
    QVERIFY(g.grid.selectionModel()->isRowSelected(0, {}));
}

void TestSuperDataGrid::paintsItsRows() {
    Grid g;
    const QImage image = g.grid.grab().toImage();
    // The tick box of a ticked row differs from that of an unticked one.
    const QRect ticked =
        g.grid.visualRect(g.grid.model()->index(0, 2)).translated(0, g.grid.horizontalHeader()->height());
    const QRect unticked =
        g.grid.visualRect(g.grid.model()->index(1, 2)).translated(0, g.grid.horizontalHeader()->height());
    QVERIFY(image.copy(ticked) != image.copy(unticked));
}

ORV_TEST_MAIN(TestSuperDataGrid)

} // namespace tst_super_data_grid

#include "tst_super_data_grid.moc"
