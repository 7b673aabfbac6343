#include <QHeaderView>
#include <QListView>
#include <QScrollArea>
#include <QScrollBar>
#include <QtTest>

#include "core/time/app_time.h"
#include "modules/key_management/presentation/form/distribution_keys_overview_section.h"
#include "modules/key_management/presentation/form/key_management_page.h"
#include "modules/key_management/presentation/shell/key_management_result_view.h"
#include "modules/key_management/presentation/widgets/key_detail_summary.h"
#include "modules/key_management/presentation/widgets/key_management_drawer.h"
#include "modules/key_management/presentation/widgets/key_summary_overview.h"
#include "shared/controls/data_grid/super_data_grid_model.h"
#include "shared/controls/data_grid/widgets/data_grid_delegate.h"
#include "shared/controls/data_grid/widgets/super_data_grid.h"
#include "support/posted_events.h"
#include "support/sample_life.h"
#include "support/screenshot.h"
#include "support/test_main.h"

using namespace orv;
using namespace orv::test;

// Its own namespace: the tests of an area are compiled together.
namespace tst_grid_column_widths {

namespace {

constexpr int kWait = 20000;
// Room for the sort arrow beside a header's text.
constexpr int kArrow = 14;
// A column wider than its widest value by more than this has room to spare.
constexpr int kSlack = 2;

// How the columns of a grid on screen take their width: which show a
// value cut, which are wider than their widest value and header, and
// whether the grid scrolls sideways although everything would fit.
struct ColumnsSeen {
    QStringList cut;
    QStringList spare;
    int needed = 0; // the width every value and header needs
    int shown = 0;  // the grid's visible width
    bool sideways = false;
};

ColumnsSeen seeColumns(const SuperDataGrid* grid) {
    ColumnsSeen seen;
    const QAbstractItemModel* model = grid->model();
    const QList<GridColumn>& columns = grid->gridModel()->columns();
    QFont headerFont = grid->horizontalHeader()->font();
    headerFont.setWeight(QFont::Weight(grid->options().header.weight));
    const int padding = 2 * DataGridDelegate::kPadding;
    for (int c = 0; c < columns.size(); ++c) {
        const GridColumn& column = columns[c];
        const int width = grid->columnWidth(c);
        if (column.look != GridCellLook::text && column.look != GridCellLook::badge) {
            seen.needed += width;
            continue;
        }
        int need = QFontMetrics(headerFont).horizontalAdvance(column.header) + padding + kArrow;
        QStringList cutHere;
        for (int r = 0; r < model->rowCount(); ++r) {
            const QModelIndex index = model->index(r, c);
            const QString text = index.data(Qt::DisplayRole).toString();
            QFont font = grid->font();
            const QVariant weight = index.data(SuperDataGridModel::WeightRole);
            if (weight.isValid() && column.look == GridCellLook::text)
                font.setWeight(QFont::Weight(weight.toInt()));
            const QFontMetrics metrics(font);
            // As the cell paints it: a text in the cell's inner width, a
            // badge's text inside its badge.
            int room = width - padding;
            int extra = 0;
            if (column.look == GridCellLook::badge) {
                extra = DataGridDelegate::badgeExtra(column.badge.dot);
                room = std::min(room, metrics.horizontalAdvance(text) + extra + 1) - extra;
            }
            need = std::max(need, metrics.horizontalAdvance(text) + extra + padding + 1);
            if (metrics.elidedText(text, Qt::ElideRight, room) != text)
                cutHere << text;
        }
        seen.needed += need;
        if (!cutHere.isEmpty())
            seen.cut << QStringLiteral("%1 (%2 px: %3)").arg(column.header).arg(width).arg(cutHere.first());
        else if (width > need + kSlack)
            seen.spare << QStringLiteral("%1 (%2 px, needs %3)").arg(column.header).arg(width).arg(need);
    }
    seen.shown = grid->viewport()->width();
    seen.sideways = grid->horizontalScrollBar()->maximum() > 0;
    return seen;
}

// The sample program with the key-management tab open, its key sets loaded.
struct KeyTab {
    SampleLife f{AppTime::dateTime(2026, 12, 16, 10, 0)};
    KeyManagementDrawer* drawer = nullptr;

