/*
 * Shows the running work time of the active tenant and lets the user pick or switch its project.
 * bindTenant attaches the state holders of one tenant, and their change signals lead to refresh,
 * which decides between hidden, progress, failure and the card. A one-second ticker only rewrites
 * the figures of a card that is already there. The card is dropped and rebuilt for a new tenant,
 * language or theme, while the clock controls are carried over as long as the tenant is the same.
 * A click on the project label opens the selector, whose choice comes back through switchProject.
 */
#include "modules/worktime/presentation/work_input_live/working_input_live_content.h"

#include <QEvent>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QVBoxLayout>

#include "core/components/widgets/load_state_view.h"
#include "core/errors/error_bus.h"
#include "core/l10n/app_localizations.h"
#include "core/session/session_manager.h"
#include "core/theme/ui/app_fonts.h"
#include "core/theme/ui/build_context.h"
#include "core/theme/ui/theme_qt.h"
#include "core/time/app_time.h"
#include "core/widgets/elided_label.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/presentation/widgets/overview_widgets.h"
#include "modules/worktime/presentation/work_input_live/timer_monitor_card.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "modules/worktime/services/live_timer/live_timer_actions.h"
#include "modules/worktime/state/input_live/worktime_input_live.h"
#include "modules/worktime/state/worktime_authorizations.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace {

constexpr int kInset = 16;

// Pads only: 5 becomes "05", while 100 stays "100".
QString twoDigits(qint64 value) {
    return QStringLiteral("%1").arg(value, 2, 10, QLatin1Char('0'));
}

QWidget* centredProgress() {
    QWidget* box = OverviewLook::progress();
    box->setObjectName(QStringLiteral("workingInputLiveLoading"));
    box->layout()->setContentsMargins(kInset, kInset, kInset, kInset);
    return box;
}

} // namespace

// Filters by name and keeps the order. The selector is given this list, so the hidden project
// cannot be picked there.
QList<ProjectModel> liveSelectableProjects(const QList<ProjectModel>& projects) {
    QList<ProjectModel> out;
    for (const ProjectModel& p : projects) {
        if (p.name != kLiveHiddenProjectName)
            out.append(p);
    }
    return out;
}

