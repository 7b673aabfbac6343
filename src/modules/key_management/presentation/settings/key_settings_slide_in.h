#pragma once

#include <QPointer>
#include <QWidget>

#include "core/scope/app_scope.h"

class QPropertyAnimation;

namespace orv {

class KeyManagementSettingsPanel;

// The settings panel as a modal side sheet: a dimmed barrier over the
// window below its title bar (whose window buttons stay in reach) and the
// panel sliding in at its right edge. It is modal for the keyboard too:
// the focus moves into the panel, Tab stays in it and Escape closes it. A
// click on the barrier, the panel's close button, Escape or dismiss()
// slides it out; it then deletes itself and emits closed().
class KeySettingsSlideIn : public QWidget {
    Q_OBJECT

public:
    static constexpr int kSlideMs = 250;

    // window: the top-level widget the sheet covers (its parent).
    KeySettingsSlideIn(AppScope& scope, int tenantId, QWidget* window);

    KeyManagementSettingsPanel* panel() const { return m_panel; }
    int panelWidth() const;
    bool isClosing() const { return m_closing; }

    void dismiss();

signals:
    void closed();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    void place();

    // The phone's share of the window rather than the desktop's.
    bool m_mobile = false;
    KeyManagementSettingsPanel* m_panel = nullptr;
    QPropertyAnimation* m_slide = nullptr;
    bool m_closing = false;
    // Where the focus was before, given back on closing.
    QPointer<QWidget> m_previousFocus;
};

} // namespace orv
