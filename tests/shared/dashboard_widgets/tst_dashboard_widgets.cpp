/*
 * Drives the real board widget with synthetic mouse and key events and checks what the user would
 * get: order, opacity, gap heights, scroll position and pixels. Board, the fixture, ties the
 * widget to a real controller. A press on a card's title and moves on its zone start a drag, the
 * release makes the board call the move callback, which records the request and passes it to the
 * controller, and the controller's changed signal brings the new cards back to the board. Tests
 * must wait for the window to be exposed before they use positions, and lift a card before they
 * move or drop it.
 */
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QtTest>

#include "core/components/widgets/compact_switch.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/elided_label.h"
#include "shared/controls/dashboard/super_dashboard_controller.h"
#include "shared/controls/dashboard/widgets/super_dashboard.h"
#include "shared/controls/dashboard/widgets/super_dashboard_card.h"
#include "support/test_main.h"
#include "support/ui_test_context.h"

using namespace orv;

// Its own namespace: the tests of an area are compiled together.
namespace tst_dashboard_widgets {

namespace {

// The row is left at 0 because setCards numbers the rows. The body builder runs later, when the
// board needs the card, so it captures id and height by value. The label belongs to the parent
// passed in, and its fixed height keeps the card's size predictable.
SuperDashboardModel cardOf(const QString& id, int column, bool visible = true, int bodyHeight = 60) {
    return SuperDashboardModel{
        id, QStringLiteral("Karte %1").arg(id), column, 0, visible, [id, bodyHeight](QWidget* parent) {
            auto* body = new QLabel(QStringLiteral("Inhalt %1").arg(id), parent);
            body->setFixedHeight(bodyHeight);
            return body;
        }};
}

// A board in a window, wired to a real controller the way the dashboard
// page wires it: requests go to the controller, its cards come back.
struct Board {
    // Members are destroyed in reverse order, so the window and the board inside it go before the
    // controller that their callbacks and connection use.
    SuperDashboardController controller;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    // Owned by the window as its child widget; never delete it here.
    SuperDashboard* board = nullptr;
    // Each request in the order the board made it, including those that leave the order unchanged.
    QList<SuperDashboardMoveRequest> moves;

    Board(const SuperDashboardCards& cards, bool editing, QSize size = QSize(800, 1000)) {
        // Must come before the board is built, which then starts with cards whose rows are already
        // numbered.
        controller.setCards(cards);
        window->setAutoFillBackground(true);
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        // Both callbacks capture this, so a Board has to stay at the address where it was
        // constructed.
        board = new SuperDashboard({controller.cards(), editing,
                                    [this](const QString& id, int column, int row) {
                                        moves.append({id, column, row});
                                        controller.moveCard(id, column, row);
                                    },
                                    [this](const QString& id) { controller.toggleVisible(id); }},
                                   window.get());
        layout->addWidget(board);
        // The board is the context object, so the connection ends with it and the lambda cannot
        // run on a destroyed board.
        QObject::connect(&controller, &StateHolder::changed, board,
                         [this] { board->setCards(controller.cards()); });
        window->resize(size);
        window->show();
    }

    // Until the window is exposed, sizes and global positions are not settled, and the mouse
    // helpers below depend on both.
    bool ready() { return QTest::qWaitForWindowExposed(window.get()); }

    // The controller's order of a column.
    QStringList order(int column) const {
        QList<SuperDashboardModel> cards;
        for (const SuperDashboardModel& c : controller.cards()) {
            if (c.column == column)
                cards << c;
        }
        // Sorts by row instead of relying on list order, so the comparison with the board's
        // columnIds rests on the rows alone.
        std::sort(cards.begin(), cards.end(), [](const auto& a, const auto& b) { return a.row < b.row; });
        QStringList ids;
        for (const SuperDashboardModel& c : cards)
            ids << c.id;
        return ids;
    }

    // The card's parent widget, which gets the moves and the release of a drag. The card must be
    // on the board: outside edit mode card() gives null for a hidden one.
    QWidget* zone(const QString& id) const { return board->card(id)->parentWidget(); }

