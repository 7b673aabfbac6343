// A pushed envelope of the live stream, as the stream hands it on.

#include "communicator.pb.h"
#include "core/live/global_event_dispatcher.h"
#include "fuzz_support.h"

using namespace orv;

namespace {

// Accepts every push and checks it reached the module whose range holds
// its action.
struct RecordingModule : ModuleEventDispatcher {
    explicit RecordingModule(ActionRange actions) : actions(actions) {}
    ActionRange actions;
    int received = 0;
    Status handle(communicator::ProtoAction action, const communicator::ProtoCommand&) override {
        if (!actions.contains(action))
            fuzz::violated("a push reached another module's dispatcher");
        ++received;
        // Every other push fails, so the failure path runs too.
        return received % 2 ? Status::ok({}) : Status::fail(QStringLiteral("abgelehnt"));
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    communicator::ProtoCommand envelope;
    if (!envelope.ParseFromArray(data, int(size)))
        return 0;

    // Ranges as the modules register theirs.
    static RecordingModule documents(
        {communicator::DOC_COMMAND_DOCUMENT_FOLDER, communicator::DOC_COMMAND_PROPAGATE_FOLDER_RIGHT});
    static RecordingModule events({communicator::EVT_COMMAND_APPOINTMENT, communicator::EVT_COMMAND_ROOM});
    static RecordingModule worktime(
        {communicator::WT_COMMAND_HOUR_DATA, communicator::WT_COMMAND_LIVE_TIMER});
    GlobalEventDispatcher dispatcher;
    for (RecordingModule* module : {&documents, &events, &worktime})
        dispatcher.registerDispatcher(module->actions, [module] { return module; });

    const int before = documents.received + events.received + worktime.received;
    dispatcher.handleMessage(envelope.action(), envelope);
    const int reached = documents.received + events.received + worktime.received - before;
    const bool routed = documents.actions.contains(envelope.action()) ||
                        events.actions.contains(envelope.action()) ||
                        worktime.actions.contains(envelope.action());
    if (reached != (routed ? 1 : 0))
        fuzz::violated("a push for a module did not arrive exactly once");
    return 0;
}
