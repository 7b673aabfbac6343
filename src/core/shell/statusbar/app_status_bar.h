#pragma once

#include <chrono>

#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/status/status_bar_texts.h"

class QLabel;

namespace orv {

class AppScope;
class GatewayStatusNotifier;
class ShellSessionNotifier;

// The dot of the connection state.
class ConnectionDotWidget : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSize = 10;

    explicit ConnectionDotWidget(QWidget* parent = nullptr);
    void setDot(ConnectionDot dot);
    ConnectionDot dot() const { return m_dot; }
    static QColor colorOf(ConnectionDot dot);

signals:
    void dotChanged(orv::ConnectionDot dot);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    ConnectionDot m_dot = ConnectionDot::orange;
};

// The bottom line of the main window: the tenant the user works in, the
// gateway connection with a short flash at every heartbeat, and the
// program's version. It only shows; it has no controls.
class AppStatusBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 28;
    static constexpr std::chrono::milliseconds kFlash{180};

    // Reads the session, the gateway's connection state and the version
    // label of scope.
    explicit AppStatusBar(AppScope& scope, QWidget* parent = nullptr);

    QString tenantText() const;
    QString connectionText() const;
    ConnectionDot dot() const;
    ConnectionDotWidget* dotWidget() const { return m_dot; }
    QString versionText() const;
    bool isFlashing() const { return m_flash; }
    // How long a heartbeat keeps the dot light green.
    std::chrono::milliseconds flashDuration() const { return m_flashTimer.intervalAsDuration(); }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void sync();
    void onHeartbeat();

    QPointer<ShellSessionNotifier> m_session;
    QPointer<GatewayStatusNotifier> m_status;
    QLabel* m_buildingIcon = nullptr;
    QLabel* m_tenant = nullptr;
    ConnectionDotWidget* m_dot = nullptr;
    QLabel* m_connection = nullptr;
    QLabel* m_infoIcon = nullptr;
    QLabel* m_version = nullptr;
    bool m_flash = false;
    QTimer m_flashTimer;
};

} // namespace orv
