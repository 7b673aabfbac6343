#pragma once

#include <QDateTime>
#include <QPointer>
#include <QTimer>
#include <QWidget>

#include "core/scope/app_scope.h"
#include "core/time/app_clock.h"

class QLabel;

namespace orv {

class Hours;
class LoadStateView;
class ModuleBootstrapNotifier;
class WorktimeAuthorizationsNotifier;
class WorktimeInputLive;
class WorktimeLiveControls;
struct WorktimeInputLiveState;

// The dashboard's working-time card: today's worked time, the running
// timer with its state and break, its project, a warning for a timer from
// an earlier day, the live controls and a link into the module.
//
// The figures' page is built anew when the data change; a one-second
// ticker then only rewrites the figures. While the data load the card shows
// a small progress bar, when they failed the failure with "Erneut
// versuchen" (above the figures once they showed). It runs while a timer exists and the card is
// on screen (not hidden, not in a minimised window). Without a timer the
// card wakes once after midnight in the application zone.
class WorktimeDashboardCard : public QWidget {
    Q_OBJECT

public:
    // clock: "now" of the ticker (null: the process-wide clock).
    WorktimeDashboardCard(AppScope& scope, int tenantId, QWidget* parent = nullptr,
                          const AppClock* clock = nullptr);
    ~WorktimeDashboardCard() override;

    int tenantId() const { return m_tenantId; }
    // Whether the one-second ticker runs.
    bool isTicking() const { return m_ticker.isActive(); }
    // How often the layout was rebuilt.
    int rebuildCount() const { return m_rebuilds; }

    // "hh:mm" or "hh:mm:ss"; every hour digit is kept, a negative
    // duration counts as zero.
    static QString _duration(AppDuration duration, bool withSeconds);

    // What the ticker runs every second (the benchmark calls it directly).
    void tick();

protected:
    void showEvent(QShowEvent* event) override;
    void hideEvent(QHideEvent* event) override;

private:
    void rebuild();
    void onMidnight();
    void armMidnight();
    void updateTicker();
    void updateFigures();
    void connectLive();
    bool onScreen() const;
    QDateTime now() const { return AppClock::orCurrent(m_clock).now().toDateTime(); }

    void showContent(const WorktimeInputLiveState& state);
    void dropContent();
    QWidget* buildLoading();
    QWidget* buildContent(const WorktimeInputLiveState& state);
    QWidget* metricRow(const QString& label, bool emphasised, QWidget* status, const QString& key,
                       QLabel** value);

    AppScope& m_scope;
    int m_tenantId;
    const AppClock* m_clock;
    WorktimeAuthorizationsNotifier& m_authorizations;
    Hours& m_hours;
    Watch<ModuleBootstrapNotifier> m_bootstrap;
    // Read once the start-up is done.
    WorktimeInputLive* m_live = nullptr;
    LoadStateView* m_view = nullptr;
    // Kept across rebuilds, so a clock-out under way (with its dialog)
    // survives a change of the data.
    QPointer<WorktimeLiveControls> m_controls;
    QLabel* m_total = nullptr;
    QLabel* m_timerValue = nullptr;
    QLabel* m_breakValue = nullptr;
    QTimer m_ticker;
    QTimer m_midnight;
    QDateTime m_lastRefresh;
    bool m_timerExists = false;
    bool m_earlierDay = false;
    int m_rebuilds = 0;
};

} // namespace orv
