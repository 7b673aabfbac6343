#pragma once

#include <functional>

#include <QPointer>
#include <QString>
#include <QWidget>

class QLabel;
class QToolButton;
class QVariantAnimation;

namespace orv {

// A module on a narrow screen when the module has no narrow arrangement of
// its own: a top bar with the module's title, the search and account
// buttons of the narrow layouts and, when the module has a drawer, a
// button that slides the drawer in from the left over the page (or, on a
// page below a module's root, a back button instead); below the bar the
// module's main view.
class NarrowFallbackPage : public QWidget {
    Q_OBJECT

public:
    static constexpr int kTopBarHeight = 56;
    static constexpr int kDrawerWidth = 304;
    static constexpr int kSlideMs = 200;

    // Takes over body and the optional drawer, search and account widgets.
    struct Parts {
        QString title{};
        QWidget* body = nullptr;
        QWidget* drawer = nullptr;
        QWidget* searchButton = nullptr;
        QWidget* accountButton = nullptr;
        // Set: a back button at the left that calls it.
        std::function<void()> back = {};
    };

    explicit NarrowFallbackPage(Parts parts, QWidget* parent = nullptr);

    QLabel* titleLabel() const { return m_title; }
    // Present only when there is a drawer.
    QToolButton* drawerButton() const { return m_drawerButton; }
    // Present only with a back action.
    QToolButton* backButton() const { return m_backButton; }
    QWidget* drawerPanel() const { return m_drawerPanel; }
    QWidget* body() const { return m_body; }
    bool isDrawerOpen() const { return m_open; }

    void openDrawer();
    void closeDrawer();

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void placeDrawer(double shown);

    QLabel* m_title = nullptr;
    QToolButton* m_drawerButton = nullptr;
    QToolButton* m_backButton = nullptr;
    QPointer<QWidget> m_body;
    QWidget* m_scrim = nullptr;
    QWidget* m_drawerPanel = nullptr;
    QVariantAnimation* m_slide = nullptr;
    // 0 closed, 1 open; what the drawer shows of itself.
    double m_shown = 0;
    bool m_open = false;
};

} // namespace orv
