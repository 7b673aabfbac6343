#include "core/shell/main_shell.h"

#include <algorithm>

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
#include "core/navigation/shell_navigator.h"
#include "core/permissions/action_permissions_manager.h"
#include "core/permissions/enabled_modules.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "core/shell/app_message/app_message_overlay.h"
#include "core/shell/main_navigation.h"
#include "core/shell/statusbar/app_status_bar.h"
#include "core/shell/titlebar/desktop_title_bar.h"
#include "core/startup/module_startup.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/widgets/keyboard_neighbours.h"
#include "core/widgets/no_connection_screen.h"

namespace orv {

namespace {

QRgb backgroundOf(const QWidget* widget) {
    return BuildContextX::theme(widget).brightness == Brightness::dark ? MainShell::kDarkBackground
                                                                       : MainShell::kLightBackground;
}

// A page filled with the shell's background colour.
class ShellPage : public QWidget {
public:
    explicit ShellPage(QWidget* parent) : QWidget(parent) {
        bindUi(this, [this] { update(); });
    }

    // The part whose widgets keep the keyboard among themselves when the
    // one that has it goes.
    void keepKeyboardIn(QWidget* pages) {
        m_pages = pages;
        setKeyboardScope(pages);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter p(this);
        p.fillRect(rect(), QColor::fromRgba(backgroundOf(this)));
    }

    // Qt asks here (through the parents) where the keyboard goes when the
    // widget that has it is hidden or disabled, and would hand it on in the
    // window's Tab order, from a page's last field round to the title bar's
    // search field. In the pages it stays: a widget disabled where it stands
    // (a button while its save runs) hands it back to the one before it,
    // where the user came from; one that goes (its page made anew) to the
    // next one, which took its place; with none, to the keyboard node.
    bool focusNextPrevChild(bool next) override {
        QWidget* leaving = window()->focusWidget();
        if (!m_pages || !leaving || !m_pages->isAncestorOf(leaving) ||
            (leaving->isVisible() && leaving->isEnabled()))
            return QWidget::focusNextPrevChild(next);
        if (QWidget* near = nearestTabFocusable(leaving, !leaving->isVisible()))
            near->setFocus(Qt::OtherFocusReason);
        else
            setFocus(Qt::OtherFocusReason);
        return true;
    }

private:
    QPointer<QWidget> m_pages;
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
    : QWidget(parent), m_nav(navigation), m_session(&scope.read(sessionManagerProvider)),
      m_permissions(&scope.read(actionPermissionsManagerProvider)),
      m_connection(&scope.read(gatewayConnectionProvider)), m_errors(&scope.read(errorBusProvider)),
      m_errorLog(&scope.read(errorLogProvider)), m_messages(&scope.read(appMessageBusProvider)),
      m_debugConsole(&scope.read(debugConsoleVisibleProvider)), m_hooks(scope.read(shellHooksProvider)) {
    setObjectName(QStringLiteral("mainShell"));
    m_nav->setParent(this);
    m_navigator = new ShellNavigator(
        scope, *m_nav, [this](int tenantId) { return visibleTabsOf(tenantId); }, m_hooks, this);
    m_startup = std::make_unique<ModuleStartup>(scope, *m_permissions);
    for (const auto& [moduleKey, make] : m_hooks.prompts) {
        if (std::unique_ptr<ShellPrompt> prompt = make ? make(this) : nullptr)
            m_prompts.emplace_back(moduleKey, std::move(prompt));
    }
    connect(m_navigator, &ShellNavigator::restored, this, &MainShell::rebuild);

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
    auto* layout = new ShellPage(this);
    layout->keepKeyboardIn(branchArea);
    m_layout = layout;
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

bool MainShell::isRestoring() const {
    return m_navigator->isRestoring();
}

bool MainShell::isPromptOpen() const {
    return std::any_of(m_prompts.begin(), m_prompts.end(),
                       [](const auto& entry) { return entry.second->isOpen(); });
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
            for (const auto& entry : m_prompts)
                entry.second->left(*previous);
            m_navigator->recordNow(*previous);
            m_navigator->restore(*next);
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
    const int branch = m_nav->currentIndex();
    if (branch != m_shownBranch) {
        m_shownBranch = branch;
        m_startup->tabShown(branch, *tenant);
    }
    m_navigator->recordLater(*tenant);
    const QList<AppTabItem> visible = visibleTabsOf(*tenant);
    m_navigation->setTabs(visible, m_navigator->selectedItem(visible));
}

void MainShell::openTab(int visibleIndex) {
    if (!m_session)
        return;
    if (const std::optional<int> tenant = m_session->activeTenantId())
        m_navigator->openTab(*tenant, visibleIndex);
}

void MainShell::startModules(int tenantId) {
    m_startup->start(tenantId);
    for (const auto& [moduleKey, prompt] : m_prompts) {
        if (m_startup->permits(moduleKey, tenantId))
            prompt->follow(tenantId);
        else
            prompt->stop();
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

void MainShell::focusKeyboardNode(bool afterSearch) {
    if (m_content->currentWidget() != m_layout || !m_layout->isVisible() || !m_layout->isEnabled())
        return;
    QWidget* focus = QApplication::focusWidget();
    if (afterSearch) {
        // Back from the search field, or from nowhere; a click or Tab that
        // closed the panel put the keyboard where the user wants it.
        const QWidget* search = m_titleBar->searchControl();
        if (focus && !(search && (focus == search || search->isAncestorOf(focus))))
            return;
    } else if (m_layout->isAncestorOf(focus)) {
        // At start the focus stays where the user already put it.
        return;
    }
    m_layout->setFocus();
}

} // namespace orv