    // Presses on the card's title, moves past the drag distance and then to
    // the target; the moves go to the card, as with the pointer grabbed.
    void lift(const QString& id) {
        // The press is at (10, 8) in the title. The move is the same point in zone coordinates
        // plus 24 downwards, enough to turn the press into a drag.
        ElidedLabel* title = board->card(id)->titleLabel();
        QTest::mousePress(title, Qt::LeftButton, {}, QPoint(10, 8));
        QTest::mouseMove(zone(id), title->mapTo(zone(id), QPoint(10, 8)) + QPoint(0, 24));
    }
    void moveTo(const QString& id, QPoint global) {
        // The mapped point may lie far outside the zone; the event still goes to the zone,
        // whatever widget is under that point.
        QTest::mouseMove(zone(id), zone(id)->mapFromGlobal(global));
        // Lets pending layout work run, so that gap heights and positions are up to date when the
        // test reads them.
        QCoreApplication::processEvents();
    }
    void drop(const QString& id, QPoint global) {
        QTest::mouseRelease(zone(id), Qt::LeftButton, {}, zone(id)->mapFromGlobal(global));
    }
};

QPoint globalCentre(const QWidget* w) {
    return w->mapToGlobal(w->rect().center());
}

// Where a target lies, in global coordinates, on the board as it is now.
QPoint targetOf(const Board& b, const QString& target) {
    // "gap 0 3" is split at the spaces into column 0 and row 3. The prefixes are tested before the
    // card form, so a card id must not begin with one of them.
    if (target.startsWith("gap")) // "gap <column> <row>"
        return globalCentre(
            b.board->rowGap(target.section(' ', 1, 1).toInt(), target.section(' ', 2, 2).toInt()));
    if (target.startsWith("footer"))
        return globalCentre(b.board->footer(target.section(' ', 1, 1).toInt()));
    // 40 to the right of the board's edge, where there is neither a card nor a gap nor a footer.
    if (target == "outside")
        return b.board->mapToGlobal(QPoint(b.board->width() + 40, 10));
    // "<id> upper" or "<id> lower": a quarter of the card from its top or bottom
    const QWidget* zone = b.zone(target.section(' ', 0, 0));
    // For a zone 100 high this gives 75 or 25, well clear of the middle, where the meaning changes
    // from below to above.
    const int y = target.endsWith("lower") ? zone->height() * 3 / 4 : zone->height() / 4;
    return zone->mapToGlobal(QPoint(zone->width() / 2, y));
}

// The colour expected where something is painted with the given opacity on an opaque ground. Per
// channel, 200 under 100 at 0.3 gives 200 - 100 * 0.3 = 170.
QColor blend(const QColor& under, const QColor& over, double opacity) {
    const auto mix = [&](int a, int b) { return int(std::lround(a + (b - a) * opacity)); };
    return QColor(mix(under.red(), over.red()), mix(under.green(), over.green()),
                  mix(under.blue(), over.blue()));
}

// Compares each channel by itself, because blending while painting may round differently from
// blend. Alpha is not looked at.
bool near(const QColor& a, const QColor& b, int tolerance = 3) {
    return std::abs(a.red() - b.red()) <= tolerance && std::abs(a.green() - b.green()) <= tolerance &&
           std::abs(a.blue() - b.blue()) <= tolerance;
}

// Built before the application object exists. That works because cardOf only stores the body
// builders; no widget is created until a board runs them.
const SuperDashboardCards kFourAndOne{cardOf("A", 0), cardOf("B", 0), cardOf("C", 0), cardOf("D", 0),
                                      cardOf("E", 1)};

} // namespace

class TestDashboardWidgets : public QObject {
    Q_OBJECT

    std::unique_ptr<UiTestContext> m_ui;

private slots:
    // Qt Test calls init and cleanup around each test function and each data row. Boards are local
    // to the tests, so their widgets are gone before cleanup drops the context.
    void init() { m_ui = std::make_unique<UiTestContext>(); }
    void cleanup() { m_ui.reset(); }