    bool open() {
        MainShell* shell = f.signIn(true);
        if (!shell)
            return false;
        for (NavigationDestination* d : shell->navigation()->destinations())
            if (d->text() == QStringLiteral("Schlüssel"))
                QTest::mouseClick(d, Qt::LeftButton);
        return QTest::qWaitFor(
            [&] { return (drawer = f.onScreen<KeyManagementDrawer>()) && drawer->model().rowCount() > 0; },
            kWait);
    }

    KeyManagementPage* page() { return f.onScreen<KeyManagementPage>(); }

    // Picks the key set with the most distributions.
    bool pickBusiestSet() {
        int row = -1;
        for (int i = 0; i < drawer->model().rows().size(); ++i)
            if (row < 0 || drawer->model().rows()[i].total > drawer->model().rows()[row].total)
                row = i;
        if (row < 0)
            return false;
        const QModelIndex tile = drawer->model().index(row);
        drawer->list()->scrollTo(tile);
        QTest::mouseClick(drawer->list()->viewport(), Qt::LeftButton, {},
                          drawer->list()->visualRect(tile).topLeft() + QPoint(20, 10));
        return QTest::qWaitFor(
            [&] {
                return page() && page()->detail() && page()->detail()->isVisible() &&
                       page()->detail()->history();
            },
            kWait);
    }

    // Opens the newest distribution of the picked set in the form.
    bool openDistribution() {
        KeyManagementResultView* results = nullptr;
        if (!QTest::qWaitFor(
                [&] {
                    return (results = f.onScreen<KeyManagementResultView>()) &&
                           results->model().rowCount() > 0;
                },
                kWait))
            return false;
        const QModelIndex card = results->model().index(0);
        QTest::mouseClick(results->list()->viewport(), Qt::LeftButton, {},
                          results->list()->visualRect(card).topLeft() + QPoint(20, 10));
        return QTest::qWaitFor(
            [&] {
                return page() && page()->currentView() == page()->form() && page()->overview() &&
                       page()->overview()->table() && page()->overview()->table()->isVisible();
            },
            kWait);
    }
};

} // namespace

class TestGridColumnWidths : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { QVERIFY(AppTime::initialize()); }

    // The key-management grids in the window as it opens (1280 × 820),
    // with the sample parish: a column shows its values whole while any
    // other column has room to spare, and the grid scrolls sideways only
    // when its values and headers need more than its width.
    void noValueIsCutWhileAColumnHasRoom_data() {
        QTest::addColumn<QString>("view");
        QTest::newRow("key summary") << "summary";
        QTest::newRow("history of a key set") << "history";
        QTest::newRow("keys of a person") << "person";
    }
    void noValueIsCutWhileAColumnHasRoom() {
        QFETCH(QString, view);
        KeyTab tab;
        QVERIFY(tab.open());
        SuperDataGrid* grid = nullptr;
        if (view == "summary") {
            QTRY_VERIFY_WITH_TIMEOUT(tab.page() && tab.page()->summary() &&
                                         tab.page()->summary()->isVisible() &&
                                         tab.page()->summary()->grid()->model()->rowCount() > 0,
                                     kWait);
            grid = tab.page()->summary()->grid();
        } else {
            QVERIFY(tab.pickBusiestSet());
            if (view == "history") {
                grid = tab.page()->detail()->history()->grid();
            } else {
                QVERIFY(tab.openDistribution());
                QTRY_VERIFY_WITH_TIMEOUT(tab.page()->overview()->table()->grid()->model()->rowCount() > 0,
                                         kWait);
                grid = tab.page()->overview()->table()->grid();
                tab.page()->form()->ensureWidgetVisible(grid);
            }
        }
        QVERIFY(grid->isVisible());
        QVERIFY(postedEventsRan()); // the page's last layout, a posted request
        keepScreenshot(tab.f.app.window.grab().toImage(), QStringLiteral("grid-%1.png").arg(view));
        const ColumnsSeen seen = seeColumns(grid);
        QVERIFY2(seen.cut.isEmpty() || seen.spare.isEmpty(),
                 qPrintable(QStringLiteral("cut: %1; room to spare: %2")
                                .arg(seen.cut.join(", "), seen.spare.join(", "))));
        QVERIFY2(!seen.sideways || seen.needed > seen.shown,
                 qPrintable(QStringLiteral("scrolls sideways: %1 px needed, %2 px wide")
                                .arg(seen.needed)
                                .arg(seen.shown)));
    }
};

ORV_TEST_MAIN(TestGridColumnWidths)

} // namespace tst_grid_column_widths

#include "tst_grid_column_widths.moc"
