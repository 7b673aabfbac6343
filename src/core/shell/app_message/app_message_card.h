#pragma once

#include <functional>

#include <QFrame>

#include "core/messages/app_message.h"
#include "core/theme/color_scheme.h"

class QProgressBar;
class QPushButton;
class QToolButton;
class QLabel;

namespace orv {

class ElidedLabel;

// One message of the bus: accent colour and icon by type, title, text,
// progress and an optional action button, and a close button. The card
// never changes the bus itself: it asks its owner to dismiss its id.
class AppMessageCard : public QFrame {
    Q_OBJECT

public:
    static constexpr int kWidth = 360;
    static constexpr int kMinHeight = 52;

    explicit AppMessageCard(const AppMessage& message, QWidget* parent = nullptr);

    int messageId() const { return m_message.id; }
    const AppMessage& message() const { return m_message; }
    // Shows a newer version of the same message (progress, final text).
    void setMessage(const AppMessage& message);

    // The accent colour of a message type in a colour scheme.
    static Argb accentColor(AppMessageType type, const ColorScheme& scheme);
    static char16_t iconGlyph(AppMessageType type);

    QToolButton* closeButton() const { return m_close; }
    QPushButton* actionButton() const { return m_action; }
    QProgressBar* progressBar() const { return m_progressBar; }

signals:
    // Close pressed, or the action has finished.
    void dismissRequested(int id);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void restyle();
    void runAction();

    AppMessage m_message;
    QLabel* m_icon = nullptr;
    ElidedLabel* m_title = nullptr;
    ElidedLabel* m_text = nullptr;
    QWidget* m_progress = nullptr;
    QProgressBar* m_progressBar = nullptr;
    QLabel* m_progressLabel = nullptr;
    QPushButton* m_action = nullptr;
    QToolButton* m_close = nullptr;
    bool m_actionRunning = false;
};

} // namespace orv