    void dropMovesCards_data() {
        QTest::addColumn<QString>("dragged");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QStringList>("left");
        QTest::addColumn<QStringList>("right");
        // Counts calls of the move callback. It is 1 even where the order stays the same, as for B
        // on row zone 1: the board asks and the result happens to be the old order. It is 0 only
        // where there was no target at the release.
        QTest::addColumn<int>("requests");

        const QStringList unchanged{"A", "B", "C", "D"};
        QTest::newRow("B on row zone 3")
            << "B"
            << "gap 0 3" << QStringList{"A", "C", "B", "D"} << QStringList{"E"} << 1;
        QTest::newRow("B on row zone 1") << "B"
                                         << "gap 0 1" << unchanged << QStringList{"E"} << 1;
        QTest::newRow("B on row zone 2") << "B"
                                         << "gap 0 2" << unchanged << QStringList{"E"} << 1;
        QTest::newRow("B on the lower half of C")
            << "B"
            << "C lower" << QStringList{"A", "C", "B", "D"} << QStringList{"E"} << 1;
        QTest::newRow("B on the upper half of C") << "B"
                                                  << "C upper" << unchanged << QStringList{"E"} << 1;
        QTest::newRow("D on row zone 0")
            << "D"
            << "gap 0 0" << QStringList{"D", "A", "B", "C"} << QStringList{"E"} << 1;
        // The right column holds only E, so the footer stands for gap 1 and B ends up behind E.
        QTest::newRow("B below the right column")
            << "B"
            << "footer 1" << QStringList{"A", "C", "D"} << QStringList{"E", "B"} << 1;
        // Gap 4 is the one after D. The move empties the right column, which the board must show
        // as an empty list.
        QTest::newRow("E after the last left card")
            << "E"
            << "gap 0 4" << QStringList{"A", "B", "C", "D", "E"} << QStringList{} << 1;
        // A dragged card refuses itself as a target, so the release asks for nothing.
        QTest::newRow("B on its own place") << "B"
                                            << "B lower" << unchanged << QStringList{"E"} << 0;
        QTest::newRow("B dropped outside the board") << "B"
                                                     << "outside" << unchanged << QStringList{"E"} << 0;
    }
    void dropMovesCards() {
        QFETCH(QString, dragged);
        QFETCH(QString, target);
        QFETCH(QStringList, left);
        QFETCH(QStringList, right);
        QFETCH(int, requests);

        Board b(kFourAndOne, true);
        QVERIFY(b.ready());
        b.lift(dragged);
        QVERIFY(b.board->drag().isDragging());
        QVERIFY(b.board->dragImage() && b.board->dragImage()->isVisible());
        QCOMPARE(b.board->card(dragged)->opacity(), 0.3);
        // Worked out once, after the lift, and used for both the move and the release. Hovering
        // can open a gap and push cards away, so a second calculation might give another point.
        const QPoint at = targetOf(b, target);
        b.moveTo(dragged, at);
        b.drop(dragged, at);

        // Checked without a wait: the release, the request and the board's update all happen
        // within the drop call.
        QCOMPARE(b.moves.size(), requests);
        QCOMPARE(b.order(0), left);
        QCOMPARE(b.order(1), right);
        // The board shows the controller's order and nothing of the drag.
        QCOMPARE(b.board->columnIds(0), left);
        QCOMPARE(b.board->columnIds(1), right);
        QVERIFY(!b.board->drag().isDragging());
        QVERIFY(!b.board->dragImage());
        QCOMPARE(b.board->card(dragged)->opacity(), 1.0);
    }

    void hoverShowsWhereTheCardLands() {
        Board b(kFourAndOne, true);
        QVERIFY(b.ready());
        b.lift("B");
        // The same gap widget is read again after later moves; hovering resizes the gaps and does
        // not replace them.
        QWidget* gap = b.board->rowGap(0, 3);
        QCOMPARE(gap->height(), SuperDashboard::kIdleGapHeight);
        b.moveTo("B", globalCentre(gap));
        QCOMPARE(gap->height(), 130); // 110 and 10 above and below
        QCOMPARE(b.board->rowGap(0, 2)->height(), SuperDashboard::kIdleGapHeight);
        // Over the footer the last gap of that column opens.
        b.moveTo("B", targetOf(b, "footer 1"));
        QCOMPARE(gap->height(), SuperDashboard::kIdleGapHeight);
        // With E as the only card on the right, the last gap is number 1.
        QCOMPARE(b.board->rowGap(1, 1)->height(), 130);
        // Escape puts everything back and asks for nothing.
        QTest::keyClick(b.board, Qt::Key_Escape);
        QVERIFY(!b.board->drag().isDragging());
        QVERIFY(!b.board->dragImage());
        QCOMPARE(b.board->rowGap(1, 1)->height(), SuperDashboard::kIdleGapHeight);
        // The button is still down after Escape. Its release over a valid target must not count as
        // a drop any more.
        b.drop("B", targetOf(b, "footer 1"));
        QVERIFY(b.moves.isEmpty());
    }

