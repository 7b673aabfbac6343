/*
 * Checks the dashboard's card list, column layout and drag logic without building a widget.
 * SuperDashboardController holds the cards and emits changed, SuperDashboardDrag turns hover
 * positions into one move request, and free functions split the cards into columns and work out
 * scroll offsets. The drop test runs the whole path: start, hover, drop, then moveCard with the
 * request's column and row, after which both columns are compared. Each test creates the
 * controller or drag it needs, so no state passes from one to the next. The table-driven tests get
 * their rows from the function of the same name ending in _data.
 */
#include <QSignalSpy>
#include <QtTest>

#include "shared/controls/dashboard/super_dashboard_controller.h"
#include "shared/controls/dashboard/super_dashboard_drag.h"
#include "shared/controls/dashboard/super_dashboard_layout.h"
#include "support/test_main.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_super_dashboard {

namespace {

// The last member, the body builder, stays empty, as nothing here creates widgets. The row matters
// where a list goes straight to the layout; setCards numbers rows anew.
SuperDashboardModel card(const QString& id, int column, int row = 0, bool visible = true) {
    return SuperDashboardModel{id, QStringLiteral("Card ") + id, column, row, visible, {}};
}

// "A,B,C" for the ids of one column, in row order; checks the rows are dense.
QString columnOrder(const SuperDashboardCards& cards, int column) {
    // Walks the list in its own order, so the check passes only if the rows of a column rise in
    // that same order, starting at 0.
    QStringList ids;
    for (const SuperDashboardModel& c : cards) {
        if (c.column != column)
            continue;
        // ids.size() is the row the next card must have. With rows 0 and 2 the result is "row 2 at
        // position 1", so the caller's QCOMPARE fails and prints the offending row.
        if (c.row != ids.size())
            return QStringLiteral("row %1 at position %2").arg(c.row).arg(ids.size());
        ids << c.id;
    }
    return ids.join(QLatin1Char(','));
}

// List order across both columns, whatever the column or row says; columnOrder is the helper that
// checks rows.
QString ids(const SuperDashboardCards& cards) {
    QStringList out;
    for (const SuperDashboardModel& c : cards)
        out << c.id;
    return out.join(QLatin1Char(','));
}

// What the pointer is over in a drop test. The two card values differ in the height handed to
// hoverCard: 49 or 50 out of 100.
enum class Over { rowGap, cardTop, cardBottom, footer };

} // namespace

class TstSuperDashboard : public QObject {
    Q_OBJECT

private:
    // Left column A, B, C, D; right column E, F.
    void fill(SuperDashboardController& controller) {
        // setCards numbers the rows, so A to D get 0 to 3, and E and F get 0 and 1. The expected
        // orders in both move tables start from this.
        controller.setCards(
            {card("A", 0), card("B", 0), card("C", 0), card("D", 0), card("E", 1), card("F", 1)});
    }

private slots:
    void setCardsTakesRowsFromListOrder() {
        SuperDashboardController controller;
        QSignalSpy changed(&controller, &StateHolder::changed);
        // The rows passed in are ignored: X, Y, L and Z bring 5, 9, 7 and 2 but end up with 0 to 3
        // in list order. L is numbered in column 0, the column it is clamped to.
        controller.setCards(
            {card("X", 0, 5), card("R", 3, 4), card("Y", 0, 9), card("L", -2, 7), card("Z", 0, 2)});
        // Five cards make one signal, not one per card.
        QCOMPARE(changed.count(), 1);
        const SuperDashboardCards cards = controller.cards();
        // Numbering the rows does not sort the list: R keeps its place between X and Y although it
        // belongs to the other column.
        QCOMPARE(ids(cards), QStringLiteral("X,R,Y,L,Z"));
        QCOMPARE(columnOrder(cards, 0), QStringLiteral("X,Y,L,Z"));
        QCOMPARE(columnOrder(cards, 1), QStringLiteral("R"));
        QCOMPARE(cards[3].column, 0); // -2 clamped
        QCOMPARE(cards[1].column, 1); // 3 clamped
        QCOMPARE(cards[0].title, QStringLiteral("Card X"));
    }

    // A drag in edit mode, from the target under the pointer to the move the
    // controller makes of it.
    void dropMovesCard_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<Over>("over");
        QTest::addColumn<int>("column");
        // For a gap this is the gap's number, for a card its row, and for a footer the number of
        // cards in that column.
        QTest::addColumn<int>("index");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");

