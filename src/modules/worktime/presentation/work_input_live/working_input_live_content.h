#pragma once

#include <functional>
#include <optional>

#include <QList>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"
#include "modules/worktime/models/project_model.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/presentation/work_input_live/worktime_live_project_selector.h"

class QLabel;

namespace orv {

class ActiveTenantIdNotifier;
class ElidedLabel;
class LiveTimerActions;
class LoadStateView;
class TimerMonitorCard;
class WorktimeAuthorizationsNotifier;
class WorktimeInputLive;
struct WorktimeInputLiveState;

// The project the live selector never offers: the one named exactly so.
inline const QString kLiveHiddenProjectName = QStringLiteral("Personal");
QList<ProjectModel> liveSelectableProjects(const QList<ProjectModel>& projects);

// The live capture of the active tenant: the day's worked time against its
// target in the ring card, and below it the project the timer books on, the
// running work and break time and the live controls. Tapping the project
// opens the live selector (start/stop write only); a new project while a
// timer exists books the time so far and starts a new timer on it.
//
// The figures are built once for a tenant (and anew for a language or a
// theme); a one-second ticker then only rewrites them. While they load a
// progress indicator shows, when they failed the failure with "Erneut
// versuchen" (above the figures once they showed).
class WorkingInputLiveContent : public QWidget {
    Q_OBJECT

public:
    // clock: "now" of the figures (null: the process-wide clock).
    explicit WorkingInputLiveContent(AppScope& scope, QWidget* parent = nullptr,
                                     const AppClock* clock = nullptr);
    ~WorkingInputLiveContent() override;

    // Whole hours, two-digit minutes and seconds: 01:02:03, 123:04:05.
    static QString _formatDuration(AppDuration duration);

    // What tests look at; null while not shown.
    TimerMonitorCard* card() const { return m_card; }
    ElidedLabel* projectLabel() const { return m_projectLabel; }
    QLabel* workLabel() const { return m_work; }
    QLabel* breakLabel() const { return m_break; }
    WorktimeLiveControls* controls() const { return m_controls; }
    // The busy, failure and figures stack.
    LoadStateView* loadState() const { return m_view; }
    bool isTicking() const { return m_ticker.isActive(); }
    // Whether a tap on the project label opens the selector.
    bool canChooseProject() const;

    // Runs after a clock-out or a discard went through (the page the
    // content sits on closes then).
    void setOnClockedOut(std::function<void()> onClockedOut) { m_onClockedOut = std::move(onClockedOut); }

    // What the ticker runs every second.
    void tick();
    // Opens the selector with the state of the moment (does nothing
    // without the write level or a value).
    void openProjectSelector();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void tenantChanged();
    // Follows the holders of the active tenant (none: nothing).
    void bindTenant();
    void refresh();
    // Whether the figures show (a failed reload may stand above them).
    bool showsFigures() const;
    // The figures go, to be built anew.
    void dropCard();
    void dropControls();
    QWidget* buildCard();
    QWidget* buildTrackingRow();
    void updateFigures();
    std::optional<WorktimeInputLiveState> liveValue() const;
    AppDuration targetToday() const;
    void switchProject(LiveProjectChoice choice, bool timerExists, std::function<void()> finished);
    void showError(const QString& message) const;
    QDateTime now() const { return AppClock::orCurrent(m_clock).now().toDateTime(); }

    AppScope& m_scope;
    const AppClock* m_clock;
    ActiveTenantIdNotifier& m_tenant;
    std::optional<int> m_tenantId;
    // The holders of the bound tenant.
    WorktimeAuthorizationsNotifier* m_authorizations = nullptr;
    WorktimeInputLive* m_live = nullptr;
    Watch<LiveTimerActions> m_actions;

    LoadStateView* m_view;
    TimerMonitorCard* m_card = nullptr;
    ElidedLabel* m_projectLabel = nullptr;
    QLabel* m_work = nullptr;
    QLabel* m_break = nullptr;
    QPointer<WorktimeLiveControls> m_controls;
    std::function<void()> m_onClockedOut;
    QTimer m_ticker;
};

} // namespace orv