    void clickWithoutDragMovesNothing() {
        Board b(kFourAndOne, true);
        QVERIFY(b.ready());
        ElidedLabel* title = b.board->card("B")->titleLabel();
        // Press and release at the same point never cover the drag distance, so no drag starts.
        QTest::mouseClick(title, Qt::LeftButton, {}, QPoint(10, 8));
        QVERIFY(!b.board->drag().isDragging());
        QVERIFY(b.moves.isEmpty());
        // Outside edit mode cards cannot be lifted at all.
        b.board->setEditing(false);
        QTest::mousePress(b.board->card("B")->titleLabel(), Qt::LeftButton, {}, QPoint(10, 8));
        // Far enough to start a drag in edit mode, so it is the mode and not the distance that
        // prevents it here.
        QTest::mouseMove(b.zone("B"), QPoint(10, 200));
        QVERIFY(!b.board->drag().isDragging());
        QTest::mouseRelease(b.zone("B"), Qt::LeftButton, {}, QPoint(10, 200));
        QVERIFY(b.moves.isEmpty());
    }

    void autoScrollNearTheEdges() {
        SuperDashboardCards cards;
        // Ten cards, A to J, with bodies of 120 need far more than the 500 of the window, so there
        // is something to scroll.
        for (int i = 0; i < 10; ++i)
            cards << cardOf(QString(QChar('A' + i)), 0, true, 120);
        Board b(cards, true, QSize(700, 500));
        QVERIFY(b.ready());
        QScrollBar* bar = b.board->scrollArea()->verticalScrollBar();
        // The scroll range is known only after the layout has run, hence the wait. More than 100
        // leaves room for the two steps of 14 below.
        QTRY_VERIFY(bar->maximum() > 100);
        QCOMPARE(bar->value(), 0);
        // The last card is lifted, so every place the pointer goes is a target.
        b.lift("J");
        const int top = b.board->mapToGlobal(QPoint(0, 0)).y();
        const int x = b.board->mapToGlobal(QPoint(200, 0)).x();
        // Near the bottom edge, over another card: 14 further per movement.
        b.moveTo("J", QPoint(x, top + b.board->height() - 30));
        QCOMPARE(bar->value(), 14);
        // One pixel away from the last position, still within the edge zone: each movement there
        // adds another step, so 14 becomes 28.
        b.moveTo("J", QPoint(x, top + b.board->height() - 31));
        QCOMPARE(bar->value(), 28);
        // In the middle nothing moves; near the top it goes back.
        b.moveTo("J", QPoint(x, top + b.board->height() / 2));
        QCOMPARE(bar->value(), 28);
        b.moveTo("J", QPoint(x, top + 40));
        // One step back: 28 - 14.
        QCOMPARE(bar->value(), 14);
        b.moveTo("J", QPoint(x, top + 41));
        // The move before brings 14 down to 0; this one shows that the bar stays there.
        b.moveTo("J", QPoint(x, top + 42));
        QCOMPARE(bar->value(), 0);
        QTest::keyClick(b.board, Qt::Key_Escape);
    }

