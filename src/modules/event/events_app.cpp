#include "modules/event/events_app.h"

#include <functional>
#include <memory>
#include <optional>

#include <QPointer>

#include "core/errors/error_bus.h"
#include "core/l10n/app_locale.h"
#include "core/scope/app_scope.h"
#include "modules/event/data/events_repository.h"
#include "modules/event/state/event_lists.h"
#include "modules/event/state/events_drawer_notifier.h"
#include "modules/event/state/events_main_notifier.h"

namespace orv {

namespace {

struct Run {
    AppScope& scope;
    int tenantId;
    QPointer<QObject> context;
    EventsRepository& repository;
    ErrorBus& errors;
    // The language when the start-up began.
    const AppLocalizations& l10n;
    // The first list that brought no answer of the server (its text and
    // why): the start-up then ends as a failure, to run again.
    std::optional<Failure> unanswered = {};
};

template <class T>
using ListQuery = void (EventsRepository::*)(int, QObject*, Callback<RepoResult<QList<T>>>);

// Whether the start-up loads a list: one never loaded (pushed changes it
// may hold do not stand in for the load), and one that is still empty.
// Judged when the start-up begins.
template <class T> bool claimLoad(const IdListNotifier<T>& holder) {
    return !holder.isLoaded() || holder.state().isEmpty();
}

// Queries one list when the start-up claimed it and sets it on success;
// next gets the list's failure (its text and cause), none when the list is
// usable (held records, or was loaded now). The list keeps its changes
// for the answer from the moment its query goes out, not before: what
// came earlier is in the answer already.
template <class T>
void loadClaimed(const std::shared_ptr<Run>& run, bool claimed, IdListNotifier<T>& holder, ListQuery<T> query,
                 QString (AppLocalizations::*failure)() const,
                 std::function<void(std::optional<Failure>)> next) {
    if (!claimed)
        return next(std::nullopt);
    holder.beginLoad();
    (run->repository.*query)(run->tenantId, run->context,
                             [run, &holder, failure, next](RepoResult<QList<T>> result) {
                                 if (!result.isSuccess()) {
                                     holder.loadFailed();
                                     const Failure failed{(run->l10n.*failure)(), 0, result.cause()};
                                     run->errors.show(failed.message);
                                     if (failed.cause != FailureCause::none && !run->unanswered)
                                         run->unanswered = failed;
                                     return next(failed);
                                 }
                                 holder.setLoaded(result.data().value_or(QList<T>{}));
                                 next(std::nullopt);
                             });
}

// Runs next once the holder has settled: ok with a value, failed with its
// error. Only once: next may change the holder again.
template <class H> void awaitSettled(H& holder, QObject* context, Callback<Status> next) {
    const auto outcome = [&holder]() -> std::optional<Status> {
        const auto& state = holder.state();
        if (state.isLoading())
            return std::nullopt;
        return state.hasError() ? Status::fail(state.errorMessage()) : Status::ok({});
    };
    if (std::optional<Status> now = outcome())
        return next(std::move(*now));
    auto connection = std::make_shared<QMetaObject::Connection>();
    *connection = QObject::connect(&holder, &StateHolder::changed, context, [outcome, next, connection] {
        if (std::optional<Status> now = outcome()) {
            QObject::disconnect(*connection);
            next(std::move(*now));
        }
    });
}

} // namespace

void EventsApp::bootstrap(AppScope& scope, int tenantId, QObject* context, Callback<Status> done) {
    auto run = std::make_shared<Run>(Run{scope, tenantId, QPointer<QObject>(context),
                                         scope.read(eventsRepositoryProvider), scope.read(errorBusProvider),
                                         scope.read(appLocalizationsProvider).l10n()});
    // Reading the lists makes their holders, as they stand now.
    AddressNotifier* addresses = &scope.read(addressNotifierProvider, tenantId);
    RoomNotifier* rooms = &scope.read(roomNotifierProvider, tenantId);
    RoomOverlayNotifier* overlays = &scope.read(roomOverlayNotifierProvider, tenantId);
    AppointmentNotifier* appointments = &scope.read(appointmentNotifierProvider, tenantId);
    const bool loadAddresses = claimLoad(*addresses);
    const bool loadRooms = claimLoad(*rooms);
    const bool loadOverlays = claimLoad(*overlays);
    const bool loadAppointments = claimLoad(*appointments);

    auto states = [run, done] {
        EventsDrawerNotifier& drawer = run->scope.read(eventsDrawerProvider, run->tenantId);
        awaitSettled(drawer, run->context, [run, done, &drawer](Status status) {
            if (!status.isOk())
                return done(std::move(status));
            awaitSettled(run->scope.read(eventsMainProvider, run->tenantId), run->context,
                         [run, done, &drawer](Status status) {
                             if (status.isOk())
                                 drawer.initSelection();
                             // A list that brought no answer is asked for
                             // again when the start-up runs again.
                             if (status.isOk() && run->unanswered)
                                 return done(Status::fail(*run->unanswered));
                             done(std::move(status));
                         });
        });
    };
    auto appointmentList = [run, loadAppointments, appointments, done, states](std::optional<Failure>) {
        loadClaimed(run, loadAppointments, *appointments, &EventsRepository::queryStreamAppointments,
                    &AppLocalizations::eventsAppointmentsLoadFailed,
                    [done, states](std::optional<Failure> failed) {
                        if (failed)
                            return done(Status::fail(std::move(*failed)));
                        states();
                    });
    };
    auto overlayList = [run, loadOverlays, overlays, appointmentList](std::optional<Failure>) {
        loadClaimed(run, loadOverlays, *overlays, &EventsRepository::queryStreamRoomOverlays,
                    &AppLocalizations::eventsRoomOverlaysLoadFailed, appointmentList);
    };
    auto roomList = [run, loadRooms, rooms, overlayList](std::optional<Failure>) {
        loadClaimed(run, loadRooms, *rooms, &EventsRepository::queryStreamRooms,
                    &AppLocalizations::eventsRoomsLoadFailed, overlayList);
    };
    loadClaimed(run, loadAddresses, *addresses, &EventsRepository::queryStreamAddresses,
                &AppLocalizations::eventsAddressesLoadFailed, roomList);
}

} // namespace orv
