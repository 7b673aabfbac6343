#include "core/shell/main_shell.h"

#include <set>

#include <QApplication>
#include <QHBoxLayout>
#include <QPainter>
#include <QShortcut>
#include <QStackedLayout>
#include <QTimer>

#include "core/diagnostic/debug_log_notifier.h"
#include "core/errors/error_bus.h"
#include "core/live/gateway_connection.h"
#include "core/messages/app_message_bus.h"
#include "core/navigation/shell_controller.h"
#include "core/navigation/tenant_nav_store.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/enabled_modules.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/shell/app_message/app_message_overlay.h"
#include "core/shell/main_navigation.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/startup/module_bootstrap.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/live_timer_day_policy.h"
#include "core/widgets/no_connection_screen.h"

namespace orv {

namespace {

const QString kWorktimeKey = QStringLiteral("ovtime");
const QString kSearchPathPrefix = QStringLiteral("/fullsearch");

QRgb backgroundOf(const QWidget* widget) {
    return BuildContextX::theme(widget).brightness == Brightness::dark ? MainShell::kDarkBackground
                                                                       : MainShell::kLightBackground;
}

QString pathOf(const QString& location) {
    const int q = location.indexOf(QLatin1Char('?'));
    return q < 0 ? location : location.left(q);
}

// A page filled with the shell's background colour.
class ShellPage : public QWidget {
public:
    explicit ShellPage(QWidget* parent) : QWidget(parent) {
        bindUi(this, [this] { update(); });
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(backgroundOf(this)));
    }
};

// The indeterminate progress ring of the loading page.
class ProgressRing : public QWidget {
public:
    static constexpr int kSize = 36;

    explicit ProgressRing(QWidget* parent) : QWidget(parent) {
        setObjectName(QStringLiteral("sessionProgress"));
        setFixedSize(kSize, kSize);
        m_spin.setInterval(40);
        connect(&m_spin, &QTimer::timeout, this, [this] {
            m_angle = (m_angle + 12) % 360;
            update();
        });
    }

protected:
    void showEvent(QShowEvent*) override { m_spin.start(); }
    void hideEvent(QHideEvent*) override { m_spin.stop(); }
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.setRenderHint(QPainter::Antialiasing);
        QPen pen(toQColor(BuildContextX::colors(this).primary));
        pen.setWidthF(4);
        pen.setCapStyle(Qt::RoundCap);
        p.setPen(pen);
        p.drawArc(QRectF(rect()).adjusted(3, 3, -3, -3), -m_angle * 16, 270 * 16);
    }

private:
    QTimer m_spin;
    int m_angle = 0;
};

} // namespace

