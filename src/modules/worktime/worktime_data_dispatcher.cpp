/*
 * Applies pushed changes of hour entries and live timers to the tenant's holders. handle() first
 * checks that the session has the tenant, then chooses a handler by action; the handler unpacks
 * the payload, drops what belongs to another user and carries out the operation on the holder.
 * Ignored pushes are logged and still answered with ok, so a failed status here means a payload
 * that could not be unpacked.
 */
#include "modules/worktime/worktime_data_dispatcher.h"

#include <optional>

#include "core/logging/app_logger.h"
#include "core/repository/repo_operation.h"
#include "core/scope/app_scope.h"
#include "core/session/session_manager.h"
#include "modules/worktime/mappers/worktime_mapper.h"
#include "modules/worktime/state/worktime_state_providers.h"
#include "worktime.pb.h"

namespace orv {

namespace {

const QString kDispatcherSource = QStringLiteral("WorktimeDataDispatcher");

void ignore(const QString& why) {
    AppLogger::warning(why, {.source = kDispatcherSource});
}

// An hour entry names no user; the server names the one it belongs to in
// the envelope's meta. Nothing when the push does not say.
std::optional<QString> pushedOwner(const communicator::ProtoCommand& command) {
    const auto& fields = command.meta().fields();
    const auto it = fields.find(std::string(kWorktimePushOwnerField));
    // A missing field and an empty one differ: without the field the entry is accepted, while an
    // empty text counts as an owner and equals no user's id.
    if (it == fields.end())
        return std::nullopt;
    return QString::fromStdString(it->second);
}

// Calls value() without a test, so the session must have one. handle() makes sure of that before
// it calls either handler.
int sessionUserId(AppScope& scope) {
    return scope.read(sessionManagerProvider).state().value().userId;
}

} // namespace

Status WorktimeDataDispatcher::handle(communicator::ProtoAction action,
                                      const communicator::ProtoCommand& command) {
    const int tenantId = command.meta().tenant_id();
    const AsyncValue<SessionModel>& session = m_scope.read(sessionManagerProvider).state();
    // The order matters: hasValue() is tested first, so value() is not called on a session that is
    // still loading or has failed.
    if (!session.hasValue() || !session.value().tenantIds.contains(tenantId)) {
        ignore(QStringLiteral("Arbeitszeit-Änderung für fremden Mandanten %1 ignoriert.").arg(tenantId));
        return Status::ok({});
    }
    switch (action) {
    case communicator::WT_COMMAND_HOUR_DATA:
        return handleHourData(tenantId, command);
    case communicator::WT_COMMAND_LIVE_TIMER:
        return handleLiveTimer(tenantId, command);
    // Other actions are no error; they are answered with ok and change nothing.
    default:
        return Status::ok({});
    }
}

Status WorktimeDataDispatcher::handleHourData(int tenantId, const communicator::ProtoCommand& command) {
    // Unpacked first, so a bad payload is reported whatever the operation.
    Result<worktime::ProtoHourData> payload = unpackPayload<worktime::ProtoHourData>(command.data());
    if (!payload)
        return Status::fail(payload.failure());
    const HourModel entry = WorktimeMapper::hoursToModel(payload.value());
    // A colleague's entries would count towards this user's limits and
    // totals.
    const std::optional<QString> owner = pushedOwner(command);
    // The owner arrives as text, so the session's id is turned into text as well: user 42 matches
    // "42" but not "042". A push that names no owner passes.
    if (owner && *owner != QString::number(sessionUserId(m_scope))) {
        ignore(QStringLiteral("Stundeneintrag eines anderen Benutzers (%1) ignoriert.").arg(*owner));
        return Status::ok({});
    }
    // Read after the checks, so a colleague's entry does not create the tenant's holder.
    Hours& hours = m_scope.read(hoursProvider, tenantId);
    switch (command.operation()) {
    case communicator::CRUD_ADD:
    // A copy is a new entry with its own data, so it is added just like one entered afresh.
    case communicator::CRUD_COPY:
        hours.add(entry);
        break;
    case communicator::CRUD_UPDATE:
        hours.update(entry);
        break;
    case communicator::CRUD_DELETE:
        // Only the id of the unpacked entry is used here; its other values play no part in a
        // deletion.
        hours.deleteById(entry.id);
        break;
    // An operation not listed leaves the holder as it is and still ends in ok.
    default:
        break;
    }
    return Status::ok({});
}

Status WorktimeDataDispatcher::handleLiveTimer(int tenantId, const communicator::ProtoCommand& command) {
    Result<worktime::ProtoLiveTimer> payload = unpackPayload<worktime::ProtoLiveTimer>(command.data());
    if (!payload)
        return Status::fail(payload.failure());
    // The timer carries its user's id in the payload, so the check below needs no owner from the
    // meta, and the ids are compared as numbers.
    const LiveTimerModel timer = WorktimeMapper::liveTimerToModel(payload.value());
    // The stream may carry a colleague's timer; only the user's own is
    // theirs to see and stop.
    if (timer.userId != sessionUserId(m_scope)) {
        ignore(QStringLiteral("Live-Erfassung eines anderen Benutzers (%1) ignoriert.").arg(timer.userId));
        return Status::ok({});
    }
    LiveTimer& liveTimer = m_scope.read(liveTimerProvider, tenantId);
    switch (command.operation()) {
    case communicator::CRUD_ADD:
    case communicator::CRUD_COPY:
    // The holder has room for one timer, so adding, copying and updating all come down to
    // replacing it.
    case communicator::CRUD_UPDATE:
        liveTimer.set(timer);
        break;
    case communicator::CRUD_DELETE:
        liveTimer.clear();
        break;
    default:
        break;
    }
    return Status::ok({});
}

const Provider<WorktimeDataDispatcher> worktimeDataDispatcherProvider{
    QStringLiteral("worktimeDataDispatcherProvider"),
    [](AppScope& scope) { return std::make_unique<WorktimeDataDispatcher>(scope); }};

} // namespace orv
