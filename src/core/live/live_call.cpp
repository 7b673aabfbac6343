/*
 * Runs one bidirectional LiveData stream: open() builds the reactor and gives the UI side a
 * handle, and both share the queue and flags in Shared. Envelopes to send enter that queue from
 * send(), finish() or the beat alarm; writeNextLocked() starts one and OnWriteDone() starts the
 * next. Received envelopes go from OnReadDone() to the UI thread. A hold keeps the reactor open
 * for writes begun outside its callbacks, so OnDone() comes only after releaseHoldLocked().
 */
#include "core/live/live_call.h"

namespace orv {

// State shared between the UI thread and gRPC's threads.
struct LiveCall::Shared {
    // Guards the fields below and the reactor's write side; the functions ending in Locked expect
    // the caller to hold it.
    std::mutex mutex;
    LiveCall* call = nullptr; // null once gRPC is done with the reactor
    std::deque<grpc::ByteBuffer> queue;
    bool writing = false;
    bool lastQueued = false;
    // No further write may start; a write still in flight releases the hold when it completes.
    bool halfClosed = false;
    bool ended = false;
    // Keeps gRPC from finishing the reactor while the UI side may still
    // start writes; released once, when no write can follow.
    bool holdReleased = false;
    // The beats of keepBeating: one alarm pending at a time.
    std::function<communicator::ProtoCommand()> beat;
    std::chrono::milliseconds beatInterval{0};
    std::unique_ptr<grpc::Alarm> beatAlarm;

