#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <utility>
#include <vector>

#include <QList>
#include <QPointer>
#include <QString>
#include <QWidget>

#include "core/navigation/app_tab.h"
#include "core/navigation/navigation_shell.h"
#include "core/navigation/shell_hooks.h"
#include "core/widgets/no_connection_screen.h"

class QStackedLayout;

namespace orv {

class ActionPermissionsManager;
class AppMessageBus;
class AppMessageOverlay;
class AppScope;
class AppStatusBar;
class DebugConsoleVisibleNotifier;
class DesktopTitleBar;
class ErrorBus;
class ErrorLogNotifier;
class GatewayConnection;
class MainNavigation;
class ModuleStartup;
class SessionManager;
class ShellNavigator;

// The content of the window while a user is signed in: the title bar, the
// navigation column, the branch area and the status bar, with the message
// cards over them. It shows what its core parts decide: the modules of the
// active tenant start (ModuleStartup), the tab and location of each tenant
// are remembered and brought back (ShellNavigator), the modules' prompts
// follow the active tenant (ShellPrompt). It opens the gateway
// connection and shows the texts of the error bus. While the session is
// loading it shows a progress ring, when the session failed the
// no-connection screen.
//
// Work that needs the finished frame (recording and restoring the place,
// moving to a visible tab, focusing, the prompt, the connection message)
// runs from the event loop after the current event, in the order asked.
class MainShell : public QWidget {
    Q_OBJECT

public:
    static constexpr int kNavigationWidth = 70;
    static constexpr QRgb kDarkBackground = 0xFF3B3B3B;
    static constexpr QRgb kLightBackground = 0xFFF3F3F3;
    static constexpr std::chrono::milliseconds kErrorDuration{5000};

    enum class Content { loading, failed, layout };

    // Takes over navigation; branchArea (the router's branch pages) goes
    // into the layout.
    MainShell(AppScope& scope, NavigationShell* navigation, QWidget* branchArea, QWidget* parent = nullptr);
    ~MainShell() override;

    Content content() const;
    DesktopTitleBar* titleBar() const { return m_titleBar; }
    MainNavigation* navigation() const { return m_navigation; }
    AppStatusBar* statusBar() const { return m_statusBar; }
    AppMessageOverlay* messageOverlay() const { return m_overlay; }
    // While the session failed.
    NoConnectionScreen* noConnectionScreen() const { return m_failure; }
    // What takes the keyboard focus when the shell is shown.
    QWidget* keyboardFocusNode() const { return m_layout; }
    bool isRestoring() const;
    bool isPromptOpen() const;

    // A click on visible tab i of the navigation column.
    void openTab(int visibleIndex);

private:
    void afterFrame(std::function<void()> fn);
    void onSessionChanged();
    void showContent();
    void dropFailureScreen();
    void rebuild();
    QList<AppTabItem> visibleTabsOf(int tenantId) const;
    void startModules(int tenantId);
    void onConnectionChanged();
    void onErrorEvent();
    // afterSearch: the search panel closed, and the keyboard is taken only
    // from the search field or from nowhere.
    void focusKeyboardNode(bool afterSearch);

    NavigationShell* m_nav;
    QPointer<SessionManager> m_session;
    QPointer<ActionPermissionsManager> m_permissions;
    QPointer<GatewayConnection> m_connection;
    QPointer<ErrorBus> m_errors;
    QPointer<ErrorLogNotifier> m_errorLog;
    QPointer<AppMessageBus> m_messages;
    QPointer<DebugConsoleVisibleNotifier> m_debugConsole;
    ShellHooks m_hooks;
    ShellNavigator* m_navigator = nullptr;
    std::unique_ptr<ModuleStartup> m_startup;
    // With the permission key of the module each belongs to.
    std::vector<std::pair<QString, std::unique_ptr<ShellPrompt>>> m_prompts;

    QStackedLayout* m_content = nullptr;
    QWidget* m_loading = nullptr;
    QPointer<NoConnectionScreen> m_failure;
    QWidget* m_layout = nullptr;
    DesktopTitleBar* m_titleBar = nullptr;
    MainNavigation* m_navigation = nullptr;
    AppStatusBar* m_statusBar = nullptr;
    AppMessageOverlay* m_overlay = nullptr;

    // The active tenant of the last session value that had one.
    std::optional<int> m_tenant;
    // The branch on screen at the last layout: a change shows its tab.
    int m_shownBranch = -1;
    bool m_connectStarted = false;
    // The connection's current failure has been reported.
    bool m_connectionFailureShown = false;
};

} // namespace orv
