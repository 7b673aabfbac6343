#pragma once

#include <array>
#include <chrono>

class QRandomGenerator;

namespace orv {

// The state of the jump-and-run game. Lengths are fractions: x positions and
// widths of the field's width, heights in the game's own height unit.
struct JumpAndRunGameState {
    double playerHeight = 0;  // above the ground, never below 0
    double verticalSpeed = 0; // height units per second, positive upwards
    double obstacleX = 1.2;   // left edge; 0 the field's left edge, 1 its right edge
    std::array<double, 3> groundSegments{0.0, 1.0, 2.0}; // left ends, one field width each
    bool obstacleActive = true;
    double spawnDelay = 0; // seconds until the next obstacle
    double obstacleHeight = 0.22;
    double obstacleWidth = 0.1;
    int score = 0; // obstacles passed in this game
    int best = 0;  // since the screen was opened
    bool running = false;
    double wheelAngle = 0; // radians, 0 to 2 pi
    // Ticker time of the previous frame; zero before the first frame of a game.
    std::chrono::milliseconds lastFrameTime{0};

    // Whether the two states draw the same picture (the score line aside).
    bool drawsLike(const JumpAndRunGameState& o) const {
        return playerHeight == o.playerHeight && obstacleX == o.obstacleX &&
               groundSegments == o.groundSegments && obstacleHeight == o.obstacleHeight &&
               obstacleWidth == o.obstacleWidth && running == o.running &&
               obstacleActive == o.obstacleActive && wheelAngle == o.wheelAngle;
    }

    bool operator==(const JumpAndRunGameState&) const = default;
};

// The rules of the game. Pure: the result depends only on the arguments,
// and randomness comes from the generator passed in (seed it for a
// repeatable game).
class JumpAndRunGame {
public:
    static constexpr double jumpSpeed = 1.4;
    static constexpr double gravity = 2.0;
    static constexpr double groundTolerance = 0.001;
    static constexpr double startX = 1.2;
    static constexpr double playerLeft = 0.2; // the player's column on the field
    static constexpr double playerRight = 0.22;
    static constexpr std::array<double, 3> obstacleHeights{0.14, 0.2, 0.26};

    // Field widths per second: 0.4, rising by 0.1 every 5 points.
    static double speed(int score) { return 0.4 + 0.1 * (score / 5); }

    // A tap, click or space: starts a game when none runs, else jumps when
    // the player stands on the ground.
    static JumpAndRunGameState jump(JumpAndRunGameState state, QRandomGenerator& random);

    // One frame at ticker time t (since the ticker started).
    static JumpAndRunGameState step(JumpAndRunGameState state, std::chrono::milliseconds t,
                                    QRandomGenerator& random);

    // A new obstacle size: one of the three heights, width 0.07 to 0.13.
    static void randomizeObstacle(JumpAndRunGameState& state, QRandomGenerator& random);
};

} // namespace orv
