#pragma once

#include "core/live/global_event_dispatcher.h"
#include "core/scope/provider.h"

namespace orv {

class AppScope;

// Applies the changes the server pushes for appointments (250), addresses
// (251), rooms (252) and room overlays (253) to the lists of the tenant the
// envelope names and, for addresses and rooms, to that tenant's drawer
// tree. Add, update and copy are upserts; delete removes by the record's
// id; anything else changes nothing. A list that was never loaded, and
// has no load on its way, is left alone: its start-up loads it whole. A
// payload that does not unpack ends the envelope before anything changed
// and comes back as the failure.
class EventsEventDispatcher : public ModuleEventDispatcher {
public:
    // The pushed actions it handles: appointments, addresses and rooms.
    static constexpr ActionRange kActions{communicator::EVT_COMMAND_APPOINTMENT,
                                          communicator::EVT_COMMAND_ROOM};

    explicit EventsEventDispatcher(AppScope& scope) : m_scope(scope) {}

    Status handle(communicator::ProtoAction action, const communicator::ProtoCommand& command) override;

private:
    AppScope& m_scope;
};

extern const Provider<EventsEventDispatcher> eventsEventDispatcherProvider;

} // namespace orv
