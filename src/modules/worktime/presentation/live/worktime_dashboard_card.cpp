/*
 * Shows today's worked total, the current timer and its break, and keeps them in step with several
 * state holders. A change in the authorisations, hours, bootstrap or live input leads to
 * rebuild(), which hides the view, shows progress or lets a new page be built. Between rebuilds
 * the one-second ticker only rewrites three labels through updateFigures(). buildContent() sets
 * the flags and label pointers that the ticker, the show event and updateFigures() depend on, so
 * updateTicker() has to run after it. m_lastRefresh is shared by the ticker and the midnight
 * timer, so that one day change causes one rebuild between them.
 */
#include "modules/worktime/presentation/live/worktime_dashboard_card.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>
#include <QWindow>

#include "core/components/widgets/load_state_view.h"
#include "core/l10n/app_localizations.h"
#include "core/navigation/route_links.h"
#include "core/permissions/module_keys.h"
#include "core/startup/module_bootstrap.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_date.h"
#include "core/widgets/elided_label.h"
#include "modules/worktime/presentation/live/forgotten_clock_out_dialog.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"
#include "modules/worktime/services/live_timer_day_policy.h"
#include "modules/worktime/state/hours.h"
#include "modules/worktime/state/input_live/worktime_input_live.h"
#include "modules/worktime/state/worktime_authorizations.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "modules/worktime/worktime_routes.h"

