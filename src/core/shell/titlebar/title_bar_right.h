#pragma once

#include <QAbstractButton>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/navigation/shell_session.h"
#include "core/shell/titlebar/anchored_menu.h"

class QLabel;
class QToolButton;

namespace orv {

class ShellViews;
class ThemeController;

// The round avatar of the account chip: a spinner while the tenants load,
// "?" when they failed, else the initials of the active tenant's name.
class AccountAvatar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kRadius = 14;

    explicit AccountAvatar(QWidget* parent = nullptr);

    // Empty text: the spinner.
    void setLoading();
    void setText(const QString& text);
    bool isLoading() const { return m_loading; }
    QString text() const { return m_text; }

    QSize sizeHint() const override { return {2 * kRadius, 2 * kRadius}; }

    bool isSpinning() const { return m_spin.isActive(); }

protected:
    void paintEvent(QPaintEvent* event) override;
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    bool m_loading = true;
    QString m_text;
    int m_angle = 0;
    QTimer m_spin;
};

// The user's name and the avatar; a tap opens or closes the account menu.
class AccountChip : public QAbstractButton {
    Q_OBJECT

public:
    explicit AccountChip(QWidget* parent = nullptr);

    QLabel* nameLabel() const { return m_name; }
    AccountAvatar* avatar() const { return m_avatar; }

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* m_name = nullptr;
    AccountAvatar* m_avatar = nullptr;
};

// The right part of the title bar: the theme switch and the account chip
// with its menu. Shows nothing until the session is there.
class TitleBarRight : public QWidget {
    Q_OBJECT

public:
    TitleBarRight(ShellSessionNotifier& session, ThemeController& theme, const ShellViews& views,
                  QWidget* parent = nullptr);
    ~TitleBarRight() override;

    QToolButton* themeSwitch() const { return m_themeSwitch; }
    AccountChip* accountChip() const { return m_chip; }
    bool isMenuOpen() const { return m_menuOpen; }
    AnchoredMenu* menu() const { return m_menu; }

    // Closes the menu when it is open, else opens it.
    void toggleOverlay();

private:
    void sync();
    void syncTheme();
    void showOverlay();

    QPointer<ShellSessionNotifier> m_session;
    QPointer<ThemeController> m_theme;
    const ShellViews& m_views;
    QWidget* m_row = nullptr;
    QToolButton* m_themeSwitch = nullptr;
    bool m_themeIconPending = false;
    AccountChip* m_chip = nullptr;
    QPointer<AnchoredMenu> m_menu;
    bool m_menuOpen = false;
    int m_menuSerial = 0;
};

} // namespace orv