    void editModeTogglesWhatIsShown() {
        // A is visible on the left, so the left column is not empty and C keeps its place on the
        // right outside edit mode.
        Board b({cardOf("A", 0), cardOf("B", 0, false), cardOf("C", 1)}, false);
        QVERIFY(b.ready());
        QCOMPARE(b.board->columnIds(0), QStringList{"A"});
        QCOMPARE(b.board->columnIds(1), QStringList{"C"});
        QVERIFY(!b.board->card("B"));
        // Gaps and footers exist only in edit mode, so both lookups give null here.
        QVERIFY(!b.board->rowGap(0, 0) && !b.board->footer(0));
        // Kept to compare later: switching the mode must reuse the card and its body, not build
        // new ones.
        SuperDashboardCard* a = b.board->card("A");
        QWidget* bodyOfA = a->body();
        QVERIFY(!a->visibilitySwitch()->isVisible());
        QVERIFY(a->grip()->pixmap().isNull());

        b.board->setEditing(true);
        QCOMPARE(b.board->columnIds(0), (QStringList{"A", "B"}));
        QCOMPARE(b.board->card("A"), a);
        QCOMPARE(a->body(), bodyOfA); // the body is built once
        SuperDashboardCard* hidden = b.board->card("B");
        QCOMPARE(hidden->opacity(), 0.4);
        QCOMPARE(a->opacity(), 1.0);
        QVERIFY(a->visibilitySwitch()->isVisible() && a->visibilitySwitch()->value());
        QVERIFY(hidden->visibilitySwitch()->isVisible() && !hidden->visibilitySwitch()->value());
        QVERIFY(!a->grip()->pixmap().isNull());
        QVERIFY(b.board->rowGap(0, 2) && b.board->footer(1));

        // The switch asks; the controller flips; the board shows it.
        QTest::mouseClick(hidden->visibilitySwitch(), Qt::LeftButton, {},
                          hidden->visibilitySwitch()->trackRect().center().toPoint());
        // Position 1 is B, as setCards keeps the list order.
        QVERIFY(b.controller.cards().at(1).isVisible);
        QCOMPARE(hidden->opacity(), 1.0);
        QVERIFY(hidden->visibilitySwitch()->value());

        b.board->setEditing(false);
        // B stays on the board now that the controller has it as visible, and the pointer to its
        // card is still good.
        QCOMPARE(b.board->columnIds(0), (QStringList{"A", "B"}));
        QVERIFY(!hidden->visibilitySwitch()->isVisible());
    }

    void rightColumnMovesLeftOutsideEditMode() {
        // The one card on the left is hidden, so X and Y are shown there. Edit mode brings back
        // the stored columns, since the shift is a matter of display and the controller's cards
        // are not changed by it.
        Board b({cardOf("X", 1), cardOf("Y", 1), cardOf("Z", 0, false)}, false);
        QVERIFY(b.ready());
        QCOMPARE(b.board->columnIds(0), (QStringList{"X", "Y"}));
        QCOMPARE(b.board->columnIds(1), QStringList{});
        b.board->setEditing(true);
        QCOMPARE(b.board->columnIds(0), QStringList{"Z"});
        QCOMPARE(b.board->columnIds(1), (QStringList{"X", "Y"}));
    }

