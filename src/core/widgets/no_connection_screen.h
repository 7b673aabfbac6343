#pragma once

#include <functional>

#include <QWidget>

#include "core/widgets/jump_and_run_mini_game.h"

class QLabel;
class QPushButton;

namespace orv {

// Shown by the main shell when no session could be built after sign-in:
// a restart that builds the session again, and a game while waiting.
class NoConnectionScreen : public QWidget {
    Q_OBJECT

public:
    static constexpr char16_t wifiOffIcon = 0xe648;
    static constexpr char16_t refreshIcon = 0xe5d5;

    // error: what stopped the session (kept, not shown); retry: builds the
    // session again.
    NoConnectionScreen(QString error, std::function<void()> retry,
                       JumpAndRunMiniGame::Options gameOptions = {}, QWidget* parent = nullptr);

    const QString& error() const { return m_errorText; }
    QLabel* messageLabel() const { return m_message; }
    QLabel* hintLabel() const { return m_hint; }
    JumpAndRunMiniGame* game() const { return m_game; }
    QPushButton* restartButton() const { return m_restart; }

private:
    void applyStyle();

    QString m_errorText;
    std::function<void()> m_retry;
    QLabel* m_icon = nullptr;
    QLabel* m_message = nullptr;
    QLabel* m_hint = nullptr;
    JumpAndRunMiniGame* m_game = nullptr;
    QPushButton* m_restart = nullptr;
};

} // namespace orv