WorkingInputLiveContent::WorkingInputLiveContent(AppScope& scope, QWidget* parent, const AppClock* clock)
    : QWidget(parent), m_scope(scope), m_clock(clock), m_tenant(scope.read(activeTenantIdProvider)),
      m_view(new LoadStateView(scope, &OverviewLook::loadFailed, this)) {
    setObjectName(QStringLiteral("workingInputLiveContent"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    m_view->setProgressPage(centredProgress());
    // In from the edges, as the progress indicator; the card runs to them.
    m_view->failure()->setContentsMargins(kInset, kInset, kInset, kInset);
    layout->addWidget(m_view, 0, Qt::AlignTop);
    // Runs for the widget's whole life; tick() itself decides whether there is anything to update.
    m_ticker.setInterval(1000);
    connect(&m_ticker, &QTimer::timeout, this, &WorkingInputLiveContent::tick);
    m_ticker.start();
    connect(&m_tenant, &StateHolder::changed, this, &WorkingInputLiveContent::tenantChanged);
    // Must precede bindUi, whose callback calls refresh(), and that reads the holders set here
    // without a null check once a tenant is known.
    bindTenant();
    // Builds now, and everything anew for a new language or theme.
    bindUi(this, [this] {
        dropCard();
        refresh();
    });
}

WorkingInputLiveContent::~WorkingInputLiveContent() = default;

// Drops fractions of a second and does not wrap the hours: 3725 seconds give "01:02:05", 100 hours
// give "100:00:00".
QString WorkingInputLiveContent::_formatDuration(AppDuration duration) {
    const qint64 seconds = std::chrono::duration_cast<std::chrono::seconds>(duration).count();
    return twoDigits(seconds / 3600) + QLatin1Char(':') + twoDigits(seconds / 60 % 60) + QLatin1Char(':') +
           twoDigits(seconds % 60);
}

void WorkingInputLiveContent::tenantChanged() {
    // A change signal with the same tenant must not tear down the card and its controls.
    if (m_tenant.state() == m_tenantId)
        return;
    // Comes before dropCard(), which compares the controls' tenant with m_tenantId. With the new
    // id already in place, the controls of the previous tenant are removed rather than kept.
    bindTenant();
    // Another tenant's figures: a failure of theirs is not said above the
    // figures of the tenant before.
    dropCard();
    m_view->showProgress();
    refresh();
}

// Leaves either both holders and the actions set, or all of them null when there is no tenant. The
// old holders are disconnected first; otherwise a change of the previous tenant would still
// trigger refresh() here.
void WorkingInputLiveContent::bindTenant() {
    const std::optional<int> tenant = m_tenant.state();
    for (QObject* holder : {static_cast<QObject*>(m_authorizations), static_cast<QObject*>(m_live)}) {
        if (holder)
            disconnect(holder, nullptr, this, nullptr);
    }
    m_authorizations = nullptr;
    m_live = nullptr;
    m_actions.reset();
    m_tenantId = tenant;
    if (tenant) {
        m_authorizations = &m_scope.read(worktimeAuthorizationsProvider, *tenant);
        m_live = &m_scope.read(worktimeInputLiveProvider, *tenant);
        m_actions = m_scope.watch(liveTimerActionsProvider, *tenant);
        connect(m_authorizations, &StateHolder::changed, this, &WorkingInputLiveContent::refresh);
        connect(m_live, &StateHolder::changed, this, &WorkingInputLiveContent::refresh);
    }
}

std::optional<WorktimeInputLiveState> WorkingInputLiveContent::liveValue() const {
    if (!m_live)
        return std::nullopt;
    const AsyncValue<WorktimeInputLiveState>& live = m_live->state();
    // A reload keeps showing the value it replaces.
    return live.hasValue() ? live.valueOrNull() : live.previousValue();
}

// Needs write permission and visible figures. It is asked both for the cursor shape and again when
// the click arrives, since the cursor alone stops nobody.
bool WorkingInputLiveContent::canChooseProject() const {
    return m_authorizations && m_authorizations->state().startStop == WorktimeAuthorizationLevel::write &&
           showsFigures();
}

// A card can exist while the view shows progress or a failure instead, so the pointer alone is not
// enough.
bool WorkingInputLiveContent::showsFigures() const {
    return m_card && m_view->showing() == LoadStateView::Showing::page;
}

// The one place that chooses what is visible, and it can run at any time: each call starts from
// the current state and builds only what is not there yet. Permission is checked first, then the
// tenant, then the loaded value.
void WorkingInputLiveContent::refresh() {
    const bool hidden = m_tenantId && m_authorizations->state().startStop == WorktimeAuthorizationLevel::none;
    m_view->setVisible(!hidden);
    if (hidden) {
        // Called explicitly because dropCard() would keep controls of the same tenant, and here
        // the right to use them is gone.
        dropControls();
        dropCard();
        m_view->showProgress();
        return;
    }
    if (!m_tenantId) {
        m_view->showProgress();
        return;
    }
    // A reload keeps the figures shown until its value comes.
    const WorktimeInputLiveState* state = m_view->settle(m_live->state());
    // No value to show, so whatever settle() left in the view stays and no card is built.
    if (!state)
        return;
    // Also creates the project label and the time labels that the lines below write to.
    if (!m_card)
        buildCard();
    // Has to happen before the cursor is set: canChooseProject() asks whether the page is the one
    // showing.
    m_view->showPage(m_card);
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_projectLabel->setText(state->displaySelectedProjNames.value_or(
        l10n.pick(u"Projekt wählen", u"Select project", u"Sélectionner un projet", u"Seleziona progetto")));
    m_projectLabel->setCursor(canChooseProject() ? Qt::PointingHandCursor : Qt::ArrowCursor);
    // A new card starts at zero, so it is filled at once rather than at the next tick.
    updateFigures();
}

void WorkingInputLiveContent::dropCard() {
    // The controls outlive the figures of the same tenant, so a clock-out
    // under way (with its dialog) goes on; taken out before their page goes.
    if (m_controls && m_controls->tenantId() == m_tenantId)
        m_controls->setParent(this);
    else
        dropControls();
    // m_card can be null here, for instance when the tenant changes before a card was built.
    m_view->dropPage(m_card);
    m_card = nullptr;
    m_projectLabel = nullptr;
    // These labels live inside the page, so their pointers must not outlast it.
    m_work = m_break = nullptr;
}

void WorkingInputLiveContent::dropControls() {
    if (!m_controls)
        return;
    // Later: the change may come from inside their own signal.
    m_controls->hide();
    m_controls->deleteLater();
    m_controls = nullptr;
}

QWidget* WorkingInputLiveContent::buildCard() {
    const AppLocalizations& l10n = BuildContextX::l10n(this);
    m_card = new TimerMonitorCard(
        AppDuration(0), AppDuration(0),
        l10n.pick(u"Arbeitszeit", u"Working hours", u"Temps de travail", u"Ore lavorative"),
        buildTrackingRow());
    return m_card;
}

// Builds the card's footer and sets the label pointers as it goes. Needs a tenant, since new
// controls are made for *m_tenantId; refresh() returns before this point without one.
QWidget* WorkingInputLiveContent::buildTrackingRow() {
    const bool desktop = BuildContextX::isDesktopLayout(this);
    auto* row = new QWidget;
    row->setObjectName(QStringLiteral("workingInputLiveRow"));

    m_projectLabel = new ElidedLabel(QString(), desktop ? 1 : 2);
    m_projectLabel->setObjectName(QStringLiteral("workingInputLiveProject"));
    // The label's clicks are caught in eventFilter().
    m_projectLabel->installEventFilter(this);

    auto* time = new QWidget;
    time->setObjectName(QStringLiteral("workingInputLiveTime"));
    auto* timeColumn = new QVBoxLayout(time);
    timeColumn->setContentsMargins(0, 0, 0, 0);
    timeColumn->setSpacing(0);
    timeColumn->addStretch(1);
    m_work = new QLabel;
    m_work->setObjectName(QStringLiteral("workingInputLiveWork"));
    m_break = new QLabel;
    m_break->setObjectName(QStringLiteral("workingInputLiveBreak"));
    for (QLabel* l : {m_work, m_break}) {
        l->setAlignment(Qt::AlignCenter);
        timeColumn->addWidget(l);
    }
    timeColumn->addStretch(1);
    applyTextStyle(m_work, BuildContextX::textStyle(this, desktop ? UITextRole::body : UITextRole::title,
                                                    UIRegion::content));
    applyTextStyle(m_break, BuildContextX::textStyle(this, UITextRole::label, UIRegion::content));
    // Stays hidden until updateFigures() finds a break of at least a second.
    m_break->hide();

    // Made in the row: the controls show themselves as they are made, and
    // without a parent that is a window of their own, which takes the
    // keyboard's window from the user.
    if (!m_controls)
        m_controls = new WorktimeLiveControls(
            m_scope, *m_tenantId, true,
            [this] {
                if (m_onClockedOut)
                    m_onClockedOut();
            },
            row);

    if (desktop) {
        applyTextStyle(m_projectLabel, BuildContextX::textStyle(this, UITextRole::body, UIRegion::content));
        time->setFixedHeight(52);
        auto* layout = new QHBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        // With their size hints ignored, the parts share the width 2:1:2 by stretch alone, and a
        // long project name cannot push the time off centre.
        for (QWidget* part : {static_cast<QWidget*>(m_projectLabel), time})
            part->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_controls->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        layout->addWidget(m_projectLabel, 2, Qt::AlignVCenter);
        layout->addWidget(time, 1);
        layout->addWidget(m_controls, 2, Qt::AlignVCenter);
    } else {
        applyTextStyle(m_projectLabel, BuildContextX::textStyle(this, UITextRole::title, UIRegion::content));
        time->setFixedHeight(72);
        auto* layout = new QVBoxLayout(row);
        layout->setContentsMargins(0, 0, 0, 0);
        layout->setSpacing(0);
        layout->addSpacing(16);
        layout->addWidget(m_projectLabel);
        layout->addSpacing(8 + 16);
        auto* icon = new QLabel;
        icon->setPixmap(
            materialIcon(QStringLiteral("timer"), 24, toQColor(BuildContextX::colors(this).onSurface))
                .pixmap(24, 24));
        layout->addWidget(icon, 0, Qt::AlignHCenter);
        layout->addWidget(time);
        layout->addSpacing(16);
        layout->addWidget(m_controls, 0, Qt::AlignRight);
    }
    // Changing a widget's parent hides it, so kept controls would stay invisible without this.
    m_controls->show();
    return row;
}

// Zero without a tenant or without an entry for the day, which leaves the card's rings empty. The
// date is taken anew on each call, so the target follows when midnight passes.
AppDuration WorkingInputLiveContent::targetToday() const {
    if (!m_tenantId)
        return AppDuration(0);
    const std::optional<RequiredHoursModel> today =
        m_scope.read(requiredHoursProvider, *m_tenantId).getByDate(now());
    return today ? AppTime::doubleHoursToDuration(today->effectiveRequiredHours()) : AppDuration(0);
}

void WorkingInputLiveContent::tick() {
    // An invisible widget is skipped; the durations are read from the holder each time, so no tick
    // has to be made up for.
    if (showsFigures() && isVisible())
        updateFigures();
}

void WorkingInputLiveContent::updateFigures() {
    if (!m_card || !m_live)
        return;
    // The card gets the total and the label below it gets getWorkDuration(), two separate readings
    // of the holder. The card's target is looked up again with every update.
    m_card->setDurations(m_live->getWorkDurationTotal(), targetToday());
    m_work->setText(_formatDuration(m_live->getWorkDuration()));
    const AppDuration pause = m_live->getBreakDuration();
    // Under a whole second there is no break to speak of.
    const bool showBreak = pause >= std::chrono::seconds(1);
    if (showBreak)
        m_break->setText(_formatDuration(pause));
    m_break->setVisible(showBreak);
}

// Acts on the release and only inside the label, so pressing and then dragging away cancels the
// click. Returning true keeps a handled release from the label itself.
bool WorkingInputLiveContent::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_projectLabel && event->type() == QEvent::MouseButtonRelease &&
        static_cast<QMouseEvent*>(event)->button() == Qt::LeftButton &&
        m_projectLabel->rect().contains(static_cast<QMouseEvent*>(event)->position().toPoint())) {
        openProjectSelector();
        return true;
    }
    return QWidget::eventFilter(watched, event);
}

