#pragma once

#include <chrono>
#include <optional>

#include <QRandomGenerator>
#include <QWidget>

#include "core/mini_game/frame_ticker.h"
#include "core/mini_game/jump_and_run_game.h"

class QLabel;

namespace orv {

// A one-button jump-and-run game to pass the time: a rider on a
// one-wheeled cycle jumps over obstacles. A click, tap or the space bar
// starts a game or jumps; the score line counts obstacles passed.
class JumpAndRunMiniGame : public QWidget {
    Q_OBJECT

public:
    static constexpr int fieldWidth = 420;
    static constexpr int fieldHeight = 260;

    struct Options {
        // Seed of the obstacles; none: a random one.
        std::optional<quint32> seed;
        std::chrono::milliseconds frameInterval = FrameTicker::defaultInterval;
    };

    explicit JumpAndRunMiniGame(Options options, QWidget* parent = nullptr);
    explicit JumpAndRunMiniGame(QWidget* parent = nullptr) : JumpAndRunMiniGame(Options{}, parent) {}

    const JumpAndRunGameState& state() const { return m_state; }
    QString scoreText() const;
    QLabel* scoreLabel() const { return m_score; }
    QWidget* field() const;
    bool isTicking() const { return m_ticker.isActive(); }

    // A tap, click or space.
    void jump();
    // One frame of the ticker at elapsed time t.
    void frame(std::chrono::milliseconds t);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    class Field;

    void apply(const JumpAndRunGameState& next);

    QRandomGenerator m_random;
    JumpAndRunGameState m_state;
    FrameTicker m_ticker;
    QLabel* m_score = nullptr;
    Field* m_field = nullptr;
};

} // namespace orv