    // The board as a user sees it: normal, in edit mode, and during a drag.
    void screenshot() {
        Board b({cardOf("A", 0), cardOf("B", 0), cardOf("C", 0), cardOf("D", 1), cardOf("E", 1, false)},
                false, QSize(760, 760));
        QVERIFY(b.ready());
        const AppThemeData& theme = m_ui->ui.theme();
        const ColorScheme& s = theme.colorScheme;
        const QColor page = toQColor(theme.scaffoldBackground);
        const QColor cardColor = toQColor(s.surfaceContainerHighest);
        // Writes the picture only if the environment variable names a directory; the pixel checks
        // run either way.
        const auto save = [](const QImage& image, const char* name) {
            if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
                image.save(QString::fromLocal8Bit(dir) + "/" + name);
        };
        // Reads the pixel at a widget's own coordinates. The window must be an ancestor of the
        // widget, and one image pixel must equal one logical pixel.
        const auto at = [&](const QImage& image, const QWidget* w, QPoint local) {
            return image.pixelColor(w->mapTo(b.window.get(), local));
        };

        QImage image = b.window->grab().toImage();
        save(image, "dashboard.png");
        SuperDashboardCard* a = b.board->card("A");
        SuperDashboardCard* d = b.board->card("D");
        // 4 from the left at half height lies on the card's own surface, clear of title and body.
        QCOMPARE(at(image, a, QPoint(4, a->height() / 2)), cardColor);
        QCOMPARE(at(image, a, QPoint(a->width() / 2, 1)), page); // the margin above the frame
        // Two columns of equal width, 12 apart, 12 from the edges.
        QCOMPARE(a->width(), d->width());
        // The x of a->width() is the first pixel after A, so the difference is exactly the space
        // between the columns.
        QCOMPARE(d->mapTo(b.window.get(), QPoint(0, 0)).x() -
                     a->mapTo(b.window.get(), QPoint(a->width(), 0)).x(),
                 12);
        QCOMPARE(a->mapTo(b.window.get(), QPoint(0, 0)).x(), 12);
        // Titles are written; no grip and no switch outside edit mode.
        const QRect title(a->titleLabel()->mapTo(b.window.get(), QPoint(0, 0)), a->titleLabel()->size());
        // Where the strokes of a letter fall depends on the font, so the whole title is searched.
        // One pixel darker than 80 proves that text was drawn on the lighter card.
        int darkest = 255;
        for (int y = title.top(); y <= title.bottom(); ++y) {
            for (int x = title.left(); x <= title.right(); ++x)
                darkest = std::min(darkest, qGray(image.pixel(x, y)));
        }
        QVERIFY(darkest < 80);
        QVERIFY(!b.board->card("E"));

        b.board->setEditing(true);
        // The new widgets need their layout before the window is grabbed.
        QCoreApplication::processEvents();
        image = b.window->grab().toImage();
        save(image, "dashboard-edit.png");
        SuperDashboardCard* e = b.board->card("E");
        QVERIFY(e);
        // E is hidden and painted at 0.4, so the page shows through its surface.
        QVERIFY(near(at(image, e, QPoint(4, e->height() / 2)), blend(page, cardColor, 0.4)));
        // A is visible, so its switch is on and the track has the primary colour. The wider
        // tolerance of 8 allows for smoothed drawing near the track's end.
        const QRect switchRect = a->visibilitySwitch()->trackRect().toAlignedRect();
        QVERIFY(
            near(at(image, a->visibilitySwitch(), switchRect.topLeft() + QPoint(6, switchRect.height() / 2)),
                 toQColor(s.primary), 8));

        // Dragging B over the gap after C, then over the lower half of C.
        const int liftedWidth = b.board->card("B")->width();
        b.lift("B");
        b.moveTo("B", globalCentre(b.board->rowGap(0, 3)));
        image = b.window->grab().toImage();
        save(image, "dashboard-drag-gap.png");
        QWidget* gap = b.board->rowGap(0, 3);
        // The opened gap is a tint, the primary colour at 0.15 over the page, unlike the insertion
        // line below, which is the full colour.
        QVERIFY(near(at(image, gap, QPoint(20, gap->height() / 2)), blend(page, toQColor(s.primary), 0.15)));
        QCOMPARE(at(image, gap, QPoint(20, 4)), page); // the margin above the opened gap
        SuperDashboardCard* ghost = b.board->card("B");
        // The card left behind at its old place is the faint one, at 0.3.
        QVERIFY(near(at(image, ghost, QPoint(4, ghost->height() / 2)), blend(page, cardColor, 0.3)));
        QWidget* floating = b.board->dragImage();
        // The image that follows the pointer keeps the width the card had before the lift, and its
        // colour below is the full card colour, not the faded one.
        QCOMPARE(floating->width(), liftedWidth);
        QCOMPARE(at(image, floating, QPoint(4, floating->height() / 2)), cardColor);

        b.moveTo("B", targetOf(b, "C lower"));
        image = b.window->grab().toImage();
        save(image, "dashboard-drag-line.png");
        SuperDashboardCard* c = b.board->card("C");
        const QRect frame = c->frameRect();
        // The insertion line is drawn on the frame's bottom edge, since the lower half means below
        // C. The check after it makes sure that the top edge has none.
        QCOMPARE(at(image, c, QPoint(8, frame.bottom())), toQColor(s.primary));
        QVERIFY(at(image, c, QPoint(8, frame.top() + 1)) != toQColor(s.primary));
        b.drop("B", targetOf(b, "C lower"));
        // The gap after C is number 3 with B still counted; without B it is row 2, behind A and C.
        QCOMPARE(b.board->columnIds(0), (QStringList{"A", "C", "B"}));
    }
};

ORV_TEST_MAIN(TestDashboardWidgets)

} // namespace tst_dashboard_widgets

#include "tst_dashboard_widgets.moc"
