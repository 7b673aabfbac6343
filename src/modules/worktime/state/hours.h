#pragma once

#include <vector>

#include <QObject>

#include "core/grpc/repo_result.h"
#include "core/scope/app_scope.h"
#include "core/scope/provider.h"
#include "core/utils/callback.h"
#include "modules/worktime/models/hour_model.h"
#include "modules/worktime/state/tenant_state.h"

namespace orv {

class WorktimeRepository;

// The tenant's hour entries, in the order they were set or added.
class Hours : public TenantListNotifier<HourModel> {
public:
    using TenantListNotifier::TenantListNotifier;

    // The whole list: the server's hours.
    void set(QList<HourModel> list);
    // Whether the last load of the whole list failed and emptied it: the
    // list then holds none of the server's hours, and a day's or a week's
    // sum would count only what was pushed or booked here since.
    bool loadFailed() const { return m_loadFailed; }
    // Why no answer of the server came to that load (none: it refused).
    FailureCause loadFailure() const { return m_loadFailure; }
    // When that load failed.
    Moment loadFailedAt() const { return m_loadFailedAt; }
    // A load of the whole list is under way.
    bool isLoading() const { return !m_openLoads.empty(); }

    // Appends the entry; a stored entry (id not 0) that is already listed
    // is replaced where it stands instead, since a booking arrives both as
    // its command's answer and as the server's push and must count once.
    void add(const HourModel& entry);
    // Replaces every entry of the entry's id; an id not listed adds nothing.
    void update(const HourModel& entry);
    // Drops every entry of the id.
    void deleteById(int id);

    // A load of the whole list. The server's list is as it was when the
    // request left, so the changes made here after beginLoad() (bookings,
    // pushes) are applied again onto it by finishLoad(); a change the list
    // already holds then still counts once. beginLoad() goes right before
    // the request is sent; its ticket goes to the finishLoad() of that load
    // (with an empty list when it failed).
    using LoadTicket = quint64;
    LoadTicket beginLoad();
    void finishLoad(LoadTicket ticket, QList<HourModel> loaded);
    // A load that failed: the list is emptied (the changes made since it
    // began are kept) and holds none of the server's hours (loadFailed()).
    void failLoad(LoadTicket ticket, FailureCause cause = FailureCause::none);
    // A load whose answer will never come: its changes need not be kept.
    void abandonLoad(LoadTicket ticket);

private:
    enum class Op { add, update, remove };
    struct Change {
        quint64 serial;
        Op op;
        HourModel entry;
    };

    void record(Op op, const HourModel& entry);
    void close(LoadTicket ticket);
    // Publishes the list with the changes made since the ticket's load
    // began laid over it.
    void finish(LoadTicket ticket, QList<HourModel> loaded, bool fromServer,
                FailureCause cause = FailureCause::none);

    // Changes since the oldest load still open, in the order made.
    std::vector<Change> m_changes;
    std::vector<LoadTicket> m_openLoads;
    quint64 m_serial = 0;
    bool m_loadFailed = false;
    FailureCause m_loadFailure = FailureCause::none;
    Moment m_loadFailedAt;
};

// What a failed load of the whole list leaves: an empty list (the start-up
// shows no entries rather than stale ones) or the list as it was.
enum class HoursLoadFailure { empty, keep };

// Every load of the tenant's whole hour list: reads it from the server and
// sets it through beginLoad()/finishLoad(), so a booking or push made while
// the request is under way is kept. done gets the query's result, only
// while context lives; without its context the load is given up.
void loadHours(Hours& hours, WorktimeRepository& repository, QObject* context, HoursLoadFailure onFailure,
               Callback<RepoResult<QList<HourModel>>> done);

// Loads the tenant's hour list again while a failed load left it without
// the server's hours (loadFailed(); the start-up's load while the server
// was out of reach): when the program runs its failed loads again
// (FailedLoadRetry: the connection or the session back, a tab shown;
// "Erneut versuchen") and when a save needs them. Made by the start-up.
class HoursReload : public QObject, public RebuildsWhenFailed {
public:
    HoursReload(Hours& hours, WorktimeRepository& repository, QObject* parent = nullptr);

    // Nothing while the list is loaded or a load of it is under way.
    void rebuildIfFailed() override;
    std::optional<FailureMark> lastFailure() const override;

private:
    Hours& m_hours;
    WorktimeRepository& m_repository;
};

// By tenant id; lives as long as the scope.
extern const Family<HoursReload, int> hoursReloadProvider;

} // namespace orv
