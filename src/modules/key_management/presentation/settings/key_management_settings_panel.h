#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"

class QLabel;
class QPushButton;
class QStackedWidget;
class QToolButton;
class QVariantAnimation;

namespace orv {

class NoticeBar;

// The key-management settings side panel: a list of the settings tabs and,
// once one is chosen, its screen with a way back. The chosen screen is made
// once and kept until "Zurück"; list and screen cross-fade.
class KeyManagementSettingsPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kFadeMs = 200;

    struct Tab {
        QString title;
        QString icon;
        std::function<QWidget*(AppScope&, int tenantId)> build;
    };

    KeyManagementSettingsPanel(AppScope& scope, int tenantId, std::function<void()> onClose,
                               QWidget* parent = nullptr);

    const QList<Tab>& tabs() const { return m_tabs; }
    QLabel* titleLabel() const { return m_title; }
    QToolButton* backButton() const { return m_back; }
    QToolButton* closeButton() const { return m_close; }
    QWidget* list() const { return m_list; }
    // The tab buttons of the list, in order.
    const QList<QPushButton*>& tabButtons() const { return m_tabButtons; }
    // The open screen, or null on the list.
    QWidget* screen() const { return m_screen; }
    NoticeBar* notices() const { return m_notices; }
    bool isFading() const;

    void openTab(int index);
    void navigateBack();

private:
    void navigateTo(const QString& title, QWidget* screen);
    void show(QWidget* page);
    void updateHeader();

    AppScope& m_scope;
    int m_tenantId;
    std::function<void()> m_onClose;
    QList<Tab> m_tabs;
    QString m_screenTitle;
    QPointer<QWidget> m_screen;

    QWidget* m_backSlot = nullptr;
    QToolButton* m_back = nullptr;
    QLabel* m_title = nullptr;
    QToolButton* m_close = nullptr;
    QStackedWidget* m_body = nullptr;
    QWidget* m_list = nullptr;
    QList<QPushButton*> m_tabButtons;
    QVariantAnimation* m_fade = nullptr;
    NoticeBar* m_notices = nullptr;
};

} // namespace orv
