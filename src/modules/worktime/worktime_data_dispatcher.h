#pragma once

#include "core/live/global_event_dispatcher.h"
#include "core/scope/provider.h"

namespace orv {

class AppScope;

// The key of a pushed envelope's meta field that names the user whose hour
// entry it carries (decimal user id).
inline constexpr char kWorktimePushOwnerField[] = "userId";

// Applies the hour entries (450) and live timers (451) the server pushes
// to the holders of the tenant the envelope names. Add and copy append
// (an entry already listed by id is replaced), update replaces, delete
// removes; anything else changes nothing. A push for a tenant outside the
// session, a live timer of another user, or an hour entry whose push names
// another user, is logged and ignored (an entry whose push names nobody is
// taken as the user's own); a
// payload that does not unpack changes nothing and comes back as the
// failure.
class WorktimeDataDispatcher : public ModuleEventDispatcher {
public:
    // The pushed actions it handles: hours and the live timer.
    static constexpr ActionRange kActions{communicator::WT_COMMAND_HOUR_DATA,
                                          communicator::WT_COMMAND_LIVE_TIMER};

    explicit WorktimeDataDispatcher(AppScope& scope) : m_scope(scope) {}

    Status handle(communicator::ProtoAction action, const communicator::ProtoCommand& command) override;

private:
    Status handleHourData(int tenantId, const communicator::ProtoCommand& command);
    Status handleLiveTimer(int tenantId, const communicator::ProtoCommand& command);

    AppScope& m_scope;
};

extern const Provider<WorktimeDataDispatcher> worktimeDataDispatcherProvider;

} // namespace orv