MainShell::MainShell(AppScope& scope, NavigationShell* navigation, QWidget* branchArea, QWidget* parent)
    : QWidget(parent), m_scope(&scope), m_nav(navigation), m_session(&scope.read(sessionManagerProvider)),
      m_permissions(&scope.read(actionPermissionsManagerProvider)),
      m_places(&scope.read(tenantNavStoreProvider)), m_connection(&scope.read(gatewayConnectionProvider)),
      m_errors(&scope.read(errorBusProvider)), m_errorLog(&scope.read(errorLogProvider)),
      m_messages(&scope.read(appMessageBusProvider)),
      m_debugConsole(&scope.read(debugConsoleVisibleProvider)), m_hooks(scope.read(shellHooksProvider)) {
    setObjectName(QStringLiteral("mainShell"));
    m_nav->setParent(this);

    // 1. The error bus first, so nothing raised while the shell builds is lost.
    connect(m_errors, &StateHolder::changed, this, &MainShell::onErrorEvent);

    m_content = new QStackedLayout(this);

    m_loading = new ShellPage(this);
    m_loading->setObjectName(QStringLiteral("sessionLoading"));
    auto* loadingBox = new QVBoxLayout(m_loading);
    loadingBox->addWidget(new ProgressRing(m_loading), 0, Qt::AlignCenter);
    m_content->addWidget(m_loading);

    // The window layout: title bar, the navigation column beside the branch
    // area, status bar; the message cards lie over all of it.
    m_layout = new ShellPage(this);
    m_layout->setObjectName(QStringLiteral("shellLayout"));
    m_layout->setFocusPolicy(Qt::StrongFocus);
    auto* column = new QVBoxLayout(m_layout);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);
    QPointer<MainShell> self(this);
    m_titleBar = new DesktopTitleBar(scope,
                                     {.showSearch = true,
                                      .onSearchClosed =
                                          [self] {
                                              if (self)
                                                  self->afterFrame([self] { self->focusKeyboardNode(true); });
                                          }},
                                     m_layout);
    column->addWidget(m_titleBar);
    auto* row = new QHBoxLayout;
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(0);
    auto* navColumn = new QWidget(m_layout);
    navColumn->setObjectName(QStringLiteral("navigationColumn"));
    navColumn->setFixedWidth(kNavigationWidth);
    auto* navBox = new QVBoxLayout(navColumn);
    navBox->setContentsMargins(0, 0, 0, 0);
    m_navigation = new MainNavigation(navColumn);
    navBox->addWidget(m_navigation);
    row->addWidget(navColumn);
    branchArea->setParent(m_layout);
    row->addWidget(branchArea, 1);
    column->addLayout(row, 1);
    m_statusBar = new AppStatusBar(scope, m_layout);
    column->addWidget(m_statusBar);
    m_overlay = new AppMessageOverlay(m_messages, m_layout);
    m_content->addWidget(m_layout);
    connect(m_navigation, &MainNavigation::tabClicked, this, &MainShell::openTab);

    // 2. Shortcuts: search focus and the debug console, with Ctrl and Meta.
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_E, Qt::META | Qt::Key_E}) {
        auto* s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, this, [this] { m_titleBar->focusSearchField(); });
    }
    for (const QKeyCombination key : {Qt::CTRL | Qt::Key_D, Qt::META | Qt::Key_D}) {
        auto* s = new QShortcut(QKeySequence(key), this);
        connect(s, &QShortcut::activated, this, [this] {
            if (m_debugConsole)
                m_debugConsole->toggle();
        });
    }

    // 3. The session, with a first call for its current value.
    connect(m_session, &StateHolder::changed, this, &MainShell::onSessionChanged);
    connect(m_nav, &NavigationShell::locationChanged, this, &MainShell::rebuild);
    connect(m_permissions, &StateHolder::changed, this, &MainShell::rebuild);
    connect(m_connection, &StateHolder::changed, this, &MainShell::onConnectionChanged);
    onSessionChanged();
    onConnectionChanged();

    // The gateway connection opens once per shell, after the first frame.
    afterFrame([this] {
        if (!m_connectStarted && m_connection) {
            m_connectStarted = true;
            m_connection->open();
        }
        focusKeyboardNode(false);
    });
}

MainShell::~MainShell() = default;

void MainShell::afterFrame(std::function<void()> fn) {
    postToUi(this, std::move(fn));
}

MainShell::Content MainShell::content() const {
    QWidget* current = m_content->currentWidget();
    if (current == m_layout)
        return Content::layout;
    return current && current == m_failure ? Content::failed : Content::loading;
}

void MainShell::showContent() {
    const AsyncValue<SessionModel>& session = m_session->state();
    if (session.hasValue()) {
        dropFailureScreen();
        if (m_content->currentWidget() != m_layout) {
            m_content->setCurrentWidget(m_layout);
            // The shortcuts work without a click into the window first.
            afterFrame([this] { focusKeyboardNode(false); });
        }
        return;
    }
    if (session.hasError()) {
        if (!m_failure || m_failure->error() != session.errorMessage()) {
            dropFailureScreen();
            QPointer<SessionManager> manager = m_session;
            m_failure = new NoConnectionScreen(session.errorMessage(), [manager] {
                if (manager)
                    manager->build();
            });
            m_content->addWidget(m_failure);
        }
        m_content->setCurrentWidget(m_failure);
        return;
    }
    m_content->setCurrentWidget(m_loading);
}

void MainShell::dropFailureScreen() {
    if (!m_failure)
        return;
    m_content->removeWidget(m_failure);
    // Later: its own restart button may be what brought us here.
    m_failure->deleteLater();
    m_failure = nullptr;
}

void MainShell::onSessionChanged() {
    if (!m_session)
        return;
    const std::optional<int> previous = m_tenant;
    const std::optional<int> next = m_session->activeTenantId();
    if (next) {
        m_tenant = next;
        startModules(*next);
        if (previous && *previous != *next) {
            if (m_hooks.liveTimer.stopWatcher)
                m_hooks.liveTimer.stopWatcher(*previous);
            m_lastPromptKey.reset();
            recordPlaceNow(*previous);
            restorePlace(*next);
        }
    }
    // After the restore was asked for: the place on screen is still the
    // tenant left, and must neither be recorded for the new one nor be
    // replaced by its first tab.
    rebuild();
}

QList<AppTabItem> MainShell::visibleTabsOf(int tenantId) const {
    return m_permissions ? visibleTabs(enabledModules(*m_permissions, tenantId)) : visibleTabs({});
}

