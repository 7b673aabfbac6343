/*
 * Runs a tenant's start-up as a chain of asynchronous steps, where the callback of one request
 * starts the next. A shared Run carries the scope, tenant, context, repository and error bus
 * through the chain, and the loaded data goes into the tenant's holders. Failures of the lists and
 * of the configuration are shown and passed over; the outcome of the live input at the end decides
 * the status given to done.
 */
#include "modules/worktime/worktime_app.h"

#include <functional>
#include <memory>

#include "core/errors/error_bus.h"
#include "modules/worktime/data/worktime_repository.h"
#include "modules/worktime/services/live_timer/live_timer_lifecycle_coordinator.h"
#include "modules/worktime/state/input_live/worktime_input_live.h"
#include "modules/worktime/state/worktime_state_providers.h"

namespace orv {

namespace {

// Each step copies the shared pointer to this record, so it lives until the last callback is gone.
// The references in it are not kept alive that way: scope, repository and bus must outlast the
// start-up.
struct Run {
    AppScope& scope;
    int tenantId;
    // Becomes null when the context object is destroyed, where a plain pointer would dangle
    // between two steps.
    QPointer<QObject> context;
    WorktimeRepository& repository;
    ErrorBus& errors;

    void showFailure(const std::optional<RepoError>& error, const QString& fallback) const {
        // The fallback covers both a result without an error object and an error whose message is
        // empty, so the user never gets a blank notice.
        const QString message = error ? error->message() : QString();
        errors.show(message.isEmpty() ? fallback : message);
    }
};

// A pointer to one of the repository's list queries. The query passed to loadList() fixes T, and
// the holder must then accept a list of that type.
template <class T>
using ListQuery = void (WorktimeRepository::*)(int, QObject*, Callback<RepoResult<QList<T>>>);

// One list: set on success; on failure shown, emptied, and on all the same.
template <class T, class Holder>
void loadList(std::shared_ptr<Run> run, ListQuery<T> query, Holder& holder, QString fallback,
              std::function<void()> next) {
    (run->repository.*query)(run->tenantId, run->context,
                             [run, &holder, fallback, next](RepoResult<QList<T>> result) {
                                 if (result.isSuccess()) {
                                     // A success that carries no data counts as an empty list and
                                     // shows no error.
                                     holder.set(result.data().value_or(QList<T>{}));
                                 } else {
                                     run->showFailure(result.error(), fallback);
                                     holder.set({});
                                 }
                                 // Stands outside both branches, since the chain would stop here
                                 // for good if a failure skipped it.
                                 next();
                             });
}

// The hour entries, like loadList, keeping the bookings and pushes that
// arrive while the request is under way.
void loadHoursStep(std::shared_ptr<Run> run, std::function<void()> next) {
    // The holder is handed to loadHours(), so the callback does not set it as loadList() does; it
    // just reports a failure and goes on.
    loadHours(run->scope.read(hoursProvider, run->tenantId), run->repository, run->context,
              HoursLoadFailure::empty, [run, next](RepoResult<QList<HourModel>> result) {
                  if (!result.isSuccess())
                      run->showFailure(result.error(), QStringLiteral("Fehler beim Laden der Stunden."));
                  next();
              });
    // From now on a list the load leaves empty is loaded again; not at
    // once, since the load above is under way.
    run->scope.read(hoursReloadProvider, run->tenantId);
}

// Runs next once the live input has its first value.
void awaitLiveInput(std::shared_ptr<Run> run, Callback<Status> next) {
    WorktimeInputLive& live = run->scope.read(worktimeInputLiveProvider, run->tenantId);
    // Returns whether the input has settled, with a value or an error, and if so has already
    // called next. It serves both the immediate check and the wait for changes.
    auto settle = [&live, next]() -> bool {
        const AsyncValue<WorktimeInputLiveState>& state = live.state();
        if (state.isLoading())
            return false;
        next(state.hasError() ? Status::fail(state.failure()) : Status::ok({}));
        return true;
    };
    // Checked before connecting: an input that is already loaded may send no further change, and
    // the start-up would wait forever.
    if (settle())
        return;
    // The slot needs its own connection in order to end it, but connect() returns that only after
    // the lambda is made. The shared handle is captured empty and filled by the assignment.
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&live, &StateHolder::changed, run->context, [settle, connection] {
        // Without this, every later change of the live input would run next again.
        if (settle())
            QObject::disconnect(*connection);
    });
}

} // namespace

void WorktimeApp::bootstrap(AppScope& scope, int tenantId, QObject* context, Callback<Status> done) {
    auto run =
        std::make_shared<Run>(Run{scope, tenantId, QPointer<QObject>(context),
                                  scope.read(worktimeRepositoryProvider), scope.read(errorBusProvider)});
    // The steps are defined from last to first, because each lambda captures the one that follows
    // it by value. Nothing runs until loadList() is called at the end of the function.
    auto finish = [run, done](Status status) {
        if (!status.isOk())
            return done(std::move(status));
        // The day handling of the tenant starts with its first read.
        run->scope.read(liveTimerLifecycleProvider, run->tenantId);
        done(Status::ok({}));
    };
    auto config = [run, finish] {
        run->repository.queryWorktimeConfig(
            run->tenantId, run->context, [run, finish](RepoResult<WorktimeConfigModel> result) {
                WorktimeConfig& holder = run->scope.read(worktimeConfigProvider, run->tenantId);
                // Unlike a list, a configuration that is missing from a successful result is
                // treated as a failure: the fallback text is shown if there is no error message,
                // and the holder is cleared.
                if (result.isSuccess() && result.data()) {
                    holder.set(*result.data());
                } else {
                    run->showFailure(result.error(),
                                     QStringLiteral("Fehler beim Laden der Arbeitszeit-Konfiguration."));
                    holder.clear();
                }
                // Reached with or without a configuration, so its absence does not end the
                // start-up.
                awaitLiveInput(run, finish);
            });
    };
    auto hours = [run, config] { loadHoursStep(run, config); };
    auto required = [run, hours] {
        loadList(run, &WorktimeRepository::queryRequiredHours,
                 run->scope.read(requiredHoursProvider, run->tenantId),
                 QStringLiteral("Fehler beim Laden der Sollstunden."), hours);
    };
    auto articles = [run, required] {
        loadList(run, &WorktimeRepository::queryProjectArticles,
                 run->scope.read(projectArticlesProvider, run->tenantId),
                 QStringLiteral("Fehler beim Laden der Projektartikel."), required);
    };
    auto segments = [run, articles] {
        loadList(run, &WorktimeRepository::queryProjectSegments,
                 run->scope.read(projectSegmentsProvider, run->tenantId),
                 QStringLiteral("Fehler beim Laden der Projektsegmente."), articles);
    };
    auto structures = [run, segments] {
        loadList(run, &WorktimeRepository::queryProjectStructures,
                 run->scope.read(projectStructuresProvider, run->tenantId),
                 QStringLiteral("Fehler beim Laden der Projektstrukturen."), segments);
    };
    // Starts the chain: projects, structures, segments, articles, required hours, hour entries,
    // configuration, live input, then finish. Only one of these requests is started at a time.
    loadList(run, &WorktimeRepository::queryProjects, scope.read(projectsProvider, tenantId),
             QStringLiteral("Fehler beim Laden der Projekte."), structures);
}

} // namespace orv