void WorkingInputLiveContent::openProjectSelector() {
    const std::optional<WorktimeInputLiveState> state = liveValue();
    if (!state || !canChooseProject())
        return;
    const int tenant = *m_tenantId;
    const QList<ProjectStructureModel>& structures = m_scope.read(projectStructuresProvider, tenant).state();
    // The project is derived from the chosen structure, by finding the record with its id. With no
    // structure chosen, or one missing from the list, it stays empty and the selector opens
    // without a project.
    std::optional<int> projectId;
    for (const ProjectStructureModel& s : structures) {
        if (state->projectStructureId && s.id == *state->projectStructureId) {
            projectId = s.projectId;
            break;
        }
    }
    // Filled by position, so the order here has to match the fields of Params. The flag after the
    // ids says whether a start time is set.
    WorktimeLiveProjectSelector::Params params{
        liveSelectableProjects(m_scope.read(projectsProvider, tenant).state()),
        structures,
        m_scope.read(projectSegmentsProvider, tenant).state(),
        m_scope.read(projectArticlesProvider, tenant).state(),
        projectId,
        state->projectStructureId,
        state->projectSegementId,
        state->projectArticleId,
        state->startTimeUtc.has_value(),
        [this](LiveProjectChoice choice, bool timerExists, std::function<void()> finished) {
            switchProject(choice, timerExists, std::move(finished));
        },
    };
    showWorktimeLiveProjectSelector(this, std::move(params));
}

