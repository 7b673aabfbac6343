/*
 * Checks the rules of the jump-and-run game on plain state values, without a window or a real
 * clock. jump() starts a stopped game or lifts the player, step() carries a state on to a frame
 * time, and both hand back a new state, so a test sets fields by hand and compares the result.
 * Chance comes from a seeded generator passed to each call, which makes runs repeatable. Most
 * tests start from running(), which leaves the game at 1000 ms, and give their next frame time
 * from there.
 */
#include <cmath>

#include <QRandomGenerator>
#include <QtTest>

#include "core/mini_game/jump_and_run_game.h"
#include "support/test_main.h"

using namespace orv;
using namespace std::chrono_literals;

// Its own namespace: the tests of an area are compiled together.
namespace tst_jump_and_run_game {

namespace {

using G = JumpAndRunGame;

// A full turn of the wheel in radians, as acos(-1) is pi.
const double twoPi = 2 * std::acos(-1.0);

// A game that runs, its first frame at t = 1000 ms already seen.
JumpAndRunGameState running(QRandomGenerator& random) {
    // On a default state, which is stopped, jump() starts the game. As the step to 1000 ms only
    // notes the time, a next frame at 1250 ms moves the game by 0.25 s.
    JumpAndRunGameState s = G::jump(JumpAndRunGameState{}, random);
    return G::step(s, 1000ms, random);
}

// Comparing doubles exactly works as long as the game takes its heights from these same literals
// and does not calculate them.
bool isObstacleHeight(double h) {
    return h == 0.14 || h == 0.2 || h == 0.26;
}

} // namespace

class TestJumpAndRunGame : public QObject {
    Q_OBJECT

private slots:
    // The stopped game gets field values that a fresh start must not keep, so a reset that is left
    // out shows up. The best score and the ground pieces have to come through unchanged.
    void startingKeepsBestAndGround() {
        QRandomGenerator random(7);
        JumpAndRunGameState over;
        over.score = 4;
        over.best = 9;
        over.obstacleX = 0.21;
        over.playerHeight = 0.3;
        over.verticalSpeed = -1;
        over.wheelAngle = 2;
        over.spawnDelay = 0.5;
        over.obstacleActive = false;
        over.groundSegments = {-0.3, 0.7, 1.7};
        over.lastFrameTime = 5000ms;

        const JumpAndRunGameState s = G::jump(over, random);
        QVERIFY(s.running);
        QCOMPARE(s.score, 0);
        QCOMPARE(s.best, 9);
        QCOMPARE(s.obstacleX, 1.2);
        QCOMPARE(s.playerHeight, 0.0);
        QCOMPARE(s.verticalSpeed, 0.0);
        QCOMPARE(s.wheelAngle, 0.0);
        QCOMPARE(s.spawnDelay, 0.0);
        QVERIFY(s.obstacleActive);
        // Zero stands for no frame seen yet, and makes the next step note its time without moving
        // anything.
        QCOMPARE(s.lastFrameTime, 0ms);
        QCOMPARE(s.groundSegments, (std::array<double, 3>{-0.3, 0.7, 1.7}));
        QVERIFY(isObstacleHeight(s.obstacleHeight));
        QVERIFY(s.obstacleWidth >= 0.07 && s.obstacleWidth < 0.13);

        // The first frame only notes its time; then frames count.
        const JumpAndRunGameState first = G::step(s, 40ms, random);
        QCOMPARE(first.lastFrameTime, 40ms);
        // The two states differ in lastFrameTime, so == would fail here; drawsLike() has to leave
        // that field out.
        QVERIFY(first.drawsLike(s));
        const JumpAndRunGameState second = G::step(first, 140ms, random);
        // 100 ms at the starting speed of 0.4 per second: 1.2 - 0.04 = 1.16.
        QCOMPARE(second.obstacleX, 1.2 - 0.4 * 0.1);
        QVERIFY(G::step(JumpAndRunGameState{}, 140ms, random) == JumpAndRunGameState{}); // not running
    }

