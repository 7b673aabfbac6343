#include <QLabel>
#include <QPushButton>
#include <QtTest>

#include "core/scope/resettable_provider_scope.h"
#include "core/theme/theme_controller.h"
#include "core/theme/ui/theme_qt.h"
#include "core/theme/ui/ui_context.h"
#include "core/widgets/no_connection_screen.h"
#include "support/test_main.h"

using namespace orv;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_no_connection_screen {

namespace {

// A game whose ticker never fires by itself: the test gives the frames.
JumpAndRunMiniGame::Options handDriven(quint32 seed) {
    return {.seed = seed, .frameInterval = 1h};
}

QString scoreLine(int score, int best) {
    return QStringLiteral("Score: %1   \u00B7   Best: %2").arg(score).arg(best);
}

// Plays frames of 16 ms until the obstacle has gone by or the game ended;
// jumps in time when asked to.
void play(JumpAndRunMiniGame& game, std::chrono::milliseconds& t, bool jumpInTime) {
    const int score = game.state().score;
    while (game.state().running && game.state().score == score) {
        t += 16ms;
        game.frame(t);
        const JumpAndRunGameState& s = game.state();
        if (jumpInTime && s.obstacleActive && s.obstacleX < 0.36 && s.playerHeight == 0)
            QTest::keyClick(&game, Qt::Key_Space);
    }
}

} // namespace

class TestNoConnectionScreen : public QObject {
    Q_OBJECT

private slots:
    void restartCallsTheRetry() {
        ResettableProviderScope root;
        UiContext ui(root, UiContext::Options{true, Brightness::light});
        int retries = 0;
        NoConnectionScreen screen(
            "UNAVAILABLE: connection refused", [&] { ++retries; }, handDriven(1));
        screen.resize(1050, 760);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QCOMPARE(screen.restartButton()->text(), QString("Orvanta Restart"));
        QTest::mouseClick(screen.restartButton(), Qt::LeftButton);
        QCOMPARE(retries, 1);
        QTest::mouseClick(screen.restartButton(), Qt::LeftButton); // a failed retry leaves it here
        QCOMPARE(retries, 2);
        // The error is kept, not shown.
        QCOMPARE(screen.error(), QString("UNAVAILABLE: connection refused"));
        for (const QLabel* label : screen.findChildren<QLabel*>())
            QVERIFY(!label->text().contains("UNAVAILABLE"));
    }

    void screenshot_data() {
        QTest::addColumn<bool>("dark");
        QTest::newRow("light") << false;
        QTest::newRow("dark") << true;
    }

    void screenshot() {
        QFETCH(bool, dark);
        ResettableProviderScope root;
        UiContext ui(root, UiContext::Options{true, Brightness::light});
        if (dark)
            root.scope().read(themeControllerProvider).setDark();
        NoConnectionScreen screen(
            "", [] {}, handDriven(1));
        screen.resize(1050, 760);
        screen.show();
        QVERIFY(QTest::qWaitForWindowExposed(&screen));
        QTRY_VERIFY(screen.game()->hasFocus()); // space works at once
        QCoreApplication::processEvents();
        const QImage image = screen.grab().toImage();
        if (const QByteArray dir = qgetenv("ORV_SCREENSHOT_DIR"); !dir.isEmpty())
            image.save(QString::fromLocal8Bit(dir) +
                       (dark ? "/no-connection-dark.png" : "/no-connection.png"));

        const ColorScheme& colors = ui.theme().colorScheme;
        QCOMPARE(image.pixelColor(3, 3), toQColor(colors.surface));
        QCOMPARE(screen.messageLabel()->text(),
                 QString("Es konnte keine Session erzeugt werden. Entweder hast du keine Internetverbindung "
                         "oder der Server validiert falsch."));
        QCOMPARE(screen.hintLabel()->text(),
                 QString("Während wir auf die Verbindung warten, kannst du ein bisschen spielen"));
        QCOMPARE(screen.game()->scoreLabel()->text(), scoreLine(0, 0));

        // The field: 420 x 260, centred; the start hint in its upper middle,
        // the rider standing on the ground line at the left.
        QWidget* field = screen.game()->field();
        QCOMPARE(field->size(), QSize(420, 260));
        const QPoint origin = field->mapTo(&screen, QPoint());
        QVERIFY(std::abs(origin.x() + 210 - screen.width() / 2) <= 1);
        const QColor surface = toQColor(colors.surface);
        int hintPixels = 0;
        for (int y = origin.y() + 91; y < origin.y() + 115; ++y)
            for (int x = origin.x() + 150; x < origin.x() + 270; ++x)
                if (image.pixelColor(x, y).lightness() - surface.lightness() != 0 &&
                    std::abs(image.pixelColor(x, y).lightness() - surface.lightness()) > 60)
                    ++hintPixels;
        QVERIFY2(hintPixels > 50, qPrintable(QString::number(hintPixels))); // readable on either theme
        const double e = 0.12 * 260, r = 0.3 * e;
        const double bodyMiddle = 0.92 * 260 - 3 - r - 0.9 * r - e / 2;
        QCOMPARE(image.pixelColor(origin + QPoint(int(0.19 * 420), int(bodyMiddle))),
                 QColor(0x21, 0x96, 0xF3));

        // The restart button in the tonal colours, with room around it.
        QPushButton* restart = screen.restartButton();
        QCOMPARE(image.pixelColor(restart->mapTo(&screen, QPoint(6, restart->height() / 2))),
                 toQColor(colors.secondaryContainer));
        QVERIFY(restart->mapTo(&screen, QPoint()).y() >= origin.y() + 260 + 24);
    }

    void gameRoundTrip() {
        ResettableProviderScope root;
        UiContext ui(root, UiContext::Options{true, Brightness::light});
        JumpAndRunMiniGame game(handDriven(42));
        game.show();
        QVERIFY(QTest::qWaitForWindowExposed(&game));
        QVERIFY(!game.state().running);
        QVERIFY(!game.isTicking());

        // A click starts; the ticker runs while the game does.
        QTest::mouseClick(&game, Qt::LeftButton, {}, QPoint(200, 150));
        QVERIFY(game.state().running);
        QVERIFY(game.isTicking());
        std::chrono::milliseconds t = 16ms;
        game.frame(t);

        play(game, t, true);
        QVERIFY(game.state().running);
        QCOMPARE(game.scoreLabel()->text(), scoreLine(1, 1));

        // Without a jump the next obstacle ends the game.
        play(game, t, false);
        QVERIFY(!game.state().running);
        QVERIFY(!game.isTicking());
        QCOMPARE(game.scoreLabel()->text(), scoreLine(1, 1));

        // Space starts again from 0; the best stays.
        QTest::keyClick(&game, Qt::Key_Space);
        QVERIFY(game.state().running);
        QCOMPARE(game.scoreLabel()->text(), scoreLine(0, 1));
        QVERIFY(game.isTicking());
    }

    void tickerDrivesTheGame() {
        JumpAndRunMiniGame game(JumpAndRunMiniGame::Options{.seed = 3});
        game.show();
        QTest::keyClick(&game, Qt::Key_Space);
        QTRY_VERIFY(game.state().obstacleX < 1.19);
        QVERIFY(game.state().running);
    }
};

ORV_TEST_MAIN(TestNoConnectionScreen)

} // namespace tst_no_connection_screen

#include "tst_no_connection_screen.moc"