void MainShell::rebuild() {
    if (!m_session)
        return;
    showContent();
    const std::optional<int> tenant = m_session->activeTenantId();
    if (!tenant)
        return;
    const QList<AppTabItem> visible = visibleTabsOf(*tenant);
    const int branch = m_nav->currentIndex();
    const QString location = m_nav->currentLocation();
    recordPlaceLater(*tenant, visible, branch, location);
    m_navigation->setTabs(visible, selectedItem(visible, branch, location));
}

std::optional<int> MainShell::selectedItem(const QList<AppTabItem>& visible, int branch,
                                           const QString& location) {
    if (pathOf(location).startsWith(kSearchPathPrefix))
        return std::nullopt;
    for (qsizetype i = 0; i < visible.size(); ++i) {
        if (visible[i].branchIndex == branch)
            return int(i);
    }
    if (m_restoring)
        return std::nullopt;
    // The branch on screen has no tab here (a permission went): the first
    // visible tab takes over.
    const int first = visible.first().branchIndex;
    afterFrame([this, first] { m_nav->goBranch(first, true); });
    return 0;
}

void MainShell::recordPlaceLater(int tenantId, const QList<AppTabItem>& visible, int branch,
                                 const QString& location) {
    const bool shown = std::any_of(visible.begin(), visible.end(),
                                   [branch](const AppTabItem& t) { return t.branchIndex == branch; });
    const std::optional<AppTabItem> tab = tabByBranchIndex(branch);
    if (!shown || !tab)
        return;
    afterFrame([this, tenantId, id = tab->id, location] {
        // A restore in progress still shows the tenant left: nothing of it
        // may land in the new tenant's memory.
        if (m_restoring || !m_places)
            return;
        m_places->setActiveTab(tenantId, id);
        m_places->setLocation(tenantId, id, location);
    });
}

void MainShell::recordPlaceNow(int tenantId) {
    const std::optional<AppTabItem> tab = tabByBranchIndex(m_nav->currentIndex());
    if (!tab || !m_places)
        return;
    m_places->setActiveTab(tenantId, tab->id);
    m_places->setLocation(tenantId, tab->id, m_nav->currentLocation());
}

void MainShell::restorePlace(int tenantId) {
    m_restoring = true;
    afterFrame([this, tenantId] {
        if (m_places) {
            std::set<AppTabId> ids;
            for (const AppTabItem& t : visibleTabsOf(tenantId))
                ids.insert(t.id);
            const TenantNavSnapshot snap = m_places->resolveForTenant(ids, tenantId);
            const AppTabItem& tab = tabById(snap.activeTab);
            goToLocation(tab, snap.tabLocations.value(tab.id, tab.path));
        }
        afterFrame([this] {
            m_restoring = false;
            rebuild();
        });
    });
}

void MainShell::goToLocation(const AppTabItem& tab, const QString& location) {
    if (!location.isEmpty() && location != tab.path) {
        m_nav->go(location);
        // A location the router no longer knows leaves the tab at its start.
        if (m_nav->currentIndex() == tab.branchIndex)
            return;
    }
    m_nav->goBranch(tab.branchIndex, true);
}

void MainShell::openTab(int visibleIndex) {
    if (!m_session)
        return;
    const std::optional<int> tenant = m_session->activeTenantId();
    if (!tenant)
        return;
    const QList<AppTabItem> visible = visibleTabsOf(*tenant);
    if (visibleIndex < 0 || visibleIndex >= visible.size())
        return;
    recordPlaceNow(*tenant);
    const AppTabItem tab = visible[visibleIndex];
    if (!m_scope)
        return;
    if (m_nav->currentIndex() == tab.branchIndex) {
        m_scope->read(shellControllerProvider, tab.permissionKey).toggleDrawer();
        return;
    }
    goToTab(*tenant, tab.id, [this, key = tab.permissionKey] {
        if (m_scope)
            m_scope->read(shellControllerProvider, key).markActivated();
    });
}

void MainShell::goToTab(int tenantId, AppTabId id, std::function<void()> done) {
    const AppTabItem& tab = tabById(id);
    if (m_places) {
        goToLocation(tab, m_places->getSnap(tenantId).tabLocations.value(id));
        m_places->setActiveTab(tenantId, id);
    }
    const std::optional<SearchCategory> category = searchCategoryForTab(tab.permissionKey);
    if (m_hooks.setSearchCategory) {
        m_hooks.setSearchCategory(tenantId, category, this, [done = std::move(done)](Unit) { done(); });
        return;
    }
    afterFrame(std::move(done));
}

