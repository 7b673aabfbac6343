#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QPointer>
#include <QWidget>

namespace orv {

// One window button: an icon centred in a 46 x 40 box that takes its hover
// colour while the pointer is over it.
class WinButton : public QAbstractButton {
    Q_OBJECT

public:
    static constexpr int kWidth = 46;
    static constexpr int kHeight = 40;
    static constexpr int kIconSize = 16;

    WinButton(char16_t glyph, const QString& tip, QColor hoverColor, QWidget* parent = nullptr);

    void setGlyph(char16_t glyph);
    char16_t glyph() const { return m_glyph; }
    QColor hoverColor() const { return m_hover; }
    // The red close button keeps a white icon on hover in both themes.
    void setHoverIconWhite(bool white) { m_hoverIconWhite = white; }

    QSize sizeHint() const override { return {kWidth, kHeight}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    char16_t m_glyph;
    QColor m_hover;
    bool m_hoverIconWhite = false;
};

// Minimise, maximise or restore, and close for the frameless window.
class WindowButtons : public QWidget {
    Q_OBJECT

public:
    explicit WindowButtons(QWidget* parent = nullptr);

    WinButton* minimizeButton() const { return m_minimize; }
    WinButton* maximizeButton() const { return m_maximize; }
    WinButton* closeButton() const { return m_close; }
    // The window's state as last read.
    bool isMaximized() const { return m_maximized; }

    // Maximises the window, or restores it when it is maximised.
    void toggleMaximize();

protected:
    void showEvent(QShowEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshMaximized();
    void watchWindow();

    WinButton* m_minimize = nullptr;
    WinButton* m_maximize = nullptr;
    WinButton* m_close = nullptr;
    QPointer<QWidget> m_window;
    bool m_maximized = false;
};

} // namespace orv
