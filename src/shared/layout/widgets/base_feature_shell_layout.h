#pragma once

#include <QColor>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/navigation/app_tab.h"
#include "shared/layout/feature_shell_metrics.h"

class QVariantAnimation;

namespace orv {

class AppScope;
class DebugConsolePanel;
class DebugConsoleVisibleNotifier;
class PerfectSplitter;
class ShellController;

// A pane of the workspace: a background with its top corners rounded and
// the content clipped to that shape.
class FeatureShellPane : public QWidget {
    Q_OBJECT

public:
    FeatureShellPane(QWidget* content, int topRadius, QWidget* parent = nullptr);

    QWidget* content() const { return m_content; }
    int topRadius() const { return m_radius; }
    QColor color() const { return m_color; }
    void setColor(const QColor& color);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    QWidget* m_host = nullptr;
    QPointer<QWidget> m_content;
    int m_radius;
    QColor m_color;
};

// The frame of a module workspace on the desktop: the drawer on the left,
// then the result pane and the main pane under the main command bar, and
// the debug console below them while its flag is on, all separated by
// draggable splitter bars.
//
// The drawer's width and collapsed flag belong to the module's shell
// controller (by permission key), so they outlast this frame; the result
// width and console height belong to this frame and start again with the
// next one.
class BaseFeatureShellLayout : public QWidget {
    Q_OBJECT

public:
    static constexpr int kDrawerAnimationMs = 160;

    // Views are taken over by the frame; only mainView is required.
    struct Args {
        QString permissionKey;
        QWidget* mainView = nullptr;
        QWidget* drawer = nullptr;
        QWidget* resultView = nullptr;
        QWidget* drawerCommandBar = nullptr;
        QWidget* mainCommandBar = nullptr;
    };

    BaseFeatureShellLayout(AppScope& scope, Args args, QWidget* parent = nullptr);

    // The frame of a module tab: its drawer, command bars and result view
    // as the shell's view factories make them, around mainView.
    static BaseFeatureShellLayout* forTab(AppScope& scope, const AppTabItem& tab, QWidget* mainView,
                                          QWidget* parent = nullptr);

    const QString& permissionKey() const { return m_permissionKey; }
    const FeatureShellPaneSizes& paneSizes() const { return m_sizes; }
    // Where the last layout put everything.
    const FeatureShellGeometry& currentGeometry() const { return m_geometry; }
    // The width the drawer pane shows (it follows the stored width with a
    // short animation unless a drag is under way).
    double shownDrawerWidth() const { return m_shownDrawerWidth; }

    FeatureShellPane* drawerPane() const { return m_drawerPane; }
    PerfectSplitter* drawerSplitter() const { return m_drawerSplitter; }
    QWidget* mainCommandBarStrip() const { return m_mainCommandBarStrip; }
    FeatureShellPane* resultPane() const { return m_resultPane; }
    PerfectSplitter* resultSplitter() const { return m_resultSplitter; }
    FeatureShellPane* mainPane() const { return m_mainPane; }
    PerfectSplitter* consoleSplitter() const { return m_consoleSplitter; }
    FeatureShellPane* consolePane() const { return m_consolePane; }
    // Made the first time the console is shown.
    DebugConsolePanel* consolePanel() const { return m_consolePanel; }

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;

private:
    ShellState shellState() const;
    bool consoleShown() const;
    void followShellState();
    void relayout();
    void applyColors();
    void onDrawerSize(double proposedWidth);
    void onResultSize(double proposedWidth);
    void onConsoleDelta(double delta);

    QPointer<AppScope> m_scope;
    QString m_permissionKey;
    QPointer<ShellController> m_shell;
    QPointer<DebugConsoleVisibleNotifier> m_consoleVisible;

    FeatureShellPaneSizes m_sizes;
    FeatureShellGeometry m_geometry;
    double m_shownDrawerWidth = ShellState::kInitialDrawerWidth;
    bool m_drawerWasShown = false;
    QVariantAnimation* m_drawerAnimation = nullptr;

    FeatureShellPane* m_drawerPane = nullptr;
    PerfectSplitter* m_drawerSplitter = nullptr;
    QWidget* m_mainCommandBarStrip = nullptr;
    FeatureShellPane* m_resultPane = nullptr;
    PerfectSplitter* m_resultSplitter = nullptr;
    FeatureShellPane* m_mainPane = nullptr;
    PerfectSplitter* m_consoleSplitter = nullptr;
    FeatureShellPane* m_consolePane = nullptr;
    DebugConsolePanel* m_consolePanel = nullptr;
    QColor m_railColor;
};

} // namespace orv
