#include <QtTest>

#include "command_bar_fixture.h"
#include "shared/controls/command_bar/command_bar_layout.h"
#include "support/test_main.h"

using namespace orv;
using namespace command_bar_fixture;

// Its own namespace: the tests of an area are compiled together.
namespace tst_command_bar_layout {

class TestCommandBarLayout : public QObject {
    Q_OBJECT

private slots:
    void layoutSteps_data();
    void layoutSteps();
    void measuredWidthsOnlyGrow();
    void baselinesComeBackWithTheLabel();
    void sameLayoutComparesKeysAndFlags();
};

// Each row describes a bar and a sequence of steps on one layout object:
// "K=w" records a measured width for key K; "W => expected @gap" lays the
// bar out at width W (offset 0) and checks the published order and, when
// given, the gap. Every run sees the previous run's collapsed labels.
void TestCommandBarLayout::layoutSteps_data() {
    QTest::addColumn<QString>("actions");
    QTest::addColumn<QString>("steps");

    // Room: available = W - 32 (gap, collapse, move), limit = W - 22 (labels back).
    QTest::newRow("everything fits") << "A B C"
                                     << "400 => A B C @6";
    QTest::newRow("never-overflow groups come before sometimes-overflow ones") << "A? B C? D"
                                                                               << "500 => B D A C @6";
    QTest::newRow("three groups 6 over: gap 4") << "A B C"
                                                << "338 => A B C @4";
    QTest::newRow("three groups 12 over: gap 2") << "A B C"
                                                 << "332 => A B C @2";
    QTest::newRow("gap never below 2") << "A B C"
                                       << "200 => A B C @2";
    QTest::newRow("unmeasured items count 100") << "A B C"
                                                << "A=100; 344 => A B C @6; B=101; 344 => A B C @5.667";

    QTest::newRow("lightest label collapses first, only as many as needed")
        << "Acw500 Bcw100 Ccw300"
        << "A=150; B=150; C=150; 400 => A b C @2";
    QTest::newRow("two labels collapse in one run") << "Acw500 Bcw100 Ccw300"
                                                    << "A=150; B=150; C=150; 300 => A b c @2";
    QTest::newRow("a too narrow never-overflow bar moves nothing") << "Ac Bc Cc"
                                                                   << "A=150; B=150; C=150; 100 => a b c @2";
    QTest::newRow("labels without icon or already hidden never collapse")
        << "Aci Bct C"
        << "A=150; B=150; C=150; 300 => A b C @2";
    QTest::newRow("an item measured at 44 or less never collapses") << "Ac Bc"
                                                                    << "A=40; B=150; 200 => A b @2";

    QTest::newRow("sometimes-overflow groups leave by weight") << "A Bw500? Cw200? Dw800?"
                                                               << "330 => A D | C B @2";
    QTest::newRow("always-overflow group goes whole, whatever its later members") << "A Bgx> Cgx D"
                                                                                  << "400 => A D | B C @6";
    QTest::newRow("a group moves as one unit") << "A Bgx? Cgx"
                                               << "320 => A | B C @2";
    QTest::newRow("labels collapse before groups move") << "Ac B?"
                                                        << "A=150; B=100; 230 => a B @2; 150 => a | B @2";

    QTest::newRow("a label collapsed in a run comes back under the limit") << "Ac B"
                                                                           << "A=150; B=100; 280 => A B @2";
    QTest::newRow("hysteresis: the label returns only at width - 22")
        << "Ac B"
        << "A=150; B=100; 200 => a B @2; 270 => a B @6; 277 => a B @6; 278 => A B @6";
    QTest::newRow("of equal savings the heavier label returns first")
        << "Acw100 Bcw900"
        << "A=150; B=150; 150 => a b @2; 250 => a B @6";
    QTest::newRow("collapsed while unmeasured, then measured small: label returns")
        << "Ac B"
        << "200 => a B @2; A=40; 200 => A B @6";
    QTest::newRow("moved groups return when room comes back") << "A Bw500? Cw200? Dw800?"
                                                              << "330 => A D | C B @2; 500 => A B C D @6";
}

void TestCommandBarLayout::layoutSteps() {
    QFETCH(QString, actions);
    QFETCH(QString, steps);

    const QList<SuperCommandbarAction> list = parseActions(actions);
    CommandBarLayout layout;
    layout.captureBaselines(list);
    for (const QString& rawStep : steps.split(QLatin1Char(';'))) {
        const QString step = rawStep.trimmed();
        if (!step.contains(QStringLiteral("=>"))) {
            const QStringList kv = step.split(QLatin1Char('='));
            layout.recordWidth(keyOf(kv[0][0]), kv[1].toDouble());
            continue;
        }
        const QStringList sides = step.split(QStringLiteral("=>"));
        const double width = sides[0].toDouble();
        const QStringList expected = sides[1].split(QLatin1Char('@'));

        const CommandBarLayout::Result result = layout.run(list, 0, width);
        QVERIFY2(describe(result.actions) == expected[0].trimmed(),
                 qPrintable(step + QStringLiteral(" gave ") + describe(result.actions)));
        if (expected.size() > 1)
            QCOMPARE(qRound(result.gap * 1000), qRound(expected[1].toDouble() * 1000));
    }
}

void TestCommandBarLayout::measuredWidthsOnlyGrow() {
    CommandBarLayout layout;
    QVERIFY(layout.recordWidth(Key::A, 100));
    QVERIFY(!layout.recordWidth(Key::A, 100.4));
    QVERIFY(!layout.recordWidth(Key::A, 60));
    QCOMPARE(layout.measuredWidth(Key::A), 100.0);
    QVERIFY(layout.recordWidth(Key::A, 100.5));
    QCOMPARE(layout.measuredWidth(Key::A), 100.5);
    QCOMPARE(layout.measuredWidth(Key::B), std::nullopt);

    // A width that shrank is still laid out at its largest measure: at 150
    // the label of A must go, at 120 everything would fit.
    const QList<SuperCommandbarAction> list = parseActions(QStringLiteral("Ac B"));
    layout.captureBaselines(list);
    layout.recordWidth(Key::A, 150);
    layout.recordWidth(Key::A, 120);
    layout.recordWidth(Key::B, 100);
    QCOMPARE(describe(layout.run(list, 0, 200).actions), QStringLiteral("a B"));
}

void TestCommandBarLayout::baselinesComeBackWithTheLabel() {
    // The published list carries the layout's flags; bringing a label back
    // must restore the flags the action first came with, not what the
    // collapsed copy says.
    QList<SuperCommandbarAction> list = parseActions(QStringLiteral("Ac Bi"));
    CommandBarLayout layout;
    layout.captureBaselines(list);
    layout.recordWidth(Key::A, 150);
    layout.recordWidth(Key::B, 150);

    list = layout.run(list, 0, 200).actions;
    QCOMPARE(describe(list), QStringLiteral("a B"));
    QVERIFY(layout.isCollapsed(Key::A));

    // A later list with other flags for the same keys does not replace the
    // first ones.
    QList<SuperCommandbarAction> relabelled = list;
    relabelled[1].showIconOnCommandbar = true;
    layout.captureBaselines(relabelled);

    const CommandBarLayout::Result wide = layout.run(relabelled, 0, 600);
    QCOMPARE(describe(wide.actions), QStringLiteral("A B"));
    QVERIFY(wide.collapsedKeysChanged);
    QVERIFY(wide.actions[0].showIconOnCommandbar);
    QVERIFY(!wide.actions[1].showIconOnCommandbar);

    // The offset narrows the room like a smaller width does.
    QCOMPARE(describe(layout.run(wide.actions, 400, 600).actions), QStringLiteral("a B"));
}

void TestCommandBarLayout::sameLayoutComparesKeysAndFlags() {
    const QList<SuperCommandbarAction> base = parseActions(QStringLiteral("A B C"));
    QVERIFY(sameCommandBarLayout(base, base));

    QList<SuperCommandbarAction> relabelled = base;
    relabelled[0].label = QStringLiteral("other");
    relabelled[0].isEnabled = false;
    QVERIFY(sameCommandBarLayout(base, relabelled));

    // Two labels hidden at once must not look like no change.
    QList<SuperCommandbarAction> twoCollapsed = base;
    twoCollapsed[0].showTextOnCommandbar = false;
    twoCollapsed[1].showTextOnCommandbar = false;
    QVERIFY(!sameCommandBarLayout(base, twoCollapsed));

    QList<SuperCommandbarAction> moved = base;
    moved[2].isInOverflowMenu = true;
    QVERIFY(!sameCommandBarLayout(base, moved));

    QList<SuperCommandbarAction> iconless = base;
    iconless[1].showIconOnCommandbar = false;
    QVERIFY(!sameCommandBarLayout(base, iconless));

    QVERIFY(!sameCommandBarLayout(base, parseActions(QStringLiteral("A C B"))));
    QVERIFY(!sameCommandBarLayout(base, parseActions(QStringLiteral("A B"))));
}

ORV_TEST_GUILESS_MAIN(TestCommandBarLayout)

} // namespace tst_command_bar_layout

#include "tst_command_bar_layout.moc"
