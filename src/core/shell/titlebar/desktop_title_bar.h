#pragma once

#include <functional>

#include <QPointer>
#include <QWidget>

class QLabel;

namespace orv {

class AppScope;
class ShellSessionNotifier;
class ShellViews;
class TitleBarRight;
class WindowButtons;

// The frameless window's own title bar: dragging it moves the window, a
// double click maximises or restores it; the logo on the left, the search
// control in the centre, the theme switch, account chip and window buttons
// on the right.
class DesktopTitleBar : public QWidget {
    Q_OBJECT

public:
    static constexpr int kHeight = 50;
    static constexpr int kWideBar = 1100;
    static constexpr int kSearchMaxWide = 900;
    static constexpr int kSearchMaxNarrow = 720;
    static constexpr int kEmptySearchHeight = 36;
    // Off the stable track the window's track ribbon lies in the bar's
    // leading corner, a square as high as the bar; the logo and everything
    // after it start this far in, so the ribbon never covers a control.
    static constexpr int kRibbonInset = 44;

    struct Options {
        // The main shell shows the search control; the sign-in screens do not.
        bool showSearch = false;
        // Run when the search control's panel closes.
        std::function<void()> onSearchClosed = {};
    };

    // Reads the session, the theme controller and the shell views of scope.
    DesktopTitleBar(AppScope& scope, Options options, QWidget* parent = nullptr);

    // 900 on a bar at least 1100 wide, else 720.
    int searchAreaMaxWidth() const;
    // The centred area that holds the search control (or its empty box).
    QWidget* searchArea() const { return m_searchArea; }
    // The search control, when one is shown.
    QWidget* searchControl() const { return m_searchControl; }
    TitleBarRight* titleBarRight() const { return m_right; }
    WindowButtons* windowButtons() const { return m_buttons; }

    // Puts the keyboard focus into the search control; false when none is shown.
    bool focusSearchField();

protected:
    bool event(QEvent* event) override;
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;

private:
    void syncSearch();
    void placeSearchArea();
    int leadingInset() const;

    Options m_options;
    QPointer<ShellSessionNotifier> m_session;
    const ShellViews& m_views;
    QWidget* m_logo = nullptr;
    QWidget* m_searchArea = nullptr;
    QPointer<QWidget> m_searchControl;
    std::optional<int> m_searchTenant;
    TitleBarRight* m_right = nullptr;
    WindowButtons* m_buttons = nullptr;
    std::optional<QPoint> m_pressAt;
};

} // namespace orv