namespace orv {

namespace {

constexpr int kLoadingHeight = 160;
constexpr int kSmallText = 12;
// A second timer shot just after midnight must land on the new day.
constexpr int kMidnightSlackMs = 20;

QFont sized(const QFont& base, int pixelSize, int weight) {
    QFont f = base;
    f.setPixelSize(pixelSize);
    f.setWeight(QFont::Weight(weight));
    return f;
}

void setTextColour(QWidget* widget, Argb colour) {
    QPalette p = widget->palette();
    p.setColor(QPalette::WindowText, toQColor(colour));
    widget->setPalette(p);
}

// Two is a minimum width, not a limit: 7 gives "07", 123 stays "123".
QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

} // namespace

// now() reads m_clock, so m_clock has to be initialised before m_lastRefresh; the member order in
// the class, not the order of this list, ensures that.
WorktimeDashboardCard::WorktimeDashboardCard(AppScope& scope, int tenantId, QWidget* parent,
                                             const AppClock* clock)
    : QWidget(parent), m_scope(scope), m_tenantId(tenantId), m_clock(clock),
      m_authorizations(scope.read(worktimeAuthorizationsProvider, tenantId)),
      m_hours(scope.read(hoursProvider, tenantId)),
      m_bootstrap(scope.watch(moduleBootstrapProvider, {ModuleKeys::worktime, tenantId})),
      m_lastRefresh(now()) {
    setObjectName(QStringLiteral("worktimeDashboardCard"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    // The failure's button runs every failed load again in place (the
    // start-up, the live timer's query): the holders stay the ones
    // everybody watches.
    m_view = new LoadStateView(scope, &OverviewLook::loadFailed, this);
    m_view->setProgressPage(buildLoading());
    layout->addWidget(m_view, 0, Qt::AlignTop);
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &WorktimeDashboardCard::tick);
    m_midnight.setSingleShot(true);
    connect(&m_midnight, &QTimer::timeout, this, &WorktimeDashboardCard::onMidnight);
    connect(&m_authorizations, &StateHolder::changed, this, &WorktimeDashboardCard::rebuild);
    // m_hours serves only as a signal here: the total is asked of m_live, and a change of the
    // hours makes the card ask again.
    connect(&m_hours, &StateHolder::changed, this, &WorktimeDashboardCard::rebuild);
    if (m_bootstrap)
        connect(m_bootstrap.get(), &StateHolder::changed, this, &WorktimeDashboardCard::rebuild);
    bindUi(this, [this] { rebuild(); });
    armMidnight();
}

WorktimeDashboardCard::~WorktimeDashboardCard() = default;

// Cuts off instead of rounding: without seconds, 59 s still reads "00:00". Hours do not wrap at a
// day, so 100 hours read "100:00".
QString WorktimeDashboardCard::_duration(AppDuration duration, bool withSeconds) {
    const qint64 seconds =
        std::max<qint64>(0, std::chrono::duration_cast<std::chrono::seconds>(duration).count());
    // 3725 s: 3725 / 3600 = 1 hour, 3725 / 60 = 62 and 62 % 60 = 2 minutes, 3725 % 60 = 5 seconds,
    // so "01:02:05".
    QString text = twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60);
    if (withSeconds)
        text += QLatin1Char(':') + twoDigits(seconds % 60);
    return text;
}

// Called on each rebuild that finds the bootstrap settled. The early return keeps it to one
// connection; a second one would run rebuild() twice for each change of the live input.
void WorktimeDashboardCard::connectLive() {
    if (m_live)
        return;
    m_live = &m_scope.read(worktimeInputLiveProvider, m_tenantId);
    connect(m_live, &StateHolder::changed, this, &WorktimeDashboardCard::rebuild);
}

// The checks go from the outside in: without the start-stop right nothing is shown, whatever has
// loaded; then the bootstrap must have a value, and only then is the live input read. When
// settle() yields no value, no new page is built. Each branch may change m_timerExists or what the
// view shows, so the ticker is settled last, for all of them.
void WorktimeDashboardCard::rebuild() {
    ++m_rebuilds;
    const bool shown = m_authorizations.state().startStop != WorktimeAuthorizationLevel::none;
    m_view->setVisible(shown);
    if (!shown) {
        dropContent();
    } else if (!m_bootstrap) {
        m_view->showProgress();
    } else if (m_view->settle(m_bootstrap->state())) {
        connectLive();
        // A reload keeps the figures shown until its value comes.
        if (const WorktimeInputLiveState* state = m_view->settle(m_live->state()))
            showContent(*state);
    }
    updateTicker();
}

// The order matters. The controls leave the old page first, because a Qt parent deletes its
// children. The new page is built next, which points the three label members at its own labels,
// and only then is the old page dropped, so the members do not point into a dropped page.
void WorktimeDashboardCard::showContent(const WorktimeInputLiveState& state) {
    QWidget* before = m_view->currentPage();
    // The controls outlive the page they sit on.
    if (m_controls)
        m_controls->setParent(this);
    m_view->showPage(buildContent(state));
    m_view->dropPage(before);
}

// Rescues the controls as showContent() does, then clears the flags and label pointers.
// updateFigures() then returns early, and the updateTicker() at the end of rebuild() stops the
// ticker.
void WorktimeDashboardCard::dropContent() {
    if (m_controls)
        m_controls->setParent(this);
    m_view->dropPage(m_view->currentPage());
    m_view->showProgress();
    m_timerExists = false;
    m_earlierDay = false;
    m_total = m_timerValue = m_breakValue = nullptr;
}

void WorktimeDashboardCard::tick() {
    // Off screen, or the window minimised: nothing to show.
    if (!onScreen())
        return;
    const QDateTime at = now();
    // On a new day rewriting the labels is not enough: the timer may now be from an earlier day,
    // which adds the warning and replaces the total. While off screen m_lastRefresh is left alone,
    // so the first tick back on screen still notices a day change missed meanwhile.
    if (!AppDate::isSameDay(at, m_lastRefresh)) {
        m_lastRefresh = at;
        rebuild();
        return;
    }
    if (!m_timerExists)
        return;
    m_lastRefresh = at;
    updateFigures();
}

// If the ticker already noticed the new day, m_lastRefresh is of today and no second rebuild
// follows. The timer is single-shot, so it is armed again in either case; if it fired early, that
// covers the rest of the wait.
void WorktimeDashboardCard::onMidnight() {
    const QDateTime at = now();
    if (!AppDate::isSameDay(at, m_lastRefresh)) {
        m_lastRefresh = at;
        rebuild();
    }
    armMidnight();
}

void WorktimeDashboardCard::armMidnight() {
    const QDateTime at = now();
    // At 22:00 on an ordinary evening this is 7,200,000 ms to midnight plus 20, so 7,200,020.
    const qint64 ms = at.msecsTo(LiveTimerDayPolicy::nextLocalMidnight(at)) + kMidnightSlackMs;
    // The lower bound keeps a zero or negative wait from reaching the timer. The upper one, 25
    // hours or 90,000,000 ms, leaves room for a day made an hour longer by a clock change and fits
    // an int.
    m_midnight.start(int(std::clamp<qint64>(ms, kMidnightSlackMs, 25LL * 3600 * 1000)));
}

bool WorktimeDashboardCard::onScreen() const {
    if (!isVisible())
        return false;
    // isVisible() stays true for a minimised window, so the state of the top-level window is
    // checked separately.
    const QWidget* top = window();
    return !(top->windowState() & Qt::WindowMinimized);
}

// Starting an active QTimer begins its interval anew, so frequent rebuilds would keep pushing the
// next tick away; hence the isActive() check. Minimising is not looked at here: tick() skips its
// work instead.
void WorktimeDashboardCard::updateTicker() {
    if (m_timerExists && isVisible() && m_view->showing() == LoadStateView::Showing::page) {
        if (!m_ticker.isActive())
            m_ticker.start();
    } else {
        m_ticker.stop();
    }
}

void WorktimeDashboardCard::showEvent(QShowEvent* event) {
    QWidget::showEvent(event);
    // Back on screen: the figures are a while old.
    if (m_timerExists)
        updateFigures();
    updateTicker();
}

void WorktimeDashboardCard::hideEvent(QHideEvent* event) {
    QWidget::hideEvent(event);
    updateTicker();
}

// The three labels are set and cleared together, so checking m_total covers them all. For a timer
// from an earlier day the total is a dash, while the timer and break values go on counting.
void WorktimeDashboardCard::updateFigures() {
    if (!m_live || !m_total)
        return;
    m_total->setText(m_earlierDay ? QStringLiteral("—") : _duration(m_live->getWorkDurationTotal(), false));
    m_timerValue->setText(_duration(m_live->getWorkDuration(), true));
    m_breakValue->setText(_duration(m_live->getBreakDuration(), true));
}

QWidget* WorktimeDashboardCard::buildLoading() {
    auto* box = new QWidget;
    box->setObjectName(QStringLiteral("worktimeDashboardLoading"));
    box->setFixedHeight(kLoadingHeight);
    auto* layout = new QVBoxLayout(box);
    auto* busy = new QProgressBar;
    // An equal minimum and maximum of 0 makes QProgressBar show a busy indicator instead of a
    // percentage.
    busy->setRange(0, 0);
    busy->setTextVisible(false);
    busy->setFixedSize(48, 6);
    layout->addWidget(busy, 0, Qt::AlignCenter);
    return box;
}

// Hands the figure's label back through value, still empty; updateFigures() fills it later. The
// optional status sits right beside the name, while the stretch pushes the figure to the right
// edge. key becomes the figure's object name.
QWidget* WorktimeDashboardCard::metricRow(const QString& label, bool emphasised, QWidget* status,
                                          const QString& key, QLabel** value) {
    const int weight = emphasised ? 600 : 400;
    auto* row = new QWidget;
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    auto* name = new QLabel(label);
    name->setFont(sized(font(), kSmallText, weight));
    layout->addWidget(name);
    if (status)
        layout->addWidget(status);
    layout->addStretch(1);
    layout->addSpacing(16 - 8);
    auto* figure = new QLabel;
    figure->setObjectName(key);
    // Roboto's figures are of equal width, so a ticking value keeps its place.
    figure->setFont(sized(font(), kSmallText, weight));
    layout->addWidget(figure);
    *value = figure;
    return row;
}

// Besides building the page this sets m_timerExists, m_earlierDay and the three label pointers.
// The page is returned without a parent for showContent() to hand to the view.
QWidget* WorktimeDashboardCard::buildContent(const WorktimeInputLiveState& state) {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    const ColorScheme& colors = BuildContextX::colors(this);
    m_timerExists = state.startTimeUtc.has_value();
    // The test of m_timerExists comes first because startTimeUtc is dereferenced after it.
    m_earlierDay = m_timerExists && LiveTimerDayPolicy::isFromPreviousLocalDay(
                                        AppInstant::fromDateTime(*state.startTimeUtc), m_clock);
    // The start time decides whether there is a timer, isRunning only whether it runs: no start is
    // stopped, a start with isRunning is running, a start without it is paused.
    const bool running = m_timerExists && state.isRunning;

    auto* body = new QWidget;
    body->setObjectName(QStringLiteral("worktimeDashboardContent"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(0);

    auto* status = new QLabel(!m_timerExists ? l10n.pick(u"Gestoppt", u"Stopped", u"Arrêté", u"Fermo")
                              : running      ? l10n.pick(u"Läuft", u"Running", u"En cours", u"In corso")
                                             : l10n.pick(u"Pause", u"Pause", u"Pause", u"Pausa"));
    status->setObjectName(QStringLiteral("worktime-dashboard-status"));
    status->setFont(sized(font(), kSmallText, 400));
    setTextColour(status, running ? colors.primary : colors.onSurfaceVariant);

    column->addWidget(metricRow(
        l10n.pick(u"Heute gearbeitet", u"Worked today", u"Temps travaillé aujourd’hui", u"Lavorato oggi"),
        true, nullptr, QStringLiteral("worktime-dashboard-total"), &m_total));
    auto* divider = new QFrame;
    divider->setFrameShape(QFrame::HLine);
    divider->setFixedHeight(12);
    divider->setStyleSheet(QStringLiteral("color: %1;").arg(cssColor(colors.outlineVariant)));
    column->addWidget(divider);
    column->addWidget(
        metricRow(l10n.pick(u"Aktueller Timer", u"Current timer", u"Chronomètre actuel", u"Timer attuale"),
                  false, status, QStringLiteral("worktime-dashboard-timer"), &m_timerValue));
    column->addSpacing(6);
    column->addWidget(metricRow(l10n.pick(u"Pause", u"Break", u"Pause", u"Pausa"), false, nullptr,
                                QStringLiteral("worktime-dashboard-break"), &m_breakValue));

    const QString project = state.displaySelectedProjNames.value_or(QString()).trimmed();
    // Compared after trimming, so " / " counts as "/" and gives no project line, just like a
    // missing or blank name.
    if (m_timerExists && !project.isEmpty() && project != QStringLiteral("/")) {
        column->addSpacing(8);
        auto* line = new ElidedLabel(project, 2);
        line->setObjectName(QStringLiteral("worktime-dashboard-project"));
        line->setFont(sized(font(), kSmallText, 400));
        setTextColour(line, colors.onSurfaceVariant);
        column->addWidget(line);
    }
    if (m_earlierDay) {
        column->addSpacing(8);
        auto* warning = new QLabel(forgottenClockOutHint(l10n));
        warning->setObjectName(QStringLiteral("worktime-dashboard-warning"));
        warning->setWordWrap(true);
        applyTextStyle(warning, BuildContextX::textStyle(warning, UITextRole::body, UIRegion::content));
        setTextColour(warning, colors.error);
        column->addWidget(warning);
    }
    if (m_timerExists) {
        column->addSpacing(8);
        // Created with the first timer and moved from page to page afterwards. Without a timer
        // they stay a child of the card and are not put on the page.
        if (!m_controls)
            m_controls = new WorktimeLiveControls(m_scope, m_tenantId, false, {}, this);
        column->addWidget(m_controls);
        // setParent() hides a widget, so controls taken from the previous page have to be shown
        // again.
        m_controls->show();
    }
    column->addSpacing(4);
    auto* link = new QPushButton(l10n.pick(u"Zur Zeiterfassung", u"Open time tracking",
                                           u"Ouvrir la saisie du temps", u"Apri registrazione ore"));
    link->setObjectName(QStringLiteral("worktimeDashboardLink"));
    link->setCursor(Qt::PointingHandCursor);
    applyButtonStyle(link, BuildContextX::textButtonStyle(link, UIRegion::content), ButtonDensity::compact);
    link->setFont(sized(link->font(), kSmallText, link->font().weight()));
    connect(link, &QPushButton::clicked, this,
            [this] { m_scope.read(routeLinksProvider).go(QString::fromLatin1(kWorktimeRoute)); });
    column->addWidget(link, 0, Qt::AlignRight);
    // The new labels are empty until here. Without a timer the ticker does not run, so this call
    // is what fills them.
    updateFigures();
    return body;
}

} // namespace orv