void WorkingInputLiveContent::showError(const QString& message) const {
    m_scope.read(errorBusProvider).show(message);
}

// Without a timer this only stores the choice. With one it books the running timer, resets the
// live state, selects the new project and starts again, each step waiting for the one before to
// succeed. Every branch ends in finished(), so the caller learns of the end on failure too.
void WorkingInputLiveContent::switchProject(LiveProjectChoice choice, bool timerExists,
                                            std::function<void()> finished) {
    if (!m_tenantId || !m_live) {
        finished();
        return;
    }
    // Captured by value for the callbacks below: m_live may point to another tenant's holder by
    // the time the booking returns.
    WorktimeInputLive* live = m_live;
    // Shows its own error and returns whether the choice was accepted, so callers need not report
    // it again.
    auto select = [this, live, choice] {
        const Status selected = live->setSelectedProject(choice.projectId, choice.structureId,
                                                         choice.segmentId, choice.articleId);
        if (!selected.isOk())
            showError(selected.errorMessage());
        return selected.isOk();
    };
    // Nothing to book, and no timer is started either.
    if (!timerExists) {
        select();
        finished();
        return;
    }
    // The switch runs to its end for the tenant it began with.
    auto actions =
        std::make_shared<Watch<LiveTimerActions>>(m_scope.watch(liveTimerActionsProvider, *m_tenantId));
    // A timer of an earlier day cannot be booked up to now: its end is
    // chosen on its start day in the forgotten clock-out prompt.
    if ((*actions)->needsForgottenClockOut()) {
        // Tells the selector it is done before the prompt is requested. The new choice is not
        // applied on this path.
        finished();
        m_scope.read(forgottenClockOutRequestsProvider).request(*m_tenantId);
        return;
    }
    (*actions)->finalizeCurrentTimer(std::nullopt, this,
                                     [this, live, actions, select, finished](LiveTimerClockOutResult booked) {
                                         // The old timer was not booked, so neither the selection
                                         // nor the live state is touched.
                                         if (!booked.success) {
                                             // The data side reported a server failure; a refusal before
                                             // the call (the weekly limit, nothing to book) is shown here.
                                             if (!booked.retryable && !booked.failureMessage.isEmpty())
                                                 showError(booked.failureMessage);
                                             finished();
                                             return;
                                         }
                                         // Only after a successful booking, as it clears the live
                                         // state, and before select(), so that the new choice is
                                         // set on the cleared state. If select() fails, the
                                         // booking stands and no new timer starts.
                                         live->reset();
                                         if (!select()) {
                                             finished();
                                             return;
                                         }
                                         (*actions)->start(this, [actions, finished](bool) { finished(); });
                                     });
}

} // namespace orv
