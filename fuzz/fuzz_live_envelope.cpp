// A pushed envelope of the live stream, as the stream hands it on.

#include "communicator.pb.h"
#include "core/live/global_event_dispatcher.h"
#include "fuzz_support.h"

using namespace orv;

namespace {

// Accepts every push and checks it reached the module its action belongs to.
struct RecordingModule : ModuleEventDispatcher {
    explicit RecordingModule(GlobalEventDispatcher::Module module) : module(module) {}
    GlobalEventDispatcher::Module module;
    int received = 0;
    Status handle(communicator::ProtoAction action, const communicator::ProtoCommand&) override {
        if (GlobalEventDispatcher::moduleForAction(action) != module)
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

    static RecordingModule documents(GlobalEventDispatcher::Module::documents);
    static RecordingModule events(GlobalEventDispatcher::Module::events);
    static RecordingModule worktime(GlobalEventDispatcher::Module::worktime);
    GlobalEventDispatcher dispatcher;
    dispatcher.registerDispatcher(GlobalEventDispatcher::Module::documents, [] { return &documents; });
    dispatcher.registerDispatcher(GlobalEventDispatcher::Module::events, [] { return &events; });
    dispatcher.registerDispatcher(GlobalEventDispatcher::Module::worktime, [] { return &worktime; });

    const int before = documents.received + events.received + worktime.received;
    dispatcher.handleMessage(envelope.action(), envelope);
    const int reached = documents.received + events.received + worktime.received - before;
    if (reached != (GlobalEventDispatcher::moduleForAction(envelope.action()) ? 1 : 0))
        fuzz::violated("a push for a module did not arrive exactly once");
    return 0;
}