    bool writable() const { return call && !ended && !lastQueued && !holdReleased; }
};

std::shared_ptr<LiveCall::Handle> LiveCall::open(const std::shared_ptr<CallTracker>& tracker,
                                                 QPointer<QObject> owner, const CallOptions& options,
                                                 const ServiceStub& service, Handlers handlers) {
    auto handle = std::make_shared<Handle>();
    auto shared = std::make_shared<Shared>();
    handle->m_shared = shared;
    handle->m_tracker = tracker;
    // Handlers check the handle's silence flag on the UI thread.
    auto silenced = handle->m_silenced;
    // The flag is checked at delivery, so an envelope already posted when cancel() runs is dropped
    // too.
    Handlers guarded{[silenced, f = std::move(handlers.onEnvelope)](communicator::ProtoCommand c) {
                         if (!*silenced)
                             f(std::move(c));
                     },
                     [silenced, f = std::move(handlers.onUndecodable)] {
                         if (!*silenced)
                             f();
                     },
                     [silenced, f = std::move(handlers.onDone)](grpc::Status s) {
                         if (!*silenced)
                             f(std::move(s));
                     },
                     [silenced, f = std::move(handlers.onUp)] {
                         if (!*silenced && f)
                             f();
                     }};

    auto* call = new LiveCall(tracker, std::move(owner), std::move(guarded), shared);
    call->m_stub = service.stubForCall();
    options.applyTo(call->m_context);
    call->m_id = tracker->add(&call->m_context);
    // With id 0 the RPC is never started and OnDone() will not come, so the CANCELLED result is
    // posted and the reactor deleted by hand. Shared's call stays null, so the returned handle
    // reports closed.
    if (call->m_id == 0) {
        shared->ended = true;
        postToUi(call->m_owner, [done = call->m_handlers.onDone] {
            done(grpc::Status(grpc::StatusCode::CANCELLED, "closed"));
        });
        delete call;
        return handle;
    }
    shared->call = call;
    call->m_stub->PrepareBidiStreamingCall(&call->m_context, service.methodPath("LiveData"),
                                           grpc::StubOptions(), call);
    // The hold must be in place before StartCall(), because send() and the beat start writes from
    // outside the reactor's callbacks. The first read is only registered here and begins with the
    // call.
    call->AddHold();
    call->StartRead(&call->m_read);
    call->StartCall();
    return handle;
}

LiveCall::LiveCall(std::shared_ptr<CallTracker> tracker, QPointer<QObject> owner, Handlers handlers,
                   std::shared_ptr<Shared> shared)
    : m_tracker(std::move(tracker)), m_owner(std::move(owner)), m_handlers(std::move(handlers)),
      m_shared(std::move(shared)) {}

// Drops the queued envelopes and lets gRPC reach OnDone(). RemoveHold() must match the one
// AddHold(), so the flag makes later calls do nothing.
void LiveCall::releaseHoldLocked() {
    if (m_shared->holdReleased)
        return;
    m_shared->holdReleased = true;
    m_shared->queue.clear();
    RemoveHold();
}

void LiveCall::writeNextLocked() {
    if (m_shared->holdReleased || m_shared->writing || m_shared->halfClosed || m_shared->queue.empty())
        return;
    // gRPC uses the buffer until OnWriteDone(), so it moves into a member that no other write
    // touches before then.
    m_writing = std::move(m_shared->queue.front());
    m_shared->queue.pop_front();
    m_shared->writing = true;
    // When finish() runs during a write, the queue holds the last envelope: OnWriteDone() comes
    // back here, the queue empties and it goes out through StartWriteLast(). Envelopes still ahead
    // of it go out first as plain writes.
    if (m_shared->lastQueued && m_shared->queue.empty()) {
        m_shared->halfClosed = true;
        StartWriteLast(&m_writing, grpc::WriteOptions());
    } else {
        StartWrite(&m_writing);
    }
}

void LiveCall::cancelAfterLocked(std::chrono::milliseconds grace) {
    // The alarm may fire after the reactor is gone: it finds the call
    // through the shared state, and only while the state lives.
    std::weak_ptr<Shared> weak = m_shared;
    m_closeAlarm = std::make_unique<grpc::Alarm>();
    m_closeAlarm->Set(std::chrono::system_clock::now() + grace, [weak](bool fired) {
        if (!fired)
            return;
        if (std::shared_ptr<Shared> shared = weak.lock()) {
            std::lock_guard lock(shared->mutex);
            if (shared->call)
                shared->call->m_context.TryCancel();
        }
    });
}

void LiveCall::scheduleBeatLocked(const std::shared_ptr<Shared>& shared) {
    std::weak_ptr<Shared> weak = shared;
    // The alarm that fires now stays alive until its callback returns.
    std::unique_ptr<grpc::Alarm> firing = std::exchange(shared->beatAlarm, std::make_unique<grpc::Alarm>());
    // An alarm fires once, so a beat sets the next one. With an interval of 10 s the first beat
    // comes 10 s after keepBeating(). Replacing a pending alarm cancels it, and its callback then
    // gets false.
    shared->beatAlarm->Set(std::chrono::system_clock::now() + shared->beatInterval, [weak](bool fired) {
        if (!fired)
            return;
        std::shared_ptr<Shared> shared = weak.lock();
        if (!shared)
            return;
        std::lock_guard lock(shared->mutex);
        if (!shared->writable() || !shared->beat)
            return;
        // beat runs with the mutex held, and the mutex is not recursive, so beat must not call
        // send() or another method of the handle.
        shared->queue.push_back(toByteBuffer(shared->beat()));
        shared->call->writeNextLocked();
        scheduleBeatLocked(shared);
    });
}

void LiveCall::OnWriteDone(bool ok) {
    std::lock_guard lock(m_shared->mutex);
    m_shared->writing = false;
    if (ok && !m_upReported) {
        m_upReported = true;
        postToUi(m_owner, m_handlers.onUp);
    }
    if (!ok || m_shared->halfClosed)
        releaseHoldLocked(); // the call is broken, or the last write is out
    else
        writeNextLocked();
}

void LiveCall::OnReadDone(bool ok) {
    if (!ok) {
        // The server ended the call or it broke: nothing more will be written.
        std::lock_guard lock(m_shared->mutex);
        if (!m_shared->writing)
            releaseHoldLocked();
        else
            m_shared->halfClosed = true; // released when that write completes
        return;
    }
    communicator::ProtoCommand envelope;
    if (fromByteBuffer(m_read, &envelope)) {
        postToUi(m_owner, [f = m_handlers.onEnvelope, envelope = std::move(envelope)]() mutable {
            f(std::move(envelope));
        });
    } else {
        postToUi(m_owner, m_handlers.onUndecodable);
    }
    m_read.Clear();
    StartRead(&m_read);
}

void LiveCall::OnDone(const grpc::Status& status) {
    {
        // Clearing call under the mutex before the reactor is retired keeps handles and alarms
        // that run later from reaching a dead object.
        std::lock_guard lock(m_shared->mutex);
        m_shared->call = nullptr;
        m_shared->ended = true;
        m_shared->queue.clear();
    }
    postToUi(m_owner, [f = m_handlers.onDone, status] { f(status); });
    retireCall(this, m_tracker, m_id, std::move(m_stub));
}

// True means queued, not delivered: if the call breaks, what is still in the queue is dropped.
bool LiveCall::Handle::send(const communicator::ProtoCommand& command) {
    std::lock_guard lock(m_shared->mutex);
    if (!m_shared->writable())
        return false;
    m_shared->queue.push_back(toByteBuffer(command));
    m_shared->call->writeNextLocked();
    return true;
}

void LiveCall::Handle::finish(const communicator::ProtoCommand& last, std::chrono::milliseconds grace) {
    *m_silenced = true;
    std::lock_guard lock(m_shared->mutex);
    LiveCall* call = m_shared->call;
    if (!call)
        return;
    // From here the call ends on its own terms: the owner's cancel-all at
    // its end does not cut the notice off.
    m_tracker->detach(call->m_id);
    // Set before the early return, so a call that is already closing or broken is also cancelled
    // after grace.
    call->cancelAfterLocked(grace);
    if (m_shared->ended || m_shared->lastQueued || m_shared->holdReleased)
        return;
    m_shared->queue.push_back(toByteBuffer(last));
    m_shared->lastQueued = true;
    call->writeNextLocked();
}

void LiveCall::Handle::keepBeating(std::chrono::milliseconds interval,
                                   std::function<communicator::ProtoCommand()> beat) {
    std::lock_guard lock(m_shared->mutex);
    if (!m_shared->writable())
        return;
    m_shared->beat = std::move(beat);
    m_shared->beatInterval = interval;
    scheduleBeatLocked(m_shared);
}

void LiveCall::Handle::cancel() {
    *m_silenced = true;
    std::lock_guard lock(m_shared->mutex);
    m_shared->beat = nullptr;
    LiveCall* call = m_shared->call;
    if (!call)
        return;
    call->m_context.TryCancel();
    // With no write in flight, no OnWriteDone() would come to release the hold, so it is released
    // here; otherwise that callback does it.
    if (!m_shared->writing)
        call->releaseHoldLocked();
    else
        m_shared->halfClosed = true;
}

bool LiveCall::Handle::isOpen() const {
    std::lock_guard lock(m_shared->mutex);
    return m_shared->call && !m_shared->ended && !m_shared->holdReleased;
}

} // namespace orv
