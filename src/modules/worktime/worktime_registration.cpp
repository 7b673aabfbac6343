/*
 * Connects the working-time module to the registries held by the application scope and builds the
 * callbacks through which the forgotten clock-out prompt reaches the live timer. Registration
 * stores factories and lambdas; the drawer, the push dispatcher and the prompt are made or looked
 * up when one of these is called. The slot's callbacks find their services by tenant id at the
 * time of the call, so one slot serves several tenants. The stored lambdas hold the scope by
 * reference, so the scope has to outlive them.
 */
#include "modules/worktime/worktime_registration.h"

#include <QPointer>
#include <QWidget>

#include "core/l10n/app_locale.h"
#include "core/live/global_event_dispatcher.h"
#include "core/navigation/shell_hooks.h"
#include "core/permissions/module_keys.h"
#include "core/scope/app_scope.h"
#include "core/shell/views/shell_views.h"
#include "core/startup/module_bootstrap.h"
#include "modules/worktime/presentation/live/forgotten_clock_out_dialog.h"
#include "modules/worktime/presentation/live/worktime_dashboard_cards.h"
#include "modules/worktime/presentation/live/worktime_live_controls.h"
#include "modules/worktime/presentation/routes/worktime_route_pages.h"
#include "modules/worktime/presentation/shell/work_time_drawer.h"
#include "modules/worktime/services/live_timer/live_timer_actions.h"
#include "modules/worktime/services/live_timer/live_timer_lifecycle_coordinator.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "modules/worktime/worktime_app.h"
#include "modules/worktime/worktime_data_dispatcher.h"