    // Flies one jump in frames of 10 ms and notes its peak and landing time. A take-off speed of
    // 1.4 and a flight of 1.4 s mean a gravity of 2, and so an ideal peak of 1.4 * 1.4 / (2 * 2) =
    // 0.49. Moving in frames comes out a little below, hence the range for the peak.
    void jumpRisesToAboutHalfAndLandsAfterOnePointFourSeconds() {
        QRandomGenerator random(1);
        JumpAndRunGameState s = running(random);
        s = G::jump(s, random);
        QCOMPARE(s.verticalSpeed, 1.4);

        double peak = 0;
        std::chrono::milliseconds t = 1000ms;
        std::optional<std::chrono::milliseconds> landed;
        bool jumpedInAir = false;
        // The time limit ends the loop if the player never comes down; landed then stays empty and
        // is caught below.
        while (!landed && t < 3000ms) {
            t += 10ms;
            s = G::step(s, t, random);
            peak = std::max(peak, s.playerHeight);
            if (!jumpedInAir && t == 1500ms) {
                // In the air a jump changes nothing.
                QVERIFY(s.playerHeight > 0.001);
                const double speed = s.verticalSpeed;
                s = G::jump(s, random);
                QCOMPARE(s.verticalSpeed, speed);
                jumpedInAir = true;
            }
            if (s.playerHeight == 0)
                landed = t - 1000ms;
        }
        // The obstacle starts at 1.2 and covers about 0.56 during the flight, so it is still well
        // to the right of the player and cannot end the game.
        QVERIFY(s.running);
        QVERIFY2(peak <= 0.49 && peak > 0.48, qPrintable(QString::number(peak)));
        QVERIFY(landed);
        QVERIFY2(*landed >= 1390ms && *landed <= 1410ms, qPrintable(QString::number(landed->count())));
        QCOMPARE(s.verticalSpeed, 0.0);
        // On the ground again: the next jump works.
        QCOMPARE(G::jump(s, random).verticalSpeed, 1.4);
    }

    // The speed is 0.4 plus 0.1 for each full five points. The rows stand on both sides of a
    // change: 9 points still give 0.5, 10 give 0.6.
    void speedRisesEveryFivePoints_data() {
        QTest::addColumn<int>("score");
        QTest::addColumn<double>("speed");
        QTest::newRow("0") << 0 << 0.4;
        QTest::newRow("4") << 4 << 0.4;
        QTest::newRow("5") << 5 << 0.5;
        QTest::newRow("9") << 9 << 0.5;
        QTest::newRow("10") << 10 << 0.6;
    }

    void speedRisesEveryFivePoints() {
        QFETCH(int, score);
        QFETCH(double, speed);
        QRandomGenerator random(3);
        JumpAndRunGameState s = running(random);
        s.score = score;
        s.obstacleX = 0.9;
        // The largest move in these rows is 0.6 * 0.25 = 0.15. From these positions nothing is
        // hit, passed or wrapped round, so the figures show the speed alone.
        s.groundSegments = {0.5, 1.5, 2.5};
        const JumpAndRunGameState next = G::step(s, 1250ms, random);
        const double step = speed * 0.25;
        QCOMPARE(next.obstacleX, 0.9 - step);
        QCOMPARE(next.groundSegments, (std::array<double, 3>{0.5 - step, 1.5 - step, 2.5 - step}));
        // The wheel turns 6 radians per unit of ground: at the starting speed the step is 0.1 and
        // the angle 0.6.
        QCOMPARE(next.wheelAngle, 6 * step);
        QCOMPARE(next.score, score);
    }

    void wheelAngleWrapsAndGroundRollsOn() {
        QRandomGenerator random(3);
        JumpAndRunGameState s = running(random);
        // A step of 0.04 turns the wheel by 0.24, which takes it past the full turn and leaves
        // 0.14.
        s.wheelAngle = twoPi - 0.1;
        // The step takes the first piece to -1.03, beyond -1, so it moves to the back at 2.01. The
        // others just roll on to -0.03 and 0.97.
        s.groundSegments = {-0.99, 0.01, 1.01};
        s = G::step(s, 1100ms, random); // step 0.04
        QCOMPARE(s.wheelAngle, twoPi - 0.1 + 0.24 - twoPi);
        // The first piece fell off: behind the largest as it stood then (1.01).
        QCOMPARE(s.groundSegments[0], 1.01 + 1);
        QCOMPARE(s.groundSegments[1], 0.01 - 0.04);
        QCOMPARE(s.groundSegments[2], 1.01 - 0.04);
    }