        const Over gap = Over::rowGap, top = Over::cardTop, bottom = Over::cardBottom, footer = Over::footer;
        // Gaps are counted with the dragged card still in place, so gap 3 lies between C and D.
        // Once B is taken out of A, B, C, D, that spot is row 2, which gives A, C, B, D.
        QTest::newRow("B on gap 3") << "B" << gap << 0 << 3 << "A,C,B,D"
                                    << "E,F";
        QTest::newRow("B on gap 1 (its own)") << "B" << gap << 0 << 1 << "A,B,C,D"
                                              << "E,F";
        // Gap 2 is directly below B at row 1. Without B it becomes row 1 again, so the order stays
        // as it was.
        QTest::newRow("B on gap 2 (just below itself)") << "B" << gap << 0 << 2 << "A,B,C,D"
                                                        << "E,F";
        // The lower half of the card at row 2 stands for gap 3 and its upper half for gap 2, hence
        // the different results of this row and the next.
        QTest::newRow("B on lower half of C") << "B" << bottom << 0 << 2 << "A,C,B,D"
                                              << "E,F";
        QTest::newRow("B on upper half of C") << "B" << top << 0 << 2 << "A,B,C,D"
                                              << "E,F";
        QTest::newRow("D on gap 0") << "D" << gap << 0 << 0 << "D,A,B,C"
                                    << "E,F";
        QTest::newRow("A on last gap") << "A" << gap << 0 << 4 << "B,C,D,A"
                                       << "E,F";
        QTest::newRow("C on upper half of A") << "C" << top << 0 << 0 << "C,A,B,D"
                                              << "E,F";
        // Coming from the other column, B leaves no hole in the target's numbering: index 2 is
        // simply the end of E, F.
        QTest::newRow("B on right footer") << "B" << footer << 1 << 2 << "A,C,D"
                                           << "E,F,B";
        QTest::newRow("B on upper half of E") << "B" << top << 1 << 0 << "A,C,D"
                                              << "B,E,F";
        QTest::newRow("B on lower half of E") << "B" << bottom << 1 << 0 << "A,C,D"
                                              << "E,B,F";
        QTest::newRow("F on left footer") << "F" << footer << 0 << 4 << "A,B,C,D,F"
                                          << "E";
    }

    void dropMovesCard() {
        QFETCH(QString, dragged);
        QFETCH(Over, over);
        QFETCH(int, column);
        QFETCH(int, index);
        QFETCH(QString, left);
        QFETCH(QString, right);

        SuperDashboardController controller;
        fill(controller);
        const SuperDashboardCards cards = controller.cards();
        SuperDashboardDrag drag;
        drag.start(dragged, QPoint(10, 10));
        // The pointer passes over another target first; only the last counts.
        drag.hoverRowGap(column == 0 ? 1 : 0, 0);
        switch (over) {
        case Over::rowGap:
            drag.hoverRowGap(column, index);
            break;
        case Over::cardTop:
        case Over::cardBottom: {
            // Looks up the id at this row before anything moves; index must therefore be an
            // existing row of the column.
            const QString target = columnOrder(cards, column).split(QLatin1Char(','))[index];
            // The last two arguments are the pointer's height within the card and the card's full
            // height. 50 of 100 already counts as the lower half, 49 still as the upper. True
            // means the card accepts the drop.
            QVERIFY(drag.hoverCard(column, index, target, over == Over::cardBottom ? 50 : 49, 100));
            break;
        }
        case Over::footer:
            drag.hoverFooter(column, index);
            break;
        }
        // drop hands out the request and ends the drag. A target that leaves the order unchanged,
        // such as B on gap 1, still yields a request, so a move is required in every row of the
        // table.
        const std::optional<SuperDashboardMoveRequest> move = drag.drop();
        QVERIFY(move);
        QCOMPARE(move->cardId, dragged);
        QVERIFY(!drag.isDragging());
        controller.moveCard(move->cardId, move->column, move->row);

        QCOMPARE(columnOrder(controller.cards(), 0), left);
        QCOMPARE(columnOrder(controller.cards(), 1), right);
    }

    void moveCardClampsAndIgnoresUnknownIds_data() {
        QTest::addColumn<QString>("id");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("row");
        QTest::addColumn<QString>("left");
        QTest::addColumn<QString>("right");
        QTest::addColumn<bool>("notifies");

        // Column 7 becomes 1 and row 99 becomes the end of that column, so A lands behind E and F.
        QTest::newRow("column 7, row 99") << "A" << 7 << 99 << "B,C,D"
                                          << "E,F,A" << true;
        QTest::newRow("column -1") << "E" << -1 << 1 << "A,E,B,C,D"
                                   << "F" << true;
        // The end is taken without the moved card itself: A gets row 3 behind B, C and D, and the
        // rows stay dense.
        QTest::newRow("row 99 in own column") << "A" << 0 << 99 << "B,C,D,A"
                                              << "E,F" << true;
        QTest::newRow("row -5") << "D" << 0 << -5 << "D,A,B,C"
                                << "E,F" << true;
        QTest::newRow("right card to the top of the left") << "E" << 0 << 0 << "E,A,B,C,D"
                                                           << "F" << true;
        QTest::newRow("unknown id") << "Q" << 1 << 0 << "A,B,C,D"
                                    << "E,F" << false;
    }

    void moveCardClampsAndIgnoresUnknownIds() {
        QFETCH(QString, id);
        QFETCH(int, column);
        QFETCH(int, row);
        QFETCH(QString, left);
        QFETCH(QString, right);
        QFETCH(bool, notifies);

        SuperDashboardController controller;
        fill(controller);
        // Attached after fill, so the signal from setCards is not counted.
        QSignalSpy changed(&controller, &StateHolder::changed);
        controller.moveCard(id, column, row);
        QCOMPARE(changed.count(), notifies ? 1 : 0);
        QCOMPARE(columnOrder(controller.cards(), 0), left);
        QCOMPARE(columnOrder(controller.cards(), 1), right);
        // The list is the left column followed by the right one.
        if (notifies)
            QCOMPARE(ids(controller.cards()), left + QLatin1Char(',') + right);
    }

    void toggleVisibleFlipsOneCard() {
        SuperDashboardController controller;
        // The id B occurs twice, at list positions 1 and 2 and in different columns, to show which
        // of them a toggle reaches.
        controller.setCards({card("A", 0), card("B", 1), card("B", 0)});
        const SuperDashboardCards cards = controller.cards();
        QSignalSpy changed(&controller, &StateHolder::changed);

        controller.toggleVisible(QStringLiteral("nobody"));
        QCOMPARE(changed.count(), 0);

        controller.toggleVisible(QStringLiteral("B"));
        QCOMPARE(changed.count(), 1);
        const SuperDashboardCards after = controller.cards();
        QVERIFY(!after[1].isVisible);
        QVERIFY(after[2].isVisible); // only the first card with the id
        QVERIFY(after[0].sameLayout(cards[0]));
        // A hidden card keeps its row; it still takes up a place in its column.
        QCOMPARE(after[1].row, cards[1].row);

        controller.toggleVisible(QStringLiteral("B"));
        QVERIFY(controller.cards()[1].isVisible);
        // The copy handed out earlier is not touched by later changes.
        QVERIFY(after[1].isVisible == false);
    }

    void editModeDecidesWhatShows() {
        // Every visible card sits in the right column; C is hidden on the left.
        const SuperDashboardCards cards = renumberDashboardRows(
            {card("R1", 1), card("C", 0, 0, false), card("R2", 1), card("R3", 1, 0, false)});

        // The left column has no visible card, so the visible right cards are shown there instead.
        // R3 is dropped because it is hidden.
        const SuperDashboardColumns normal = layoutDashboardColumns(cards, false);
        QCOMPARE(ids(normal.left), QStringLiteral("R1,R2"));
        QVERIFY(normal.right.isEmpty());

        // Edit mode includes hidden cards and leaves each card in its own column, which the normal
        // view may not do.
        const SuperDashboardColumns editing = layoutDashboardColumns(cards, true);
        QCOMPARE(ids(editing.left), QStringLiteral("C"));
        QCOMPARE(ids(editing.right), QStringLiteral("R1,R2,R3"));
        QCOMPARE(dashboardCardOpacity(editing.left[0], true), 0.4);
        QCOMPARE(dashboardCardOpacity(editing.right[0], true), 1.0);

        // Back out of edit mode: the same list shows as before.
        QCOMPARE(ids(layoutDashboardColumns(cards, false).left), QStringLiteral("R1,R2"));
    }

    void columnsFollowRowsNotListOrder() {
        // This list bypasses setCards, which would renumber by list order and give C row 0 instead
        // of 2.
        const SuperDashboardCards cards{card("C", 0, 2), card("A", 0, 0), card("E", 1, 1), card("B", 0, 1),
                                        card("D", 1, 0)};
        const SuperDashboardColumns columns = layoutDashboardColumns(cards, false);
        QCOMPARE(ids(columns.left), QStringLiteral("A,B,C"));
        QCOMPARE(ids(columns.right), QStringLiteral("D,E"));
    }

    void dragShowsWhereTheCardWouldLand() {
        SuperDashboardDrag drag;
        QSignalSpy changed(&drag, &StateHolder::changed);

        // Without a drag nothing is a target.
        drag.hoverRowGap(0, 1);
        // The arguments are column, gap and number of cards in the column. The count tells which
        // gap is the last one, the gap a hovered footer opens.
        QVERIFY(!drag.isRowGapActive(0, 1, 4));
        QVERIFY(!drag.drop());
        QCOMPARE(changed.count(), 0);

        drag.start(QStringLiteral("B"), QPoint(30, 12));
        QCOMPARE(drag.state().anchor, QPoint(30, 12));
        QVERIFY(drag.isDragged(QStringLiteral("B")));

        // Over its own place the card refuses itself: no line, no target.
        QVERIFY(!drag.hoverCard(0, 1, QStringLiteral("B"), 80, 100));
        QCOMPARE(drag.insertionLine(0, 1), SuperDashboardInsertionLine::none);
        QVERIFY(!drag.state().hover);

        QVERIFY(drag.hoverCard(0, 2, QStringLiteral("C"), 10, 100));
        QCOMPARE(drag.insertionLine(0, 2), SuperDashboardInsertionLine::top);
        QCOMPARE(drag.insertionLine(1, 2), SuperDashboardInsertionLine::none);
        // Only the difference from here on matters, not how many signals the steps above caused.
        const int afterEntering = changed.count();
        drag.hoverCard(0, 2, QStringLiteral("C"), 20, 100); // same half: nothing to repaint
        QCOMPARE(changed.count(), afterEntering);
        drag.hoverCard(0, 2, QStringLiteral("C"), 70, 100);
        QCOMPARE(changed.count(), afterEntering + 1);
        QCOMPARE(drag.insertionLine(0, 2), SuperDashboardInsertionLine::bottom);

        // The footer opens the column's last gap, and only that one.
        drag.hoverFooter(1, 2);
        QCOMPARE(drag.insertionLine(0, 2), SuperDashboardInsertionLine::none);
        QVERIFY(drag.isRowGapActive(1, 2, 2));
        QVERIFY(!drag.isRowGapActive(1, 1, 2));
        QVERIFY(!drag.isRowGapActive(0, 2, 2));

        drag.hoverRowGap(0, 3);
        QVERIFY(drag.isRowGapActive(0, 3, 4));
        QVERIFY(!drag.isRowGapActive(1, 2, 2));

        // Leaving every target and dropping changes nothing.
        drag.leave();
        QVERIFY(!drag.drop());
        QVERIFY(!drag.isDragging());

        // A cancelled drag forgets its target.
        drag.start(QStringLiteral("A"), QPoint());
        drag.hoverRowGap(0, 3);
        drag.cancel();
        QVERIFY(!drag.isRowGapActive(0, 3, 4));
        QVERIFY(!drag.drop());
    }

    void autoScrollNearTheEdges_data() {
        // The board is 600 high from 100 to 700, its edge zones are 80 deep and one step is 14.
        // Scrolling thus starts above 180 and below 620: at 179 the offset goes from 200 to 186,
        // at 180 it stays 200.
        QTest::addColumn<double>("pointerY");
        QTest::addColumn<double>("height");
        QTest::addColumn<double>("offset");
        QTest::addColumn<double>("expected");

        // Board at global top 100, greatest offset 500.
        QTest::newRow("near top") << 179.0 << 600.0 << 200.0 << 186.0;
        QTest::newRow("at top edge limit") << 180.0 << 600.0 << 200.0 << 200.0;
        // 10 - 14 would be -4, so the result stops at 0.
        QTest::newRow("near top, not below 0") << 150.0 << 600.0 << 10.0 << 0.0;
        QTest::newRow("middle") << 400.0 << 600.0 << 200.0 << 200.0;
        QTest::newRow("near bottom") << 621.0 << 600.0 << 200.0 << 214.0;
        QTest::newRow("at bottom edge limit") << 620.0 << 600.0 << 200.0 << 200.0;
        // 495 + 14 would be 509, so the result stops at the greatest offset, 500.
        QTest::newRow("near bottom, not past the end") << 690.0 << 600.0 << 495.0 << 500.0;
        // 50 lies above the board's top, which would scroll up, but a board without height leaves
        // the offset alone.
        QTest::newRow("no size yet") << 50.0 << 0.0 << 200.0 << 200.0;
    }

    void autoScrollNearTheEdges() {
        QFETCH(double, pointerY);
        QFETCH(double, height);
        QFETCH(double, offset);
        QFETCH(double, expected);
        QCOMPARE(dashboardAutoScrollOffset(pointerY, 100, height, offset, 500), expected);
    }
};

// The class has Q_OBJECT and is defined in a .cpp file, so the .moc include at the end is needed
// for its slots to be found and linked.
ORV_TEST_GUILESS_MAIN(TstSuperDashboard)

} // namespace tst_super_dashboard

#include "tst_super_dashboard.moc"