void MainShell::startModules(int tenantId) {
    if (!m_scope || !m_permissions)
        return;
    AppScope& scope = *m_scope;
    auto permitted = [this, tenantId](const QString& key) {
        return m_permissions->checkPermission(key, tenantId) > 0;
    };
    // Each start-up runs at its first read and is kept for the scope's life.
    if (permitted(QStringLiteral("personendaten")))
        scope.read(membersBootstrapProvider, tenantId);
    if (permitted(QStringLiteral("raumverwaltung")))
        scope.read(eventsBootstrapProvider, tenantId);
    if (permitted(QStringLiteral("dokumentverwaltung")))
        scope.read(documentBootstrapProvider, tenantId);
    if (permitted(kWorktimeKey)) {
        scope.read(worktimeBootstrapProvider, tenantId);
        // The start-up starts the tenant's watcher only the first time; a
        // switch away stopped it, so a return starts it again.
        if (m_hooks.liveTimer.startWatcher)
            m_hooks.liveTimer.startWatcher(tenantId);
        watchLiveTimer(tenantId);
    } else {
        stopWatchingLiveTimer();
        m_lastPromptKey.reset();
    }
}

void MainShell::onConnectionChanged() {
    if (!m_connection)
        return;
    const std::optional<AsyncValue<Unit>>& state = m_connection->state();
    if (!state || !state->hasError()) {
        m_connectionFailureShown = false;
        return;
    }
    // Once per failure; a new attempt that fails again is a new failure.
    if (m_connectionFailureShown)
        return;
    m_connectionFailureShown = true;
    const QString text = QStringLiteral("Connection failed: ") + state->errorMessage();
    afterFrame([this, text] {
        if (m_messages)
            m_messages->error(text, {.title = QStringLiteral("Verbindung"), .persistent = false});
    });
}

void MainShell::onErrorEvent() {
    if (!m_errors || !m_errors->state())
        return;
    const ErrorEvent event = *m_errors->state();
    if (m_errorLog)
        m_errorLog->add(event);
    if (m_messages)
        m_messages->show(event.message, kErrorDuration, AppMessageType::error);
    // The same text raised again is then a new event.
    m_errors->clear();
}

void MainShell::watchLiveTimer(int tenantId) {
    stopWatchingLiveTimer();
    if (!m_hooks.liveTimer.watch)
        return;
    QPointer<MainShell> self(this);
    m_liveTimerWatch =
        m_hooks.liveTimer.watch(tenantId, [self, tenantId](const std::optional<ShellLiveTimer>& timer) {
            if (self)
                self->onLiveTimer(tenantId, timer);
        });
}

void MainShell::stopWatchingLiveTimer() {
    m_liveTimerWatch.reset();
}

void MainShell::onLiveTimer(int tenantId, const std::optional<ShellLiveTimer>& timer) {
    if (!timer) {
        m_lastPromptKey.reset();
        return;
    }
    // A paused timer of an earlier day is settled by the working-time
    // module itself.
    if (!timer->isRunning || !LiveTimerDayPolicy::isFromPreviousLocalDay(timer->startTimeUtc))
        return;
    const QString key = QString::number(timer->id) + QLatin1Char(':') +
                        timer->startTimeUtc.toUtc().toString(Qt::ISODateWithMs);
    if (m_promptOpen || key == m_lastPromptKey)
        return;
    m_lastPromptKey = key;
    afterFrame([this, tenantId, start = timer->startTimeUtc] { raisePrompt(tenantId, start); });
}

void MainShell::raisePrompt(int tenantId, AppInstant start) {
    const ShellHooks::LiveTimerSlot& slot = m_hooks.liveTimer;
    if (m_promptOpen || !slot.showDialog)
        return;
    m_promptOpen = true;
    slot.showDialog(this, start, this, [this, tenantId](std::optional<ForgottenClockOutResult> result) {
        const ShellHooks::LiveTimerSlot& slot = m_hooks.liveTimer;
        auto closed = [this](bool) { promptClosed(); };
        if (!result) {
            promptClosed();
        } else if (result->decision == ForgottenClockOutDecision::discard && slot.discardPreviousDayTimer) {
            slot.discardPreviousDayTimer(tenantId, this, closed);
        } else if (result->decision == ForgottenClockOutDecision::clockOut && result->endUtc &&
                   slot.finishForgottenClockOut) {
            slot.finishForgottenClockOut(tenantId, *result->endUtc, this, closed);
        } else {
            promptClosed();
        }
    });
}

void MainShell::promptClosed() {
    m_promptOpen = false;
}

void MainShell::focusKeyboardNode(bool takeBack) {
    if (m_content->currentWidget() != m_layout || !m_layout->isVisible() || !m_layout->isEnabled())
        return;
    // At start the focus stays where the user already put it.
    if (!takeBack && m_layout->isAncestorOf(QApplication::focusWidget()))
        return;
    m_layout->setFocus();
}

} // namespace orv