namespace orv {

namespace {

// No timer stays no timer. breakStart is filled only when the model has a break start, so an empty
// one means the model held none.
std::optional<ShellLiveTimer> shellTimerOf(const std::optional<LiveTimerModel>& timer) {
    if (!timer)
        return std::nullopt;
    std::optional<AppInstant> breakStart;
    if (timer->breakStartTimeUtc)
        breakStart = AppInstant::fromDateTime(*timer->breakStartTimeUtc);
    return ShellLiveTimer{timer->id, AppInstant::fromDateTime(timer->startTimeUtc), timer->isRunning,
                          breakStart};
}

} // namespace

LiveTimerSlot worktimeLiveTimerSlot(AppScope& scope, QWidget* shell) {
    LiveTimerSlot slot;
    // The returned object is the subscription: it is the context of the connection, so destroying
    // it ends the notices. The caller must keep it for as long as it wants values.
    slot.watch = [&scope](int tenantId, std::function<void(std::optional<ShellLiveTimer>)> onValue) {
        LiveTimer& timer = scope.read(liveTimerProvider, tenantId);
        auto subscription = std::make_unique<QObject>();
        QObject::connect(&timer, &StateHolder::changed, subscription.get(),
                         [&timer, onValue] { onValue(shellTimerOf(timer.state())); });
        // Delivers the current state at once, because changed alone would not report a timer that
        // is already there. onValue therefore runs for the first time before the caller holds the
        // subscription.
        onValue(shellTimerOf(timer.state()));
        return subscription;
    };
    // The first start is the bootstrap's, once the tenant's data is there;
    // after that a return to the tenant starts it again.
    slot.startWatcher = [&scope](int tenantId) {
        const ModuleBootstrapNotifier* bootstrap =
            scope.existing(moduleBootstrapProvider, {ModuleKeys::worktime, tenantId});
        // No notifier, or one whose state has no value yet, starts nothing here. The result of
        // read is unused; the call is made for its effect of bringing the coordinator to life.
        if (bootstrap && bootstrap->state().hasValue())
            scope.read(liveTimerLifecycleProvider, tenantId);
    };
    // Counterpart of startWatcher: same provider, same tenant key, so other tenants' coordinators
    // stay untouched.
    slot.stopWatcher = [&scope](int tenantId) { scope.invalidate(liveTimerLifecycleProvider, tenantId); };
    slot.showDialog = &showForgottenClockOutDialog;
    slot.discardPreviousDayTimer = [&scope](int tenantId, const ShellLiveTimer& timer, QObject* context,
                                            Callback<Status> done) {
        // The text is fetched before the request and captured by value, so the answer does not
        // need the scope.
        const QString failed = scope.read(appLocalizationsProvider).l10n().worktimeTimerDiscardFailed();
        // The action takes the id and the start as a UTC date-time, hence the conversion from
        // AppInstant. Its plain bool becomes a Status: true is ok, false carries the text fetched
        // above.
        scope.read(liveTimerActionsProvider, tenantId)
            .discardPreviousDayTimer(
                timer.id, timer.startTimeUtc.toDateTime().toUTC(), context,
                [done, failed](bool deleted) { done(deleted ? Status::ok(Unit{}) : Status::fail(failed)); });
    };
    slot.removeBookedTimer = [&scope](int tenantId, const ShellLiveTimer& timer, QObject* context,
                                      Callback<Status> done) {
        const QString failed = scope.read(appLocalizationsProvider).l10n().worktimeBookedTimerNotRemoved();
        scope.read(liveTimerActionsProvider, tenantId)
            .discardBookedTimer(
                {timer.id, timer.startTimeUtc.toDateTime().toUTC()}, context,
                [done, failed](bool removed) { done(removed ? Status::ok(Unit{}) : Status::fail(failed)); });
    };
    // Answers directly instead of through a callback, for the same id and UTC start that
    // removeBookedTimer passes.
    slot.isBookedByHand = [&scope](int tenantId, const ShellLiveTimer& timer) {
        return scope.read(liveTimerActionsProvider, tenantId)
            .isBookedByHand({timer.id, timer.startTimeUtc.toDateTime().toUTC()});
    };
    // The shell is held as a QPointer because it may be destroyed while the clock-out is still
    // under way; the pointer then reads as null.
    slot.finishForgottenClockOut = [&scope, shell = QPointer<QWidget>(shell)](
                                       int tenantId, AppInstant end, QObject* context,
                                       Callback<ForgottenClockOutOutcome> done) {
        const QString failed = scope.read(appLocalizationsProvider).l10n().worktimeClockOutFailed();
        scope.read(liveTimerActionsProvider, tenantId)
            .finishForgottenClockOut(
                end.toDateTime().toUTC(), context,
                [&scope, shell, tenantId, done, failed](LiveTimerClockOutResult result) {
                    if (result.success)
                        return done(Status::ok(Unit{}));
                    // The reason given by the clock-out wins; the general text stands in when that
                    // reason is empty.
                    const Status refused =
                        Status::fail(result.failureMessage.isEmpty() ? failed : result.failureMessage);
                    // Booking by hand needs the entry, its origin and a window to open over.
                    // Without one of them the refusal is the whole answer. The dereferences below
                    // rely on this check.
                    if (!result.editable || !result.editableFrom || !shell)
                        return done(refused);
                    // A rule refused the entry: it opens with the chosen
                    // times for the user to book, as the live controls do.
                    done(ForgottenClockOutOutcome(
                        refused,
                        [&scope, shell, tenantId, entry = *result.editable, from = *result.editableFrom,
                         reason = result.failureMessage](QObject* c, Callback<ByHandOutcome> booked) {
                            // The user may take up the offer long after the refusal, so the shell
                            // is checked again. If it is gone, the caller still gets an answer:
                            // notBooked.
                            if (!shell)
                                return deliver<ByHandOutcome>(c, std::move(booked), ByHandOutcome::notBooked);
                            // reason is the clock-out's own message and may be empty; the general
                            // text is not substituted here.
                            bookLiveTimerByHand(scope, tenantId, shell, entry, from, reason, c,
                                                std::move(booked));
                        }));
                });
    };
    return slot;
}

// The data side (start-up, pushed changes and the live timer's day
// handling), the pages with their frame and the drawer.
void registerWorktimeModule(AppScope& scope) {
    worktimeRoutes(scope);
    addWorktimeDashboardCards(scope);
    // A new drawer is built per call and belongs to the parent it is given.
    scope.read(shellViewsProvider)
        .setModuleView(
            AppTabId::worktime, ModuleViewRole::drawer,
            [&scope](const ModuleView&, QWidget* parent) { return new WorkTimeDrawer(scope, parent); });
    scope.read(moduleBootstrapsProvider).set(ModuleKeys::worktime, &WorktimeApp::bootstrap);
    // The dispatcher is looked up when the lambda runs, not during registration. The pointer
    // returned refers to the scope's object, so the receiver must not delete it.
    scope.read(globalEventDispatcherProvider)
        .registerDispatcher(WorktimeDataDispatcher::kActions, [&scope]() -> ModuleEventDispatcher* {
            return &scope.read(worktimeDataDispatcherProvider);
        });
    // Each prompt gets a slot of its own, bound to the shell it is made for.
    scope.read(shellHooksProvider).prompts[ModuleKeys::worktime] = [&scope](QWidget* shell) {
        return std::make_unique<ForgottenClockOutShellPrompt>(worktimeLiveTimerSlot(scope, shell), shell,
                                                              &scope.read(forgottenClockOutRequestsProvider));
    };
}

} // namespace orv