    void passedObstacleScoresAndTheNextComes() {
        QRandomGenerator random(11);
        JumpAndRunGameState s = running(random);
        s.score = 2;
        s.best = 2;
        s.obstacleWidth = 0.1;
        s.obstacleX = -0.19; // leaves at x < -0.2
        // The step is 0.04, which takes the obstacle from -0.19 to -0.23 and out of the game.
        s = G::step(s, 1100ms, random);
        QVERIFY(!s.obstacleActive);
        QCOMPARE(s.score, 3);
        QCOMPARE(s.best, 3);
        QVERIFY(s.spawnDelay >= 0.4 && s.spawnDelay < 1.4);

        // The same seed, the same game.
        QRandomGenerator again(11);
        // Repeats the calls and settings made for s. The spawn delay is drawn in the step, so the
        // states are equal only if both games drew the same numbers in the same order.
        JumpAndRunGameState twin = running(again);
        twin.score = 2;
        twin.best = 2;
        twin.obstacleWidth = 0.1;
        twin.obstacleX = -0.19;
        QVERIFY(G::step(twin, 1100ms, again) == s);

        const double delay = s.spawnDelay;
        std::chrono::milliseconds t = 1100ms;
        double waited = 0;
        while (!s.obstacleActive) {
            t += 20ms;
            waited += 0.02;
            s = G::step(s, t, random);
            // The delay is below 1.4 s, so this limit stops the loop if no obstacle ever comes.
            QVERIFY(waited < 1.5);
        }
        // The obstacle comes with the first frame that uses up the delay, so the wait is longer by
        // less than one frame of 20 ms. The 1e-9 allows for rounding in the summed steps.
        QVERIFY(waited >= delay - 1e-9 && waited < delay + 0.02 + 1e-9);
        QCOMPARE(s.obstacleX, 1.2);
        QVERIFY(isObstacleHeight(s.obstacleHeight));
        QVERIFY(s.obstacleWidth >= 0.07 && s.obstacleWidth < 0.13);
        QCOMPARE(s.score, 3);
    }

    // A game ends only when the obstacle is in the player's column and the player is below its
    // top: at 0.25 the player clears an obstacle of 0.2 but not one of 0.26.
    void collision_data() {
        QTest::addColumn<double>("x");
        QTest::addColumn<double>("width");
        QTest::addColumn<double>("obstacleHeight");
        QTest::addColumn<double>("playerHeight");
        QTest::addColumn<bool>("ends");
        // x is where the obstacle stands after this frame's move.
        QTest::newRow("in the column, on the ground") << 0.21 << 0.1 << 0.2 << 0.0 << true;
        QTest::newRow("in the column, high enough") << 0.21 << 0.1 << 0.2 << 0.25 << false;
        QTest::newRow("in the column, a bit too low") << 0.21 << 0.1 << 0.26 << 0.25 << true;
        QTest::newRow("right of the column") << 0.225 << 0.1 << 0.2 << 0.0 << false;
        QTest::newRow("left of the column") << 0.05 << 0.1 << 0.2 << 0.0 << false;
        QTest::newRow("touching from the left") << 0.11 << 0.1 << 0.2 << 0.0 << true;
    }

    void collision() {
        QFETCH(double, x);
        QFETCH(double, width);
        QFETCH(double, obstacleHeight);
        QFETCH(double, playerHeight);
        QFETCH(bool, ends);
        QRandomGenerator random(5);
        JumpAndRunGameState s = running(random);
        s.obstacleWidth = width;
        s.obstacleHeight = obstacleHeight;
        // One millisecond of frame: the player barely moves.
        s.obstacleX = x + 0.4 * 0.001;
        s.playerHeight = playerHeight;
        // In the air, gravity takes 2 * 0.001 = 0.002 off the speed within this frame, so the
        // small upward speed is used up and the height stays at about 0.25.
        s.verticalSpeed = playerHeight > 0 ? 0.002 : 0;
        // A score below 5 keeps the speed at 0.4, which the offset on obstacleX counts on: the
        // frame takes those 0.0004 off again and the obstacle stands at x.
        s.score = 1;
        s.best = 6;
        const JumpAndRunGameState next = G::step(s, 1001ms, random);
        QCOMPARE(next.running, !ends);
        // An end keeps score and best for the score line.
        QCOMPARE(next.score, 1);
        QCOMPARE(next.best, 6);
        if (ends) {
            // The game has stopped, so this jump starts a new one instead of lifting the player.
            const JumpAndRunGameState again = G::jump(next, random);
            QVERIFY(again.running);
            QCOMPARE(again.score, 0);
            QCOMPARE(again.best, 6);
        }
    }
};

ORV_TEST_GUILESS_MAIN(TestJumpAndRunGame)

} // namespace tst_jump_and_run_game

#include "tst_jump_and_run_game.moc"
