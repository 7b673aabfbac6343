/*
 * Advances the game by taking a state and returning the next one: jump starts a game or gives the
 * player upward speed, and step moves player, wheel, ground and obstacle by the time since the
 * previous frame. The obstacle alternates between crossing the field and a spawn delay. A
 * collision clears running, after which step returns its input unchanged until jump starts a new
 * game.
 */
#include "core/mini_game/jump_and_run_game.h"

#include <algorithm>
#include <numbers>

#include <QRandomGenerator>

namespace orv {

void JumpAndRunGame::randomizeObstacle(JumpAndRunGameState& state, QRandomGenerator& random) {
    // bounded excludes its upper limit, so the index stays within 0 to 2.
    state.obstacleHeight = obstacleHeights[random.bounded(int(obstacleHeights.size()))];
    state.obstacleWidth = 0.07 + random.generateDouble() * 0.06;
}

JumpAndRunGameState JumpAndRunGame::jump(JumpAndRunGameState s, QRandomGenerator& random) {
    if (!s.running) {
        // Best and the ground keep their values from the last game.
        s.score = 0;
        s.obstacleX = startX;
        s.playerHeight = 0;
        s.verticalSpeed = 0;
        s.running = true;
        s.obstacleActive = true;
        s.spawnDelay = 0;
        s.wheelAngle = 0;
        s.lastFrameTime = std::chrono::milliseconds(0);
        randomizeObstacle(s, random);
        return s;
    }
    if (s.playerHeight <= groundTolerance)
        s.verticalSpeed = jumpSpeed;
    return s;
}

JumpAndRunGameState JumpAndRunGame::step(JumpAndRunGameState s, std::chrono::milliseconds t,
                                         QRandomGenerator& random) {
    if (!s.running)
        return s;
    // The first frame only records its time; it has no previous frame to measure a step from.
    if (s.lastFrameTime.count() == 0) {
        s.lastFrameTime = t;
        return s;
    }
    const double dt = double((t - s.lastFrameTime).count()) / 1000.0;
    s.lastFrameTime = t;

    // Speed changes before height. A jump at 1.4 against gravity 2.0 peaks near 1.4 * 1.4 / (2 *
    // 2.0) = 0.49, above the tallest obstacle of 0.26.
    s.verticalSpeed -= gravity * dt;
    s.playerHeight += s.verticalSpeed * dt;
    if (s.playerHeight < 0) {
        s.playerHeight = 0;
        s.verticalSpeed = 0;
    }

    const double step = speed(s.score) * dt;
    s.wheelAngle += 6 * step;
    if (s.wheelAngle > 2 * std::numbers::pi)
        s.wheelAngle -= 2 * std::numbers::pi;

    // A segment that left the field on the left goes behind the last one.
    for (double& p : s.groundSegments) {
        p -= step;
        if (p < -1)
            p = *std::max_element(s.groundSegments.begin(), s.groundSegments.end()) + 1;
    }

    if (s.obstacleActive) {
        s.obstacleX -= step;
        // An obstacle 0.1 wide counts as passed once its left edge is below -0.2. Clearing
        // obstacleActive keeps it from scoring again on the next frame.
        if (s.obstacleX < -s.obstacleWidth - 0.1) {
            s.obstacleActive = false;
            // The pause lasts from 0.4 up to just under 1.4 seconds.
            s.spawnDelay = random.generateDouble() + 0.4;
            s.score += 1;
            s.best = std::max(s.best, s.score);
        } else if (s.obstacleX < playerRight && s.obstacleX + s.obstacleWidth > playerLeft &&
                   s.playerHeight < s.obstacleHeight) {
            s.running = false;
        }
    } else {
        s.spawnDelay -= dt;
        if (s.spawnDelay <= 0) {
            s.obstacleActive = true;
            s.obstacleX = startX;
            randomizeObstacle(s, random);
        }
    }
    return s;
}

} // namespace orv
